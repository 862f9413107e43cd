/*
 * Dense matrices of GMP integers reached through the row pointer array p: coefficients live in one
 * block made by the constructor plus chunks that matrix_reserve appends to more. Sorting,
 * deduplication and merging only rearrange pointers, parking duplicates past nbrows, so storage
 * never moves and the destructor frees exactly what was allocated. The Matrix methods wrap one
 * matrix_t with index checks.
 */
#include "numeric/polyhedra/matrix.h"

#include "numeric/base/failure.h"
#include "numeric/polyhedra/params.h"
#include "numeric/polyhedra/satmat.h"

#include <algorithm>
#include <numeric>

namespace numeric::polyhedra {

namespace {

Coeff* coefficients(std::size_t total) {
  Coeff* c = new Coeff[total];
  for (std::size_t i = 0; i < total; ++i) mpz_init(c + i);
  return c;
}

void release(Coeff* c, std::size_t total) {
  for (std::size_t i = 0; i < total; ++i) mpz_clear(c + i);
  delete[] c;
}

}  // namespace

// Coefficients are allocated only when rows times columns, taken in long long so it cannot
// overflow, is positive; otherwise no block exists and every row pointer stays null.
matrix_t::matrix_t(int rows, int columns, bool is_sorted)
    : p(rows > 0 ? rows : 0, nullptr),
      nbrows(rows),
      nbcolumns(columns),
      maxrows(rows),
      sorted(is_sorted),
      stride(columns),
      block_rows(rows) {
  if (static_cast<long long>(rows) * columns <= 0) return;
  size_t total = static_cast<size_t>(rows) * columns;
  block = coefficients(total);
  for (int i = 0; i < rows; ++i) p[i] = block + static_cast<size_t>(i) * columns;
}

matrix_t::matrix_t() : p(1, nullptr), nbrows(1), nbcolumns(0), maxrows(1), sorted(true), stride(0) {}

// block_rows and stride keep the block's original shape, so later changes to nbrows or nbcolumns
// do not change what is freed.
matrix_t::~matrix_t() {
  for (auto& [c, total] : more) release(c, total);
  if (block) release(block, static_cast<size_t>(block_rows) * stride);
}

void matrix_reserve(matrix_t& m, int rows) {
  // New rows get a fresh chunk kept in more, so existing row pointers stay valid; with no columns
  // nothing is allocated.
  if (rows <= m.maxrows || m.stride <= 0) return;
  const std::size_t total = static_cast<std::size_t>(rows - m.maxrows) * m.stride;
  Coeff* c = coefficients(total);
  m.more.emplace_back(c, total);
  m.p.resize(rows);
  for (int i = m.maxrows; i < rows; ++i) m.p[i] = c + static_cast<std::size_t>(i - m.maxrows) * m.stride;
  m.maxrows = rows;
}

std::unique_ptr<matrix_t> matrix_alloc(int nbrows, int nbcolumns, bool sorted) {
  return std::make_unique<matrix_t>(nbrows, nbcolumns, sorted);
}

// Only the live rows are copied, so the copy's capacity equals its row count and parked rows are
// dropped.
std::unique_ptr<matrix_t> matrix_copy(const matrix_t& m) {
  auto r = matrix_alloc(m.nbrows, m.nbcolumns, m.sorted);
  if (r->block)
    for (int i = 0; i < m.nbrows; ++i) vector_copy(r->p[i], m.p[i], m.nbcolumns);
  return r;
}

namespace {

// Sorts the live rows (stable) and returns the permutation applied: order[k] is the
// former position of the row now at k.
std::vector<int> sort_permutation(matrix_t& m) {
  std::vector<int> order(m.nbrows);
  std::iota(order.begin(), order.end(), 0);
  int n = m.nbcolumns;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return vector_compare(m.p[a], m.p[b], n) < 0; });
  return order;
}

}  // namespace

