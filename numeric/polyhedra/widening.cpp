// Standard widening: a constraint of the newer polyhedron is kept when the frames of
// the older one that saturate it are exactly those saturating some constraint of the
// older one. The limited widening also keeps the candidate rows the newer polyhedron
// satisfies.
#include "numeric/base/failure.h"
#include "numeric/polyhedra/ops.h"

#include <optional>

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

// Whether every row of m is a primitive integer vector (columns 1 on), as the
// conversion leaves the rows it combines.
bool rows_primitive(const matrix_t& m) {
  WorkAreas& w = work();
  mpz_ptr g = w.tmp[0];
  for (int i = 0; i < m.nbrows; ++i) {
    mpz_set_ui(g, 0);
    for (int j = 1; j < m.nbcolumns && mpz_cmp_ui(g, 1) != 0; ++j) mpz_gcd(g, g, m.p[i] + j);
    if (mpz_cmp_ui(g, 1) != 0) return false;
  }
  return true;
}

Poly constraints_only(const poly_t& p, std::unique_ptr<matrix_t>& C, int rows) {
  C->nbrows = rows;
  auto r = std::make_shared<poly_t>();
  r->dim = p.dim;
  r->C = std::move(C);
  return Poly(r);
}

// The widening of a full-dimensional P by a hull Q not yet computed that contains
// P, without computing Q: the constraints of P that Q satisfies. When P has no
// equality, a constraint of Q saturated by the frames of P saturating a constraint c
// of P vanishes on c's facet, which spans a hyperplane, so it is c; and a constraint
// of P that Q satisfies keeps that facet on Q's boundary, so it is one of Q's. Both
// rules keep the same set of rows (primitive vectors, one per facet), only in
// another order. A conversion sorts the rows it is given, so the result keeps both
// arguments and takes Q's order, which only computing Q gives, when its rows are
// first read as held. Q's frames are those of the hull's arguments; P lies in Q
// when it is one of them or lies in one. Otherwise the hull is computed.
std::optional<Poly> widening_by_frames(const Poly& p, const Poly& q) {
  const poly_t& b = q.held();
  const poly_t& a = p.rep();
  if (!b.pending || !a.C || a.nbeq != 0) return std::nullopt;
  const pending_hull& h = *b.pending;
  const std::shared_ptr<const poly_t> self = p.handle();
  const bool argument = h.first.lock() == self || h.second.lock() == self;
  if (!argument && !frames_within(*a.F, *h.C) && !frames_within(*a.F, *h.otherC)) return std::nullopt;
  if (!rows_primitive(*a.C) || !rows_primitive(*h.C)) return std::nullopt;
  const matrix_t& Cp = *a.C;
  const int n = Cp.nbcolumns;
  auto C = matrix_alloc(veltra_dec - 1 + Cp.nbrows, n, false);
  write_positivity(*C);
  int rows = veltra_dec - 1;
  for (int k = 0; k < Cp.nbrows; ++k)
    if (frames_satisfy(*h.F, Cp.p[k]) && frames_satisfy(*h.otherF, Cp.p[k])) vector_copy(C->p[rows++], Cp.p[k], n);
  Poly r = constraints_only(a, C, rows);
  r.held().order = std::make_unique<deferred_order>(deferred_order{p, q});
  return r;
}

// The widening's rows: the positivity constraints, then the constraints of b kept,
// in b's order. Both arguments minimised and not empty.
std::unique_ptr<matrix_t> widening_rows(poly_t& a, const poly_t& b) {
  if (!a.satF) a.satF = satmat_transpose(*a.satC, a.C->nbrows);
  auto S = satmat_copy(*a.satF);
  satmat_sort_rows(*S);

  const matrix_t& Cq = *b.C;
  const int n = Cq.nbcolumns;
  auto C = matrix_alloc(veltra_dec - 1 + Cq.nbrows, n, false);
  write_positivity(*C);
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
  return C;
}

#ifndef NDEBUG
// Whether two matrices hold the same rows, whatever their order.
bool same_rows(const matrix_t& x, const matrix_t& y) {
  if (x.nbrows != y.nbrows) return false;
  auto sx = matrix_copy(x), sy = matrix_copy(y);
  matrix_sort_rows(*sx);
  matrix_sort_rows(*sy);
  if (sx->nbrows != sy->nbrows) return false;
  for (int i = 0; i < sx->nbrows; ++i)
    if (vector_compare(sx->p[i], sy->p[i], sx->nbcolumns) != 0) return false;
  return true;
}
#endif

}  // namespace

void poly_order_widening(poly_t& r) {
  const std::unique_ptr<deferred_order> d = std::move(r.order);
  d->older.minimize();
  d->newer.minimize();
  std::unique_ptr<matrix_t> C = widening_rows(d->older.rep(), d->newer.rep());
  assert(same_rows(*C, *r.C));
  r.C = std::move(C);
}

Poly Poly::widening(const Poly& p, const Poly& q) {
  poly_check_dimensions(p, q, "widening");
  p.minimize();
  if (std::optional<Poly> r = widening_by_frames(p, q)) return *r;
  q.minimize();
  poly_t& a = p.rep();
  poly_t& b = q.rep();
  if (!a.C) return poly_copy(b);
  // An empty newer polyhedron leaves the older one as it is.
  if (!b.C) return poly_copy(a);
  std::unique_ptr<matrix_t> C = widening_rows(a, b);
  return constraints_only(a, C, C->nbrows);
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
    if (frames_satisfy(*q.rep().F, added.p[j])) {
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
    // The merge sorts the rows: the order a widening's rows wait for no longer shows.
    r.held().order.reset();
    std::unique_ptr<matrix_t>& C = r.held().C;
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
