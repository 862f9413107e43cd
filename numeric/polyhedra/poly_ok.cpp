// The invariants of a polyhedron's representation, checked after every
// operation in debug builds (see the Poly constructor).
#include "numeric/polyhedra/poly_rep.h"

#include <vector>

namespace numeric::polyhedra {

namespace {

bool kind0(const Coeff* q) { return mpz_sgn(q) == 0; }

// The first count rows, and only they, are of kind 0 (equalities, lines). Their
// echelon form is not kept: it holds for the system a conversion has just
// minimised, not after an affine image.
bool kind0_rows_first(const matrix_t& M, int count) {
  if (count < 0 || count > M.nbrows) return false;
  for (int i = 0; i < M.nbrows; ++i)
    if (kind0(M.p[i]) != (i < count)) return false;
  return true;
}

// Every frame satisfies every constraint, lines and equalities with equality,
// and sat (rows = items of A, bits = items of B), when held, has a bit set
// exactly where the product is not zero.
bool consistent(const matrix_t& A, const matrix_t& B, const satmat_t* sat) {
  if (sat && sat->nbrows != A.nbrows) return false;
  for (int i = 0; i < A.nbrows; ++i)
    for (int j = 0; j < B.nbrows; ++j) {
      const int sign = vector_product_sign(A.p[i], B.p[j], A.nbcolumns);
      if (sign < 0 || (sign != 0 && (kind0(A.p[i]) || kind0(B.p[j])))) return false;
      if (sat && satmat_get(*sat, i, bitindex_init(j)) != (sign != 0)) return false;
    }
  return true;
}

// No row of kind 1 of A is saturated by a subset of the items of B that saturate
// another: that row would be redundant.
bool no_redundant_row(const matrix_t& A, int count, const matrix_t& B) {
  std::vector<std::vector<bool>> saturating(A.nbrows, std::vector<bool>(B.nbrows));
  for (int i = count; i < A.nbrows; ++i)
    for (int j = 0; j < B.nbrows; ++j) saturating[i][j] = vector_product_sign(A.p[i], B.p[j], A.nbcolumns) == 0;
  for (int i = count; i < A.nbrows; ++i)
    for (int k = count; k < A.nbrows; ++k) {
      if (k == i) continue;
      bool subset = true;
      for (int j = 0; j < B.nbrows && subset; ++j) subset = !saturating[i][j] || saturating[k][j];
      if (subset) return false;
    }
  return true;
}

}  // namespace

bool Poly::ok() const {
  const poly_t& p = *p_;
  const int columns = p.dim + veltra_dec;
  if (p.pending) {
    const pending_hull& h = *p.pending;
    return !p.C && !p.F && h.F->nbcolumns == columns && h.otherF->nbcolumns == columns && h.F->sorted &&
           h.otherF->sorted;
  }
  if ((p.C && p.C->nbcolumns != columns) || (p.F && p.F->nbcolumns != columns)) return false;
  // One system alone (constraints not yet converted, frames given) need not be minimal.
  if (!p.C || !p.F) return !p.satC && !p.satF;
  const matrix_t &C = *p.C, &F = *p.F;
  return (p.satC || p.satF) && kind0_rows_first(C, p.nbeq) && kind0_rows_first(F, p.nbline) &&
         consistent(C, F, p.satF.get()) && consistent(F, C, p.satC.get()) && no_redundant_row(C, p.nbeq, F) &&
         no_redundant_row(F, p.nbline, C);
}

}  // namespace numeric::polyhedra
