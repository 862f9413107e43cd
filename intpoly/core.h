#pragma once
// Integer polyhedra: the error type, the integer vectors and matrices that hold
// constraint and frame rows, and the row arithmetic the conversion rests on.
//
// Row format (n variables, n + 2 columns):
//   column 0      kind: constraint 1 = inequality (>= 0), 0 = equality;
//                       generator  1 = ray or vertex,    0 = line
//   columns 1..n  coefficients / coordinates
//   column n + 1  constant / homogenising coordinate t (vertex x / t when t != 0)
// Every matrix ends with the sentinel row [1, 0, ..., 0, 1].
//
// Every stored value is a 32-bit int; products and sums are formed in wider
// integers and checked, and a value that does not fit ends the computation with
// the overflow error instead of wrapping.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace intpoly {

// An error of the package: the exact text the program prints (on standard error)
// and the exit code it ends with.
class Error : public std::exception {
 public:
  Error(std::string text, int exit_code) : text_(std::move(text)), exit_code_(exit_code) {}
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& text() const noexcept { return text_; }
  int exit_code() const noexcept { return exit_code_; }

 private:
  std::string text_;
  int exit_code_;
};

// Every error of the package goes through here.
[[noreturn]] void fail(const std::string& text, int exit_code = 2);
// A value or an intermediate result left the 32-bit (or 64-bit) range.
[[noreturn]] void overflow();

inline constexpr const char* kOverflowText = "Error: integer overflow in polyhedra computation\n";

// The value v as a stored int, or the overflow error.
inline int to_int(std::int64_t v) {
  if (v < INT32_MIN || v > INT32_MAX) overflow();
  return static_cast<int>(v);
}

class IntVector {
 public:
  IntVector() = default;
  explicit IntVector(int size);  // values not initialised
  IntVector(std::initializer_list<int> values);

  int size() const { return size_; }
  int& operator[](int i) { return values_[i]; }
  int operator[](int i) const { return values_[i]; }
  int* data() { return values_.get(); }
  const int* data() const { return values_.get(); }

  IntVector(const IntVector& o);
  IntVector& operator=(const IntVector& o);
  IntVector(IntVector&&) noexcept = default;
  IntVector& operator=(IntVector&&) noexcept = default;

  void free();  // releases the values; size 0
  // "%d \n" with the size, each value with "%4d ", then "\n".
  void print(std::FILE* out = stdout) const;
  // The size, then the values, each read with "%d".
  void read(std::FILE* in = stdin);

 private:
  int size_ = 0;
  std::unique_ptr<int[]> values_;
};

// A block of rows × columns ints reached through an array of row pointers:
// exchanging two rows exchanges their pointers. Copies are deep.
class IntMatrix {
 public:
  IntMatrix() = default;
  IntMatrix(int rows, int columns);  // values not initialised
  IntMatrix(int rows, int columns, const int* const* values);
  IntMatrix(std::initializer_list<std::initializer_list<int>> rows);

  IntMatrix(const IntMatrix& o);
  IntMatrix& operator=(const IntMatrix& o);
  IntMatrix(IntMatrix&& o) noexcept = default;
  IntMatrix& operator=(IntMatrix&& o) noexcept = default;

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int* operator[](int i) { return row_ptr_[i]; }
  const int* operator[](int i) const { return row_ptr_[i]; }
  void swap_rows(int i, int j) { std::swap(row_ptr_[i], row_ptr_[j]); }
  // Keeps only the first k rows (k <= rows).
  void truncate(int k) { rows_ = k; }

  IntMatrix copy() const { return *this; }  // deep copy
  void free();                              // releases everything; rows and columns 0

  // "%d %d\n" with rows and columns, then each row's values with "%4d " and "\n";
  // print_rows prints the same header and only the first k rows.
  void print(std::FILE* out = stdout) const;
  void print_rows(int k, std::FILE* out = stdout) const;
  // Rows and columns with "%d %d", then the values with "%d".
  void read(std::FILE* in = stdin);

  // The sentinel row [1, 0, ..., 0, 1] written into row i.
  void set_sentinel(int i);
  // The empty constraint system of `columns` columns: x_1 = 0, x_1 - 1 = 0, sentinel.
  static IntMatrix empty_system(int columns);

 private:
  int rows_ = 0;
  int columns_ = 0;
  std::unique_ptr<int[]> data_;
  std::unique_ptr<int*[]> row_ptr_;
};

// ---- row arithmetic --------------------------------------------------------------

// Greatest common divisor of |a| and |b|; 0 when both are 0 (the overflow error
// when the result is 2^31, as for gcd (INT_MIN, 0)).
int int_gcd(int a, int b);
std::int64_t gcd64(std::int64_t a, std::int64_t b);

struct MinAbs {
  std::int64_t value;  // smallest non-zero |entry|, 1 when all are 0
  int index;           // its index, -1 when all are 0
};
MinAbs vector_min_abs(const IntVector& v);
MinAbs vector_min_abs(const int* p, int n);

// Greatest common divisor of |p[0 .. n-1]|, 1 when all are 0.
int vector_gcd(const int* p, int n);

// Divides p[0 .. a-1] by the gcd of p[0 .. b-1] when that gcd is at least 2.
void row_normalise(int* p, int a, int b);

// out[i] := f2 * r1[i] - f1 * r2[i] for i < a, with f1, f2 = r1[k], r2[k] over their
// gcd (so out[k] = 0), then divided by the gcd of its first b entries. out may be r1
// or r2. When r2[k] > 0 the result is r1 times a positive factor plus a multiple of r2.
void row_combine(const int* r1, const int* r2, int* out, int k, int a, int b);

// Σ_{i = from}^{to - 1} a[i] × b[i], exact.
__int128 dot(const int* a, const int* b, int from, int to);

// True when the generator g satisfies the constraint c (both of `columns` columns).
bool satisfies(const int* c, const int* g, int columns);

}  // namespace intpoly
