#pragma once
// Exact references for the polyhedra tests: Fourier-Motzkin feasibility with strict
// inequalities, and brute-force enumeration of the vertices and extreme rays of a
// pointed polyhedron, all over GMP rationals.
#include <gmpxx.h>

#include <vector>

#include "intpoly/intpoly.h"

namespace reftest {

enum class Rel { Eq, Ge, Gt };

// a . y + b  rel  0, over the variables y_0 .. y_{d-1}.
struct Row {
  std::vector<mpz_class> a;
  mpz_class b;
  Rel rel;
};

// The rows of a constraint matrix in the package's format (columns 1 .. n are the
// variables, the last column the constant; kind 0 equality, 1 inequality >= 0).
std::vector<Row> rows_of(const intpoly::IntMatrix& m);

// Whether some rational point satisfies every row.
bool feasible(std::vector<Row> rows);

// Whether every point of `inner` satisfies every row of `outer`.
bool implies(const std::vector<Row>& inner, const std::vector<Row>& outer);

using Point = std::vector<mpq_class>;

// The vertices of {rows} (basic feasible points), sorted, without repetition.
std::vector<Point> vertices(const std::vector<Row>& rows, int d);
// The extreme rays of the recession cone of {rows} when it is pointed, each scaled so
// that its first non-zero entry has absolute value 1; sorted, without repetition.
std::vector<Point> extreme_rays(const std::vector<Row>& rows, int d);

// A frame's vertices (kind 1, t != 0) as points, and its rays (kind 1, t = 0) scaled
// as above; sorted, without repetition. `lines` receives the number of lines.
void frame_points(const intpoly::IntMatrix& frame, std::vector<Point>& vertices, std::vector<Point>& rays, int& lines,
                  int& repeated);

}  // namespace reftest
