#pragma once
// Rows of arbitrary-precision coefficients and the Vector value.
//
// Column conventions (d = veltra_dec):
//   constraint: [kind (0 equality, 1 inequality), constant, (epsilon), variables...]
//   frame:      [kind (0 line, 1 ray or vertex), denominator (0 for rays and lines), (epsilon), coordinates...]
//   expression: [denominator, constant, (epsilon), variables...]
#include <gmp.h>

#include <cstdint>
#include <memory>
#include <string>

namespace numeric::polyhedra {

// An arbitrary-precision coefficient that lives as long as its owner.
class Scratch {
 public:
  Scratch() { mpz_init(z_); }
  ~Scratch() { mpz_clear(z_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  mpz_ptr get() { return z_; }
  operator mpz_ptr() { return z_; }

 private:
  mpz_t z_;
};

// One coefficient; a row is a pointer to its first coefficient.
using Coeff = __mpz_struct;

// Row arithmetic; n is the number of columns and the callers pass valid rows.
int vector_compare(const Coeff* q1, const Coeff* q2, int n);
void vector_normalize(Coeff* q, int n);       // columns 1 .. n-1
void vector_normalize_expr(Coeff* q, int n);  // columns 0 .. n-1
void vector_product(mpz_ptr r, const Coeff* q1, const Coeff* q2, int n);
// Sign of the product over columns 1 .. n-1, computed exactly.
int vector_product_sign(const Coeff* q1, const Coeff* q2, int n);
void vector_combine(const Coeff* q1, const Coeff* q2, Coeff* q3, int k, int n);
void vector_add_expr(Coeff* r, const Coeff* e1, const Coeff* e2, int n);
void vector_sub_expr(Coeff* r, const Coeff* e1, const Coeff* e2, int n);
void vector_scale_expr(Coeff* r, mpz_srcptr num, mpz_srcptr den, const Coeff* e, int n);
std::uint32_t vector_hash(const Coeff* q, int n);
void vector_clear(Coeff* q, int n);
void vector_copy(Coeff* dst, const Coeff* src, int n);

// A coefficient as a machine integer clamped to -2^30 .. 2^30-1: for printed views only.
int coeff_clamped(mpz_srcptr z);

// Owned storage of n initialised coefficients.
class CoeffArray {
 public:
  explicit CoeffArray(int n);
  ~CoeffArray();
  CoeffArray(const CoeffArray&) = delete;
  CoeffArray& operator=(const CoeffArray&) = delete;
  int size() const { return n_; }
  Coeff* data() { return z_; }
  const Coeff* data() const { return z_; }

 private:
  int n_;
  Coeff* z_;
};

// A handle on a mutable row of coefficients: set and normalize are seen through
// every handle on the same row; copy makes an independent one.
class Vector {
 public:
  Vector() : Vector(make(0)) {}
  static Vector make(int n);
  static Vector of_row(const Coeff* q, int n);  // a new vector holding a copy of the row
  Vector copy() const;
  int length() const { return a_->size(); }
  int get(int i) const;  // clamped: for printed views only
  void set(int i, long x);
  // Exact access.
  mpz_srcptr coeff(int i) const;
  void set_coeff(int i, mpz_srcptr x);
  int sign(int i) const;
  std::string to_string(int i) const;

  static int compare(const Vector& a, const Vector& b);
  std::uint32_t hash() const { return vector_hash(a_->data(), a_->size()); }
  static Vector add_expr(const Vector& e1, const Vector& e2);
  static Vector sub_expr(const Vector& e1, const Vector& e2);
  static Vector scale_expr(long num, long den, const Vector& e);
  static Vector add_dims(int k, const Vector& v);
  static int scalar_product(const Vector& a, const Vector& b);  // clamped: for printed views only
  static int scalar_product_sign(const Vector& a, const Vector& b);
  void normalize();

  Coeff* data() const { return a_->data(); }
  bool same_storage(const Vector& o) const { return a_ == o.a_; }
  friend bool operator==(const Vector& a, const Vector& b) { return compare(a, b) == 0; }
  friend bool operator<(const Vector& a, const Vector& b) { return compare(a, b) < 0; }

 private:
  explicit Vector(std::shared_ptr<CoeffArray> a) : a_(std::move(a)) {}
  std::shared_ptr<CoeffArray> a_;
};

}  // namespace numeric::polyhedra