// The flag is set even when fewer than two rows or no coefficients leave nothing to do. Equal rows
// are kept once: b, a, b becomes a, b with the second b parked at index 2 and nbrows 2.
void matrix_sort_rows(matrix_t& m) {
  if (m.sorted) return;
  m.sorted = true;
  if (m.nbrows < 2 || !m.block) return;
  std::vector<int> order = sort_permutation(m);
  std::vector<Coeff*> rows(m.nbrows), dups;
  int live = 0;
  for (int k = 0; k < m.nbrows; ++k) {
    Coeff* r = m.p[order[k]];
    if (live > 0 && vector_compare(rows[live - 1], r, m.nbcolumns) == 0)
      dups.push_back(r);
    else
      rows[live++] = r;
  }
  for (int k = 0; k < live; ++k) m.p[k] = rows[k];
  for (size_t k = 0; k < dups.size(); ++k) m.p[live + k] = dups[k];
  m.nbrows = live;
}

// Drops no duplicates, since saturation row s.p[k] must stay paired with row k; both pointer
// arrays take the same permutation.
void matrix_sort_rows_with_sat(matrix_t& m, satmat_t& s) {
  if (m.sorted) return;
  m.sorted = true;
  if (m.nbrows < 2 || !m.block) return;
  std::vector<int> order = sort_permutation(m);
  std::vector<Coeff*> rows(m.nbrows);
  std::vector<word_t*> srows(m.nbrows);
  for (int k = 0; k < m.nbrows; ++k) {
    rows[k] = m.p[order[k]];
    srows[k] = s.p[order[k]];
  }
  std::copy(rows.begin(), rows.end(), m.p.begin());
  std::copy(srows.begin(), srows.end(), s.p.begin());
}

// Sorts both inputs in place, then keeps m1's copy of equal rows and skips m2's; e.g. {a, c} and
// {b, c} give a, b, c, with nbrows 3 of the 4 allocated rows.
std::unique_ptr<matrix_t> matrix_merge_sort(matrix_t& m1, matrix_t& m2) {
  if (m1.nbcolumns != m2.nbcolumns) poly_exit(2, "matrix_merge_sort called with incompatible dimensions !\n");
  matrix_sort_rows(m1);
  matrix_sort_rows(m2);
  int n = m1.nbcolumns;
  auto r = matrix_alloc(m1.nbrows + m2.nbrows, n, true);
  int i = 0, j = 0, k = 0;
  while (i < m1.nbrows && j < m2.nbrows) {
    int c = vector_compare(m1.p[i], m2.p[j], n);
    if (c <= 0) {
      vector_copy(r->p[k++], m1.p[i++], n);
      if (c == 0) ++j;
    } else {
      vector_copy(r->p[k++], m2.p[j++], n);
    }
  }
  while (i < m1.nbrows) vector_copy(r->p[k++], m1.p[i++], n);
  while (j < m2.nbrows) vector_copy(r->p[k++], m2.p[j++], n);
  r->nbrows = k;
  return r;
}

void matrix_add_rows_sort(matrix_t& m1, matrix_t& m2) {
  if (m1.nbcolumns != m2.nbcolumns) poly_exit(2, "matrix_add_rows_sort called with incompatible dimensions !\n");
  // Checked before sorting, which can only shrink nbrows, so the copy of m2's rows below always
  // has room.
  if (m1.maxrows < m1.nbrows + m2.nbrows) poly_exit(2, "matrix_add_rows_sort called with a too small matrix");
  matrix_sort_rows(m1);
  matrix_sort_rows(m2);
  int n = m1.nbcolumns, n1 = m1.nbrows, total = m1.nbrows + m2.nbrows;
  if (m2.nbrows == 0) return;
  for (int j = 0; j < m2.nbrows; ++j) vector_copy(m1.p[n1 + j], m2.p[j], n);
  // The merge reorders only pointers, in the shared work area row_ptrs; a row of m2 equal to one
  // of m1 is parked past the new nbrows so its storage stays referenced.
  std::vector<mpz_ptr>& merged = work().row_ptrs;
  if (static_cast<int>(merged.size()) < total) merged.resize(total);
  std::vector<Coeff*> dups;
  int i = 0, j = n1, k = 0;
  while (i < n1 && j < total) {
    int c = vector_compare(m1.p[i], m1.p[j], n);
    if (c < 0) {
      merged[k++] = m1.p[i++];
    } else if (c > 0) {
      merged[k++] = m1.p[j++];
    } else {
      merged[k++] = m1.p[i++];
      dups.push_back(m1.p[j++]);
    }
  }
  while (i < n1) merged[k++] = m1.p[i++];
  while (j < total) merged[k++] = m1.p[j++];
  std::copy(merged.begin(), merged.begin() + k, m1.p.begin());
  std::copy(dups.begin(), dups.end(), m1.p.begin() + k);
  m1.nbrows = k;
  m1.sorted = true;
}

