// Affine image and pre-image of one variable, and changes of dimension. Invertible
// transforms map both systems row by row: a bijection keeps every row non-redundant
// and keeps which frame saturates which constraint, so the saturation matrices and
// counts carry over and nothing is converted.
#include "numeric/base/failure.h"
#include "numeric/polyhedra/ops.h"

#include <string>

namespace numeric::polyhedra {

namespace {

// The expression checked against p: dim(p) + veltra_dec columns and a non-zero
// denominator; a negative denominator is made positive by negating every column
// (same value), as the row transforms rely on its sign.
Vector checked_expression(const Poly& p, const Vector& e, const char* who) {
  if (e.length() != p.dim() + veltra_dec) throw InvalidArgument(std::string(who) + ": incompatible dimensions");
  const int s = mpz_sgn(e.data());
  if (s == 0) throw InvalidArgument(std::string(who) + ": null denominator");
  if (s > 0) return e;
  Vector r = e.copy();
  for (int j = 0; j < r.length(); ++j) mpz_neg(r.data() + j, r.data() + j);
  return r;
}

// The inverse of x_v := e(x): x_v = w(x), with a positive denominator.
Vector inverse_expression(const Vector& e, int v) {
  const int n = e.length();
  Vector w = Vector::make(n);
  const Coeff* q = e.data();
  Coeff* r = w.data();
  const bool positive = mpz_sgn(q + v) > 0;
  for (int j = 1; j < n; ++j)
    if (positive)
      mpz_neg(r + j, q + j);
    else
      mpz_set(r + j, q + j);
  mpz_abs(r, q + v);
  if (positive)
    mpz_set(r + v, q);
  else
    mpz_neg(r + v, q);
  return w;
}

// The saturation matrices and counts of a bijective image.
void carry_over(const poly_t& p, poly_t& r) {
  if (p.satC) r.satC = satmat_copy(*p.satC);
  if (p.satF) r.satF = satmat_copy(*p.satF);
  r.nbeq = p.nbeq;
  r.nbline = p.nbline;
}

void check_extension(const Poly& p, int n) {
  cherni_check_extension(n);
  if (static_cast<long>(p.dim()) + veltra_dec + n > veltra_maxcolumns) poly_creation_failure();
}

}  // namespace

void poly_creation_failure() {
  poly_exit(255,
            "poly: cannot create polyhedron with null, negative dimension, or dimension greater than "
            "veltra_maxcolumns-veltra_dec\n");
}

Poly Poly::assign_variable(const Poly& p, int v, const Vector& e0) {
  if (v < veltra_dec || v >= veltra_dec + p.dim())
    poly_exit(255, "poly: inconsistent assignment in poly_assign_variable\n");
  const Vector e = checked_expression(p, e0, "Poly.assign_variable");
  const poly_t& a = p.rep();
  if (!a.C && !a.F) return Poly::empty(p.dim());
  auto r = std::make_shared<poly_t>();
  r->dim = p.dim();
  if (mpz_sgn(e.data() + v) == 0) {
    if (!a.F) p.minimize();
    if (!a.F) return Poly::empty(p.dim());
    r->F = matrix_assign_variable(*a.F, v, e.data());
    return Poly(r);
  }
  if (a.F) r->F = matrix_assign_variable(*a.F, v, e.data());
  if (a.C) r->C = matrix_substitute_variable(*a.C, v, inverse_expression(e, v).data());
  carry_over(a, *r);
  return Poly(r);
}

Poly Poly::substitute_variable(const Poly& p, int v, const Vector& e0) {
  if (v < veltra_dec || v >= veltra_dec + p.dim())
    poly_exit(255, "poly: inconsistent substitution in poly_substitute_variable\n");
  const Vector e = checked_expression(p, e0, "Poly.substitute_variable");
  const poly_t& a = p.rep();
  if (!a.C && !a.F) return Poly::empty(p.dim());
  auto r = std::make_shared<poly_t>();
  r->dim = p.dim();
  if (mpz_sgn(e.data() + v) == 0) {
    if (!a.C) p.minimize();
    r->C = matrix_substitute_variable(*a.C, v, e.data());
    return Poly(r);
  }
  if (a.C) r->C = matrix_substitute_variable(*a.C, v, e.data());
  if (a.F) r->F = matrix_assign_variable(*a.F, v, inverse_expression(e, v).data());
  carry_over(a, *r);
  return Poly(r);
}

Poly Poly::add_dims_and_embed(const Poly& p, int n) {
  check_extension(p, n);
  poly_t& a = p.rep();
  if (!a.C && !a.F) return Poly::empty(p.dim() + n);
  auto r = std::make_shared<poly_t>();
  r->dim = p.dim() + n;
  cherni_add_dimensions(a.C.get(), a.F.get(), a.satC, a.satF.get(), n, r->C, r->F, r->satC);
  if (a.C && a.F) {
    r->nbeq = a.nbeq;
    r->nbline = a.nbline + n;
  }
  return Poly(r);
}

Poly Poly::add_dims_and_project(const Poly& p, int n) {
  check_extension(p, n);
  poly_t& a = p.rep();
  if (!a.C && !a.F) return Poly::empty(p.dim() + n);
  auto r = std::make_shared<poly_t>();
  r->dim = p.dim() + n;
  cherni_add_dimensions(a.F.get(), a.C.get(), a.satF, a.satC.get(), n, r->F, r->C, r->satF);
  if (a.C && a.F) {
    r->nbeq = a.nbeq + n;
    r->nbline = a.nbline;
  }
  return Poly(r);
}

Poly Poly::remove_dims(const Poly& p, int n) {
  if (n <= 0 || n >= p.dim()) poly_exit(255, "poly: poly_remove_dimensions : inconsistent dimension\n");
  const int dim = p.dim() - n;
  if (p.is_empty()) return Poly::empty(dim);
  const matrix_t& F = *p.rep().F;
  auto r = std::make_shared<poly_t>();
  r->dim = dim;
  r->F = matrix_alloc(F.nbrows, F.nbcolumns - n, false);
  for (int i = 0; i < F.nbrows; ++i) vector_copy(r->F->p[i], F.p[i], F.nbcolumns - n);
  return Poly(r);
}

}  // namespace numeric::polyhedra
