// Helpers of the BDD tests: truth tables over a few variables, random
// functions, and output capture.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bdd/gbdd.h"

namespace bddtest {

// The whole process uses this tiny page size, so that collections happen
// inside operations.
constexpr int kPageSize = 10;

// Values of a function over variables 0 .. n-1; index bit i is variable i.
// Boolean functions hold 0 and 1; multi-terminal ones hold leaf data.
struct Table {
  int n = 0;
  std::vector<GBddDatum> v;
  GBddDatum at(std::uint32_t x) const { return v[x]; }
  bool operator==(const Table& o) const { return n == o.n && v == o.v; }
};

GBddDatum true_datum();
GBddDatum false_datum();

// The table of f by evaluating every point; Boolean leaves give 1 and 0.
Table table_of(const GBdd& f, int n);
// A BDD with the given table, built with ite_var only.
GBdd bdd_of(const Table& t);
Table make_table(int n, const std::function<GBddDatum(std::uint32_t)>& value);

// Random Boolean functions of several shapes (dense, sparse sums of cubes).
Table random_boolean(std::mt19937& rng, int n);
// Random function whose values are drawn among the given leaf data.
Table random_terminal(std::mt19937& rng, int n, const std::vector<GBddDatum>& data);

std::string printed(const std::function<void(std::FILE*)>& print);

}  // namespace bddtest