// Orders by row count, then column count, which alone decides when either matrix lacks
// coefficients; otherwise rows are compared lexicographically in order.
int matrix_compare(const matrix_t& m1, const matrix_t& m2) {
  if (m1.nbrows != m2.nbrows) return m1.nbrows - m2.nbrows;
  if (m1.nbcolumns != m2.nbcolumns || !m1.block || !m2.block) return m1.nbcolumns - m2.nbcolumns;
  for (int i = 0; i < m1.nbrows; ++i) {
    int c = vector_compare(m1.p[i], m2.p[i], m1.nbcolumns);
    if (c) return c;
  }
  return 0;
}

// Sums the hashes of at most four rows, every ceil(nbrows/4)-th, each shifted left by its sample
// index; e.g. 10 rows give step 3 and rows 0, 3, 6, 9 with shifts 0 to 3.
std::uint32_t matrix_hash(const matrix_t& m) {
  if (!m.block || m.nbrows == 0) return 0;
  std::uint32_t h = 0;
  int s = (m.nbrows + 3) / 4;
  int k = 0;
  for (int r = 0; r < m.nbrows; r += s, ++k) h += vector_hash(m.p[r], m.nbcolumns) << k;
  return h;
}

// Compares sorted copies, so the arguments keep their order and row order or repetition does not
// matter; a copy keeps the sorted flag, so a matrix already flagged sorted is used as it stands.
int matrix_compare_sorted(const matrix_t& m1, const matrix_t& m2) {
  auto c1 = matrix_copy(m1), c2 = matrix_copy(m2);
  matrix_sort_rows(*c1);
  matrix_sort_rows(*c2);
  return matrix_compare(*c1, *c2);
}

std::uint32_t matrix_hash_sorted(const matrix_t& m) {
  auto c = matrix_copy(m);
  matrix_sort_rows(*c);
  return matrix_hash(*c);
}

// Column v of each row becomes vector_product of the row and e, and every other column is scaled
// by e[0], or copied when e[0] is 1, before normalising.
std::unique_ptr<matrix_t> matrix_assign_variable(const matrix_t& m, int v, const Coeff* e) {
  int n = m.nbcolumns;
  auto r = matrix_alloc(m.nbrows, n, false);
  bool unit = mpz_cmp_ui(e, 1) == 0;
  for (int i = 0; i < m.nbrows; ++i) {
    const Coeff* q = m.p[i];
    Coeff* out = r->p[i];
    vector_product(out + v, q, e, n);
    for (int j = 0; j < n; ++j) {
      if (j == v) continue;
      if (unit)
        mpz_set(out + j, q + j);
      else
        mpz_mul(out + j, q + j, e);
    }
    vector_normalize(out, n);
  }
  return r;
}

