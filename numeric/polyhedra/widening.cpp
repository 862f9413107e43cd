// Standard widening: a constraint of the newer polyhedron is kept when the frames of
// the older one that saturate it are exactly those saturating some constraint of the
// older one. The limited widening also keeps the candidate rows the newer polyhedron
// satisfies.
#include "numeric/base/failure.h"
#include "numeric/polyhedra/ops.h"

namespace numeric::polyhedra {

namespace {

// In strict mode a candidate with a positive epsilon coefficient (a strict
// constraint turned around, e < eps) bounds epsilon from below. Added as it is,
// it leaves polyhedra whose points cannot let epsilon shrink to 0, whose frames no
// conversion back to constraints accepts; its closure (e <= 0) is taken instead.
std::unique_ptr<matrix_t> closed_candidates(const matrix_t& M) {
  if (!veltra_strict) return nullptr;
  std::unique_ptr<matrix_t> closed;
  for (int j = 0; j < M.nbrows; ++j) {
    if (mpz_sgn(M.p[j] + 2) <= 0) continue;
    if (!closed) closed = matrix_copy(M);
    mpz_set_ui(closed->p[j] + 2, 0);
    vector_normalize(closed->p[j], M.nbcolumns);
  }
  return closed;
}

}  // namespace

Poly Poly::widening(const Poly& p, const Poly& q) {
  poly_check_dimensions(p, q, "widening");
  p.minimize();
  q.minimize();
  poly_t& a = p.rep();
  poly_t& b = q.rep();
  if (!a.C) return poly_copy(b);
  // An empty newer polyhedron leaves the older one as it is.
  if (!b.C) return poly_copy(a);
  if (!a.satF) a.satF = satmat_transpose(*a.satC, a.C->nbrows);
  auto S = satmat_copy(*a.satF);
  satmat_sort_rows(*S);

  const matrix_t& Cq = *b.C;
  const int n = Cq.nbcolumns;
  auto C = matrix_alloc(veltra_dec - 1 + Cq.nbrows, n, false);
  if (!veltra_strict) {
    mpz_set_ui(C->p[0], 1);
    mpz_set_ui(C->p[0] + 1, 1);
  } else {
    mpz_set_ui(C->p[0], 1);
    mpz_set_ui(C->p[0] + 2, 1);
    mpz_set_ui(C->p[1], 1);
    mpz_set_ui(C->p[1] + 1, 1);
    mpz_set_si(C->p[1] + 2, -1);
  }
  int rows = veltra_dec - 1;
  std::vector<word_t>& bits = work().widening;
  const int W = S->words();
  if (static_cast<int>(bits.size()) < W) bits.resize(W);
  for (int k = 0; k < Cq.nbrows; ++k) {
    bitstring_clear(bits.data(), S->nbcolumns);
    cherni_saturation_row(*a.F, Cq.p[k], bits.data());
    if (satmat_index_in_sorted_rows(bits.data(), *S)) vector_copy(C->p[rows++], Cq.p[k], n);
  }
  C->nbrows = rows;
  auto r = std::make_shared<poly_t>();
  r->dim = p.dim();
  r->C = std::move(C);
  return Poly(r);
}

Poly Poly::limited_widening(const Poly& p, const Poly& q, const Matrix& m) {
  poly_check_dimensions(p, q, "widening");
  p.minimize();
  q.minimize();
  if (!p.rep().C) return poly_copy(q.rep());
  if (!q.rep().C) return poly_copy(p.rep());
  matrix_t& M = m.rep();
  if (M.nbcolumns != p.dim() + veltra_dec) throw InvalidArgument("Poly.limited_widening: incompatible dimensions");
  Poly r = widening(p, q);
  const int k = M.nbrows;
  // The rows tested and added: M's own, or their closures, row for row.
  std::unique_ptr<matrix_t> closed = closed_candidates(M);
  matrix_t& added = closed ? *closed : M;
  int kept = 0;
  for (int j = 0; j < k; ++j) {
    const int code = frames_versus_constraint(*q.rep().F, added.p[j]);
    if (code == 1 || code == 3) {
      matrix_exch_rows(M, j, kept);
      if (closed) matrix_exch_rows(*closed, j, kept);
      ++kept;
    }
  }
  if (kept > 0) {
    M.nbrows = kept;
    M.sorted = false;
    // M's kept rows end up sorted whether or not they are the rows merged.
    if (closed) {
      matrix_sort_rows(M);
      closed->nbrows = kept;
      closed->sorted = false;
    }
    std::unique_ptr<matrix_t>& C = r.rep().C;
    if (C->maxrows < C->nbrows + kept)
      C = matrix_merge_sort(*C, added);
    else
      matrix_add_rows_sort(*C, added);
    M.nbrows = k;
    M.sorted = false;
  }
  return r;
}

Poly poly_copy(const poly_t& p) {
  auto r = std::make_shared<poly_t>();
  r->dim = p.dim;
  if (p.C) r->C = matrix_copy(*p.C);
  if (p.F) r->F = matrix_copy(*p.F);
  if (p.satC) r->satC = satmat_copy(*p.satC);
  if (p.satF) r->satF = satmat_copy(*p.satF);
  r->nbeq = p.nbeq;
  r->nbline = p.nbline;
  return Poly(r);
}

}  // namespace numeric::polyhedra
