#pragma once
// Convex polyhedra held as a constraint matrix and a frame matrix, either of which
// is computed from the other when needed (Chernikova conversion).
#include "intpoly/convert.h"

namespace intpoly {

class Polyhedron {
 public:
  // Takes m as the constraints (is_constraints) or as the frame; the frame is computed
  // at once from constraints, which decides emptiness. m must end with the sentinel row.
  Polyhedron(IntMatrix m, bool is_constraints);
  // An empty polyhedron of `dimension` columns (not the universe).
  static Polyhedron empty_polyhedron(int dimension);

  int dimension() const { return dimension_; }
  bool constraints_valid() const { return constraints_valid_; }
  bool frame_valid() const { return frame_valid_; }

  // The constraint matrix, converted from the frame when not valid (the empty
  // constraint system for an empty polyhedron).
  const IntMatrix& constraints();
  // The frame matrix, converted from the constraints when not valid.
  const IntMatrix& frame();

  bool is_empty() const { return empty_; }
  // True when empty, or when no generator has a non-zero x_1: with x_1 the strictness
  // variable epsilon bounded by 0 <= epsilon <= 1, the strict constraints (those with
  // a negative epsilon coefficient) then have no common solution.
  bool is_strict_empty();
  bool is_included(Polyhedron& q);  // this ⊆ q
  bool equals(Polyhedron& q);

  // A new polyhedron from a deep copy of the valid system (the constraints when both are).
  Polyhedron copy() const;
  // Recomputes both systems, dropping redundant rows.
  Polyhedron& minimize();

  // In place: this ∩ the rows of m before its last row.
  Polyhedron& intersect(const IntMatrix& m);
  // In place: the convex hull with the generators of m before its last row.
  Polyhedron& hull(const IntMatrix& m);
  // In place: the convex hull with one generator (an empty polyhedron stays empty).
  Polyhedron& add_generator(const IntVector& g);
  // In place: x_j := (v_1 x_1 + ... + v_n x_n + v_{n+1}) / v_0, with 1 <= j <= n, v_0 > 0.
  Polyhedron& assign(int j, const IntVector& v);
  Polyhedron& increment(int j);  // x_j := x_j + 1
  Polyhedron& decrement(int j);  // x_j := x_j - 1
  Polyhedron& set_zero(int j);   // x_j := 0

  // One more variable, fixed to 0 (placed just before the constant column).
  Polyhedron add_dimension();
  // x_j projected away (1 <= j <= n).
  Polyhedron remove_variable(int j);

  // The standard widening of p1 by p2. When p1 is not included in p2, a warning is
  // printed and p2 is replaced in place by its hull with p1.
  static Polyhedron widening(Polyhedron& p1, Polyhedron& p2);
  // The widening kept within the rows of m that p2 satisfies.
  static Polyhedron limited_widening(Polyhedron& p1, Polyhedron& p2, const IntMatrix& m);
  // The limited widening with m extended by the bounds of p1's vertices.
  static Polyhedron bounded_widening(Polyhedron& p1, Polyhedron& p2, const IntMatrix& m);

  // "EMPTY POLYHEDRON\n", or "CONSTRAINTS\n" and the matrix when valid, then "FRAME\n"
  // and the matrix when valid; flushed.
  void print(std::FILE* out = stdout) const;

 private:
  Polyhedron() = default;
  // Marks the polyhedron empty: its constraints become the empty constraint system.
  void set_empty();
  // Sets `empty_` from the frame (no vertex: empty).
  void update_empty_from_frame();
  void check_variable(int j, const char* message) const;
  void shift(int j, int delta);

  int dimension_ = 0;
  IntMatrix constraints_;
  IntMatrix frame_;
  bool frame_valid_ = false;
  bool constraints_valid_ = false;
  bool empty_ = false;
};

// Which sides of the inequality row of c (one row and the sentinel) P meets:
// empty_with: P ∩ c is empty; empty_without: P ∩ (not c) is empty. A row with a
// non-zero epsilon coefficient (column 1) is strict.
void cut_inequality(const Polyhedron& p, const IntMatrix& c, bool& empty_with, bool& empty_without);
// For the equality row L = 0 of c: whether P with L = 0, L > 0, L < 0 is empty; returns
// the last.
bool cut_equality(const Polyhedron& p, const IntMatrix& c, bool& empty_zero, bool& empty_positive,
                  bool& empty_negative);

}  // namespace intpoly
