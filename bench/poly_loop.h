#pragma once
// The join-and-widen loop of an abstract interpreter, written against the
// numeric_polyhedra library and the Parma Polyhedra Library in step. From the box
// 0 <= x_j <= j + 1 + b in dimension n, each step applies x_j := x_j + x_{j+1} + 1
// for j = 0 .. n-2 and x_{n-1} := x_{n-1} + 1, in sequence, adds x_0 <= 1000, takes
// the convex hull with the previous iterate and, from the third step on, widens the
// previous iterate by it; the loop stops when the new iterate is included in the
// previous one. Both loops call visit(iterate) on every iterate, the box included.
// Built without PPL (ECTOOLS_HAVE_PPL 0), only the loop over numeric_polyhedra.
#include "numeric/polyhedra/poly.h"

#if ECTOOLS_HAVE_PPL
#include <gmpxx.h>
#include <ppl.hh>
#endif

namespace poly_loop {

using numeric::polyhedra::Matrix;
using numeric::polyhedra::Poly;
using numeric::polyhedra::Polycommon;
using numeric::polyhedra::Vector;

constexpr int kWidenFrom = 3;

// The constraints 1 >= 0 and 0 <= x_j <= upper(j) for j = 0 .. n-1.
template <class Upper>
Matrix box(int n, Upper upper) {
  const int d = Polycommon::dec;
  Matrix m = Matrix::make(1 + 2 * n, n + d);
  m.set(0, 0, 1);
  m.set(0, 1, 1);
  for (int j = 0; j < n; ++j) {
    m.set(1 + 2 * j, 0, 1);
    m.set(1 + 2 * j, d + j, 1);
    m.set(2 + 2 * j, 0, 1);
    m.set(2 + 2 * j, 1, upper(j));
    m.set(2 + 2 * j, d + j, -1);
  }
  return m;
}

// Returns the number of steps taken.
template <class Visit>
int ours(int n, int b, Visit visit) {
  const int d = Polycommon::dec, cols = n + d;
  Vector bound = Vector::make(cols);
  bound.set(0, 1);
  bound.set(1, 1000);
  bound.set(d, -1);
  Poly x = Poly::of_constraints(box(n, [b](int j) { return j + 1 + b; }));
  visit(x);
  for (int step = 1;; ++step) {
    Poly y = x;
    for (int j = 0; j < n; ++j) {
      Vector e = Vector::make(cols);
      e.set(0, 1);
      e.set(1, 1);
      e.set(d + j, 1);
      if (j + 1 < n) e.set(d + j + 1, 1);
      y = Poly::assign_variable(y, d + j, e);
    }
    y = Poly::add_constraint(y, bound);
    Poly h = Poly::convex_hull(x, y);
    if (step >= kWidenFrom) h = Poly::widening(x, h);
    if (Poly::is_included_in(h, x)) return step;
    x = h;
    visit(x);
  }
}

#if ECTOOLS_HAVE_PPL
namespace P = Parma_Polyhedra_Library;

template <class Visit>
int ppl(int n, int b, Visit visit) {
  P::C_Polyhedron x(n, P::UNIVERSE);
  for (int j = 0; j < n; ++j) {
    x.add_constraint(P::Variable(j) >= 0);
    x.add_constraint(P::Variable(j) <= j + 1 + b);
  }
  visit(x);
  for (int step = 1;; ++step) {
    P::C_Polyhedron y = x;
    for (int j = 0; j < n; ++j) {
      P::Linear_Expression e = P::Variable(j) + 1;
      if (j + 1 < n) e += P::Variable(j + 1);
      y.affine_image(P::Variable(j), e);
    }
    y.add_constraint(P::Variable(0) <= 1000);
    P::C_Polyhedron h = x;
    h.poly_hull_assign(y);
    if (step >= kWidenFrom) h.H79_widening_assign(x);
    if (x.contains(h)) return step;
    x = h;
    visit(x);
  }
}

// A polyhedron of the library (non-strict) as one of PPL's.
inline P::C_Polyhedron as_ppl(const Poly& p) {
  const int n = p.dim();
  p.minimize();
  if (p.is_empty()) return P::C_Polyhedron(n, P::EMPTY);
  P::C_Polyhedron c(n, P::UNIVERSE);
  const Matrix m = *p.constraints();
  const int d = Polycommon::dec;
  for (int i = 0; i < m.nbrows(); ++i) {
    P::Linear_Expression e{P::Coefficient(mpz_class(m.coeff(i, 1)))};
    for (int j = 0; j < n; ++j) e += P::Coefficient(mpz_class(m.coeff(i, d + j))) * P::Variable(j);
    if (m.sign(i, 0) == 0)
      c.add_constraint(e == 0);
    else
      c.add_constraint(e >= 0);
  }
  return c;
}
#endif

}  // namespace poly_loop
