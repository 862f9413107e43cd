#pragma once
// Helpers of the polyhedra tests: catching the package's errors, printing into a
// string, and building systems in the verifier's form (column 1 is epsilon).
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "intpoly/intpoly.h"

namespace polytest {

// Runs f; returns the error it threw, or an error with exit code -1 when none.
intpoly::Error error_of(const std::function<void()>& f);

// What f printed on the stream it is given.
std::string printed(const std::function<void(std::FILE*)>& f);

// A matrix from rows that must all have the same length.
intpoly::IntMatrix matrix(const std::vector<std::vector<int>>& rows);

// One literal of the verifier over its linear variables: L = a . x + b, with
// relation 0 (L = 0), 1 (L >= 0) or 2 (L > 0).
struct Literal {
  std::vector<int> a;
  int b;
  int relation;
};

// The verifier's constraint matrix of literals over n linear variables: the literal
// rows ([0, 0, L], [1, 0, L] or [1, -1, L]), then 1 - epsilon >= 0, epsilon >= 0 and
// the sentinel.
intpoly::IntMatrix verifier_matrix(const std::vector<Literal>& literals, int n);

// The random literal generator of the cross-checks: each literal over 1 to 3 of the n
// variables, coefficients and constants drawn by `draw`.
std::vector<Literal> random_literals(std::mt19937& rng, int n, int count, const std::function<int()>& draw);

// The hypercube 0 <= x_i <= 1 of dimension d in plain form (no epsilon).
intpoly::IntMatrix hypercube(int d);
// The cross-polytope sum |x_i| <= 1 of dimension d (2^d facets).
intpoly::IntMatrix cross_polytope(int d);

}  // namespace polytest
