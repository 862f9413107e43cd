#pragma once
// Systems of rows of equal width and the Matrix value.
#include "numeric/polyhedra/vector.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace numeric::polyhedra {

struct satmat_t;

// Rows are references into blocks of initialised coefficients; exchanging rows
// exchanges references. Rows nbrows .. maxrows-1 are spare.
struct matrix_t {
  std::vector<Coeff*> p;  // maxrows row references
  int nbrows = 0;
  int nbcolumns = 0;
  int maxrows = 0;
  bool sorted = false;
  int stride = 0;  // coefficients allocated per row
  Coeff* block = nullptr;
  int block_rows = 0;  // rows in block; the rows added by matrix_reserve live in more blocks
  std::vector<std::pair<Coeff*, std::size_t>> more;

  matrix_t(int maxrows, int nbcolumns, bool sorted);
  // A view with one row reference and no coefficients of its own.
  matrix_t();
  ~matrix_t();
  matrix_t(const matrix_t&) = delete;
  matrix_t& operator=(const matrix_t&) = delete;
  Coeff* operator[](int i) { return p[i]; }
  const Coeff* operator[](int i) const { return p[i]; }
};

std::unique_ptr<matrix_t> matrix_alloc(int nbrows, int nbcolumns, bool sorted);
// Coefficients are initialised to 0 as well: initialising one allocates nothing.
inline std::unique_ptr<matrix_t> matrix_alloc_uninit(int nbrows, int nbcolumns, bool sorted) {
  return matrix_alloc(nbrows, nbcolumns, sorted);
}
std::unique_ptr<matrix_t> matrix_copy(const matrix_t& m);
// Gives m room for at least rows rows, of stride coefficients each; the rows held
// keep their place and their contents.
void matrix_reserve(matrix_t& m, int rows);
inline void matrix_exch_rows(matrix_t& m, int i, int j) { std::swap(m.p[i], m.p[j]); }
inline void matrix_combine_rows(matrix_t& m, int l1, int l2, int l3, int k) {
  vector_combine(m.p[l1], m.p[l2], m.p[l3], k, m.nbcolumns);
}
void matrix_sort_rows(matrix_t& m);
void matrix_sort_rows_with_sat(matrix_t& m, satmat_t& s);
std::unique_ptr<matrix_t> matrix_merge_sort(matrix_t& m1, matrix_t& m2);
void matrix_add_rows_sort(matrix_t& m1, matrix_t& m2);
int matrix_compare(const matrix_t& m1, const matrix_t& m2);
std::uint32_t matrix_hash(const matrix_t& m);
// The same on sorted copies: the arguments are not reordered.
int matrix_compare_sorted(const matrix_t& m1, const matrix_t& m2);
std::uint32_t matrix_hash_sorted(const matrix_t& m);
std::unique_ptr<matrix_t> matrix_assign_variable(const matrix_t& m, int v, const Coeff* e);
std::unique_ptr<matrix_t> matrix_substitute_variable(const matrix_t& m, int v, const Coeff* e);
void matrix_print(const matrix_t& m, std::FILE* out = stdout);

// A handle on a mutable matrix: set, set_row and sort_rows are seen through every
// handle on it; copy makes an independent one.
class Matrix {
 public:
  Matrix() : Matrix(make(0, 0)) {}
  static Matrix make(int r, int c);
  // Takes the matrix over.
  explicit Matrix(std::unique_ptr<matrix_t> m) : m_(std::move(m)) {}
  Matrix copy() const;
  int get(int i, int j) const;  // clamped: for printed views only
  void set(int i, int j, long x);
  mpz_srcptr coeff(int i, int j) const;
  void set_coeff(int i, int j, mpz_srcptr x);
  int sign(int i, int j) const;
  Vector get_row(int i) const;
  void set_row(int i, const Vector& v);
  int nbrows() const { return m_->nbrows; }
  int nbcolumns() const { return m_->nbcolumns; }
  void sort_rows() { matrix_sort_rows(*m_); }
  static Matrix merge(const Matrix& m1, const Matrix& m2);
  static int compare(const Matrix& m1, const Matrix& m2);
  std::uint32_t hash() const { return matrix_hash_sorted(*m_); }
  // The raw order and hash (row order matters), for generic containers.
  static int raw_compare(const Matrix& m1, const Matrix& m2) { return matrix_compare(*m1.m_, *m2.m_); }
  std::uint32_t raw_hash() const { return matrix_hash(*m_); }
  void print(std::FILE* out = stdout) const { matrix_print(*m_, out); }

  matrix_t& rep() const { return *m_; }

 private:
  std::shared_ptr<matrix_t> m_;
};

}  // namespace numeric::polyhedra
