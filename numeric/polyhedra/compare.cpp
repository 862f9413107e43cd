// Inclusion, equality and the position of a polyhedron relative to a constraint,
// decided by the signs of scalar products between frames and constraints.
#include "numeric/base/failure.h"
#include "numeric/polyhedra/ops.h"

namespace numeric::polyhedra {

// Classifies F against c by the signs of scalar products: 3 when every deciding product is zero, 1
// when all are non-negative with one positive, 2 when all are negative, and 0 for any other mix.
int frames_versus_constraint(const matrix_t& F, const Coeff* c) {
  const int n = F.nbcolumns;
  // A constraint whose first coefficient is zero allows only zero products: one non-zero product
  // gives 0, otherwise 3.
  if (mpz_sgn(c) == 0) {
    for (int i = 0; i < F.nbrows; ++i)
      if (vector_product_sign(F.p[i], c, n)) return 0;
    return 3;
  }
  int result = 3;
  bool decided = false;
  for (int i = 0; i < F.nbrows; ++i) {
    const Coeff* f = F.p[i];
    const int s = vector_product_sign(f, c, n);
    // A frame whose first coefficient is zero must give a zero product; a frame whose second
    // coefficient is zero is skipped when its product is zero.
    if (mpz_sgn(f) == 0) {
      if (s) return 0;
      continue;
    }
    const bool ray = mpz_sgn(f + 1) == 0;
    if (ray && s == 0) continue;
    // The first frame not skipped fixes the candidate answer; later frames can only confirm it,
    // raise 3 to 1, or end the scan with 0.
    if (!decided) {
      decided = true;
      result = s == 0 ? 3 : (s > 0 ? 1 : 2);
      continue;
    }
    if (result == 2) {
      if (s >= 0) return 0;
    } else {
      if (s < 0) return 0;
      if (s > 0) result = 1;
    }
  }
  return result;
}

// A product must be zero when the frame or the row has a zero first coefficient, and non-negative
// otherwise; the first violation returns false.
bool frames_within(const matrix_t& F, const matrix_t& C) {
  const int n = F.nbcolumns;
  for (int i = 0; i < F.nbrows; ++i) {
    const bool line = mpz_sgn(F.p[i]) == 0;
    for (int k = 0; k < C.nbrows; ++k) {
      const int s = vector_product_sign(F.p[i], C.p[k], n);
      if (line || mpz_sgn(C.p[k]) == 0 ? s != 0 : s < 0) return false;
    }
  }
  return true;
}

bool Poly::is_included_in(const Poly& p1, const Poly& p2) {
  poly_check_dimensions(p1, p2, "is_included_in");
  if (p1.is_empty()) return true;
  if (p2.status() == 1) return false;
  if (!p2.held().C) p2.minimize();
  const poly_t& a = p1.rep();
  const poly_t& b = p2.held();  // the order of its constraints does not matter
  // When all four systems are present, p1 within p2 needs at least as many equalities in p1 and at
  // least as many lines in p2, so either count failing returns false without products.
  if (a.C && a.F && b.C && b.F && (a.nbeq < b.nbeq || b.nbline < a.nbline)) return false;
  return frames_within(*a.F, *b.C);
}

bool Poly::is_equal(const Poly& p1, const Poly& p2) {
  poly_check_dimensions(p1, p2, "is_equal");
  p1.minimize();
  p2.minimize();
  return p1.nbeq() == p2.nbeq() && p1.nbline() == p2.nbline() && is_included_in(p1, p2) && is_included_in(p2, p1);
}

int Poly::poly_versus_constraint(const Poly& p, const Vector& c) {
  if (c.length() != p.dim() + veltra_dec) throw InvalidArgument("Poly.poly_versus_constraint: incompatible dimensions");
  // An empty polyhedron reports 3 without being minimised.
  if (p.is_empty()) return 3;
  p.minimize();
  return frames_versus_constraint(*p.rep().F, c.data());
}

}  // namespace numeric::polyhedra
