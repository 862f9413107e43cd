// Intersection and convex hull, and their forms with a matrix or a single row. Both
// are incremental: the rows of one argument are added to the minimal pair of the
// other, chosen so that few rows have to be added. The hull of two polyhedra is
// deferred (poly_settle computes it): an abstract interpreter widens its joins at
// once, and the widening needs only the joined frames, while the minimal
// constraints of a join can outnumber both arguments' many times over.
#include "numeric/base/failure.h"
#include "numeric/polyhedra/ops.h"

namespace numeric::polyhedra {

namespace {

// The two systems of a polyhedron seen from one side: A the system rows are added
// to, B the other, satA (rows = A items, bits = B items) and satB its transpose.
struct Side {
  std::unique_ptr<matrix_t>& A;
  std::unique_ptr<matrix_t>& B;
  std::unique_ptr<satmat_t>& satA;
  std::unique_ptr<satmat_t>& satB;
};

Side constraint_side(poly_t& p) { return {p.C, p.F, p.satF, p.satC}; }
Side frame_side(poly_t& p) { return {p.F, p.C, p.satC, p.satF}; }

// Makes A sorted with satB's bits following A's row order, as the incremental
// conversion needs.
void align(Side s) {
  if (!s.A->sorted) {
    if (!s.satA) s.satA = satmat_transpose(*s.satB, s.A->nbrows);
    s.satB.reset();
    matrix_sort_rows_with_sat(*s.A, *s.satA);
    s.satB = satmat_transpose(*s.satA, s.B->nbrows);
  } else if (!s.satB) {
    s.satB = satmat_transpose(*s.satA, s.B->nbrows);
  }
}

// Sorts the rows another polyhedron contributes, carrying its saturation rows along.
void sort_contribution(Side s) {
  if (s.A->sorted) return;
  if (s.satA) {
    s.satB.reset();
    matrix_sort_rows_with_sat(*s.A, *s.satA);
  } else if (s.satB) {
    s.satA = satmat_transpose(*s.satB, s.A->nbrows);
    s.satB.reset();
    matrix_sort_rows_with_sat(*s.A, *s.satA);
  } else {
    matrix_sort_rows(*s.A);
  }
}

// The result of adding rows to the aligned base; the result may be empty.
Poly add_constraint_rows(poly_t& base, const matrix_t& rows) {
  auto r = std::make_shared<poly_t>();
  r->dim = base.dim;
  cherni_add_and_minimize(Direction::con_to_ray, *base.C, *base.F, *base.satC, base.nbline, rows, r->C, r->F, r->satF,
                          r->nbeq, r->nbline);
  return Poly(r);
}

Poly add_frame_rows(poly_t& base, const matrix_t& rows) {
  auto r = std::make_shared<poly_t>();
  r->dim = base.dim;
  cherni_add_and_minimize(Direction::ray_to_con, *base.F, *base.C, *base.satF, base.nbeq, rows, r->F, r->C, r->satC,
                          r->nbline, r->nbeq);
  return Poly(r);
}

// The one-row view of the work areas pointed at v.
matrix_t& one_row(const Vector& v) {
  matrix_t& m = *work().one_row;
  m.p[0] = v.data();
  m.nbrows = 1;
  m.nbcolumns = v.length();
  m.sorted = true;
  return m;
}

}  // namespace

Poly Poly::intersection(const Poly& p1, const Poly& p2) {
  poly_check_dimensions(p1, p2, "intersection");
  if (p1.is_empty() || p2.is_universe()) return poly_copy(p1.rep());
  if (p2.is_empty() || p1.is_universe()) return poly_copy(p2.rep());
  poly_t& a = p1.rep();
  poly_t& b = p2.rep();
  const bool second = b.nbeq > a.nbeq || (b.nbeq == a.nbeq && a.C->nbrows < b.C->nbrows);
  poly_t& base = second ? b : a;
  poly_t& other = second ? a : b;
  align(constraint_side(base));
  sort_contribution(constraint_side(other));
  return add_constraint_rows(base, *other.C);
}

Poly Poly::convex_hull(const Poly& p1, const Poly& p2) {
  poly_check_dimensions(p1, p2, "convex_hull");
  if (p1.is_empty() || p2.is_universe()) return poly_copy(p2.rep());
  if (p2.is_empty() || p1.is_universe()) return poly_copy(p1.rep());
  poly_t& a = p1.rep();
  poly_t& b = p2.rep();
  const bool second = b.nbline > a.nbline || (b.nbline == a.nbline && a.F->nbrows < b.F->nbrows);
  poly_t& base = second ? b : a;
  poly_t& other = second ? a : b;
  align(frame_side(base));
  sort_contribution(frame_side(other));
  auto r = std::make_shared<poly_t>();
  r->dim = base.dim;
  r->pending = std::make_unique<pending_hull>(pending_hull{matrix_copy(*base.F), matrix_copy(*base.C),
                                                           satmat_copy(*base.satF), base.nbeq, matrix_copy(*other.F),
                                                           matrix_copy(*other.C), p1.handle(), p2.handle()});
  return Poly(r);
}

Poly Poly::add_constraints(const Poly& p, const Matrix& m) {
  matrix_t& rows = m.rep();
  if (p.dim() != rows.nbcolumns - veltra_dec)
    poly_exit(255, "poly: incompatible dimensions of polyhedron and constraints in add_constraints\n");
  p.minimize();
  if (p.is_empty()) return Poly::empty(p.dim());
  align(constraint_side(p.rep()));
  matrix_sort_rows(rows);
  return add_constraint_rows(p.rep(), rows);
}

Poly Poly::add_frames(const Poly& p, const Matrix& m) {
  matrix_t& rows = m.rep();
  if (p.dim() != rows.nbcolumns - veltra_dec)
    poly_exit(255, "poly: incompatible dimensions of polyhedron and frames in add_frames\n");
  if (p.is_empty()) {
    if (rows.nbcolumns < 1 || rows.nbcolumns > veltra_maxcolumns) poly_creation_failure();
    auto r = std::make_shared<poly_t>();
    r->dim = p.dim();
    r->F = matrix_copy(rows);
    cherni_minimize(Direction::ray_to_con, r->F, r->C, r->satC, r->nbline, r->nbeq);
    return Poly(r);
  }
  p.minimize();
  align(frame_side(p.rep()));
  matrix_sort_rows(rows);
  return add_frame_rows(p.rep(), rows);
}

Poly Poly::add_constraint(const Poly& p, const Vector& c) {
  if (p.status() == 1) return p;
  if (c.length() != p.dim() + veltra_dec)
    throw InvalidArgument("function poly_add_constraint : incompatible dimensions");
  p.minimize();
  if (p.is_empty()) return Poly::empty(p.dim());
  align(constraint_side(p.rep()));
  return add_constraint_rows(p.rep(), one_row(c));
}

Poly Poly::add_frame(const Poly& p, const Vector& f) {
  if (p.status() == 1) return p;
  if (f.length() != p.dim() + veltra_dec) throw InvalidArgument("function poly_add_frame : incompatible dimensions");
  if (p.is_empty()) {
    auto r = std::make_shared<poly_t>();
    r->dim = p.dim();
    r->F = matrix_copy(one_row(f));
    cherni_minimize(Direction::ray_to_con, r->F, r->C, r->satC, r->nbline, r->nbeq);
    return Poly(r);
  }
  p.minimize();
  align(frame_side(p.rep()));
  return add_frame_rows(p.rep(), one_row(f));
}

}  // namespace numeric::polyhedra