// A row q with q[v] non-zero becomes out[j] = q[j]*e[0] + q[v]*e[j] for the other columns from 1
// on and out[v] = q[v]*e[v]; e.g. q = (1, 4, 5, 6), v = 2, e = (1, 7, 2, 9) gives (1, 39, 10, 51)
// before normalising.
std::unique_ptr<matrix_t> matrix_substitute_variable(const matrix_t& m, int v, const Coeff* e) {
  int n = m.nbcolumns;
  auto r = matrix_alloc(m.nbrows, n, false);
  bool unit = mpz_cmp_ui(e, 1) == 0;
  for (int i = 0; i < m.nbrows; ++i) {
    const Coeff* q = m.p[i];
    Coeff* out = r->p[i];
    if (unit)
      mpz_set(out, q);
    else
      mpz_mul(out, q, e);
    if (mpz_sgn(q + v) == 0) {
      for (int j = 1; j < n; ++j) mpz_set(out + j, q + j);
      continue;
    }
    for (int j = 1; j < n; ++j) {
      if (j == v) continue;
      if (unit)
        mpz_set(out + j, q + j);
      else
        mpz_mul(out + j, q + j, e);
      mpz_addmul(out + j, q + v, e + j);
    }
    mpz_mul(out + v, q + v, e + v);
    vector_normalize(out, n);
  }
  return r;
}

void matrix_print(const matrix_t& m, std::FILE* out) {
  std::fprintf(out, "%d %d\n", m.nbrows, m.nbcolumns);
  if (!m.block) return;
  for (int i = 0; i < m.nbrows; ++i) {
    for (int j = 0; j < m.nbcolumns; ++j) gmp_fprintf(out, "%3Zd ", m.p[i] + j);
    std::fputc('\n', out);
  }
}

Matrix Matrix::make(int r, int c) {
  if (r < 0 || c < 0) throw InvalidArgument("Matrix.make: at least one argument is negative !");
  return Matrix(matrix_alloc(r, c, false));
}

Matrix Matrix::copy() const { return Matrix(matrix_copy(*m_)); }

// Indices are checked against nbrows, so rows parked past it are out of reach.
int Matrix::get(int i, int j) const {
  if (i < 0 || i >= m_->nbrows || j < 0 || j >= m_->nbcolumns) throw InvalidArgument("Matrix.get: indices");
  return coeff_clamped(m_->p[i] + j);
}

mpz_srcptr Matrix::coeff(int i, int j) const {
  if (i < 0 || i >= m_->nbrows || j < 0 || j >= m_->nbcolumns) throw InvalidArgument("Matrix.get: indices");
  return m_->p[i] + j;
}

int Matrix::sign(int i, int j) const { return mpz_sgn(coeff(i, j)); }

void Matrix::set(int i, int j, long x) {
  if (i < 0 || i >= m_->nbrows || j < 0 || j >= m_->nbcolumns) throw InvalidArgument("Matrix.set: indices");
  mpz_set_si(m_->p[i] + j, x);
}

void Matrix::set_coeff(int i, int j, mpz_srcptr x) {
  if (i < 0 || i >= m_->nbrows || j < 0 || j >= m_->nbcolumns) throw InvalidArgument("Matrix.set: indices");
  mpz_set(m_->p[i] + j, x);
}

Vector Matrix::get_row(int i) const {
  if (i < 0 || i >= m_->nbrows) throw InvalidArgument("Matrix.get_row: index or incompatible dimensions");
  return Vector::of_row(m_->p[i], m_->nbcolumns);
}

void Matrix::set_row(int i, const Vector& v) {
  if (i < 0 || i >= m_->nbrows || v.length() != m_->nbcolumns)
    throw InvalidArgument("Matrix.set_row: index or incompatible dimensions");
  vector_copy(m_->p[i], v.data(), m_->nbcolumns);
}

// The merge sorts and deduplicates both arguments in place.
Matrix Matrix::merge(const Matrix& m1, const Matrix& m2) { return Matrix(matrix_merge_sort(*m1.m_, *m2.m_)); }

int Matrix::compare(const Matrix& m1, const Matrix& m2) { return matrix_compare_sorted(*m1.m_, *m2.m_); }

}  // namespace numeric::polyhedra
