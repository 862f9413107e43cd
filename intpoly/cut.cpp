// Which sides of one constraint a polyhedron meets, each side tested on a copy.
// Column 1 is the strictness variable epsilon: a row with a non-zero epsilon
// coefficient is strict and is decided by strict emptiness.
#include "intpoly/polyhedron.h"

namespace intpoly {

namespace {

// A copy of c with the columns from 1 through the constant negated.
IntMatrix negated(const IntMatrix& c) {
  IntMatrix n = c;
  for (int j = 1; j < c.columns(); ++j) {
    if (n[0][j] == INT32_MIN) overflow();
    n[0][j] = -n[0][j];
  }
  return n;
}

// The polyhedron p ∩ the row of c.
Polyhedron side(const Polyhedron& p, const IntMatrix& c) {
  Polyhedron q = p.copy();
  q.intersect(c);
  return q;
}

}  // namespace

void cut_inequality(const Polyhedron& p, const IntMatrix& c, bool& empty_with, bool& empty_without) {
  if (c.rows() != 2) fail("Error: cut_inequality called with an non-single constraint\n", 1);
  if (c[0][0] == 0) fail("Error: cut_inequality called with an equality constraint\n", 1);
  const bool strict = c[0][1] != 0;
  IntMatrix other = negated(c);
  other[0][1] = strict ? 0 : -1;
  Polyhedron with = side(p, c);
  empty_with = strict ? with.is_strict_empty() : with.is_empty();
  Polyhedron without = side(p, other);
  empty_without = strict ? without.is_empty() : without.is_strict_empty();
}

bool cut_equality(const Polyhedron& p, const IntMatrix& c, bool& empty_zero, bool& empty_positive,
                  bool& empty_negative) {
  if (c.rows() != 2) fail("Error: cut_equality called with an non-single constraint\n", 1);
  if (c[0][0] != 0) fail("Error: cut_equality called with an inequality constraint\n", 1);
  IntMatrix positive = c;
  positive[0][0] = 1;
  positive[0][1] = -1;
  IntMatrix negative = negated(c);
  negative[0][0] = 1;
  negative[0][1] = -1;
  empty_zero = side(p, c).is_empty();
  empty_positive = side(p, positive).is_strict_empty();
  empty_negative = side(p, negative).is_strict_empty();
  return empty_negative;
}

}  // namespace intpoly
