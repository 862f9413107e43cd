/*
 * Row arithmetic on arrays of GMP integers: comparison, normalisation by gcd, scalar products, the
 * elimination step that combines two rows, and affine expressions; Vector wraps these over a
 * shared CoeffArray. Most routines first try machine integers (one-limb values, 128-bit
 * accumulators) and fall back to GMP when a value does not fit, with the same result either way.
 * Products, combinations and row normalisation start at column 1, while expression routines treat
 * column 0 as the denominator and normalise it too. Temporaries come from the work() scratch
 * areas.
 */
#include "numeric/polyhedra/vector.h"

#include "numeric/base/failure.h"
#include "numeric/polyhedra/params.h"
#include "numeric/polyhedra/small.h"

#include <numeric>

namespace numeric::polyhedra {

namespace {

// Divides columns from .. n-1 by their gcd when it exceeds 1. The gcd is computed on
// machine words while the coefficients fit one limb, and stops as soon as it is 1.
void normalize_columns(Coeff* q, int from, int n) {
  // g stays 0 until the first nonzero coefficient, since gcd(0, x) = x.
  std::uint64_t g = 0;
  bool big = false;
  mpz_ptr G = work().tmp[0];
  for (int j = from; j < n; ++j) {
    if (mpz_sgn(q + j) == 0) continue;
    if (!big && mpz_size(q + j) == 1) {
      // Limbs are magnitudes, so signs do not matter: 6, -9, 15 give g 6, then 3, then 3, and the
      // row becomes 2, -3, 5.
      g = std::gcd(g, static_cast<std::uint64_t>(mpz_getlimbn(q + j, 0)));
      if (g == 1) return;
    } else {
      // At the first multi-limb coefficient the partial gcd moves into G and the rest of the row
      // uses mpz_gcd.
      if (!big) {
        big = true;
        mpz_set_ui(G, g);
      }
      mpz_gcd(G, G, q + j);
      if (mpz_cmp_ui(G, 1) == 0) return;
    }
  }
  if (!big) {
    // An all-zero row leaves g at 0 and is unchanged.
    if (g <= 1) return;
    for (int j = from; j < n; ++j)
      if (mpz_sgn(q + j)) mpz_divexact_ui(q + j, q + j, g);
  } else {
    for (int j = from; j < n; ++j)
      if (mpz_sgn(q + j)) mpz_divexact(q + j, q + j, G);
  }
}

// Gcd of |x| over a row of 128-bit values, stopping at 1.
unsigned __int128 gcd128(const __int128* v, int from, int n) {
  unsigned __int128 g = 0;
  for (int j = from; j < n; ++j) {
    if (v[j] == 0) continue;
    // The magnitude is taken through unsigned negation, which is defined even for the most
    // negative value.
    unsigned __int128 a = v[j] < 0 ? -static_cast<unsigned __int128>(v[j]) : static_cast<unsigned __int128>(v[j]);
    if (g == 0) {
      g = a;
    } else if ((g >> 64) == 0 && (a >> 64) == 0) {
      g = std::gcd(static_cast<std::uint64_t>(g), static_cast<std::uint64_t>(a));
    } else {
      while (a) {
        unsigned __int128 t = g % a;
        g = a;
        a = t;
      }
    }
    if (g == 1) return 1;
  }
  return g;
}

// The combination on machine integers; false when a coefficient does not fit.
bool combine_small(const Coeff* q1, const Coeff* q2, Coeff* q3, int k, int n) {
  // Eliminates column k as (x2/g)*q1 - (x1/g)*q2: pivots 4 and 6 give g 2 and the row 3*q1 - 2*q2,
  // whose column k is 12 - 12 = 0. Each product of two 63-bit values fits 126 bits, so the
  // difference cannot overflow 128.
  std::int64_t x1, x2;
  if (!small_get(q1 + k, x1) || !small_get(q2 + k, x2)) return false;
  std::vector<__int128>& wide = work().wide;
  if (n > static_cast<int>(wide.size())) {
    // Grown to the widest row so far; rows beyond the column limit take the general path.
    if (n > veltra_maxcolumns) return false;
    wide.resize(n);
  }
  std::uint64_t ux1 = x1 < 0 ? -static_cast<std::uint64_t>(x1) : x1;
  std::uint64_t ux2 = x2 < 0 ? -static_cast<std::uint64_t>(x2) : x2;
  std::int64_t g = static_cast<std::int64_t>(std::gcd(ux1, ux2));
  // Both pivots zero gives g 0; the general path then copies q1.
  if (g == 0) return false;
  std::int64_t a1 = x1 / g, a2 = x2 / g;
  for (int j = 1; j < n; ++j) {
    if (j == k) {
      wide[j] = 0;
      continue;
    }
    std::int64_t y1, y2;
    if (!small_get(q1 + j, y1) || !small_get(q2 + j, y2)) return false;
    // q3 is not written until every coefficient is read, so a false return leaves q3 unchanged and
    // q3 may be q1.
    wide[j] = static_cast<__int128>(a2) * y1 - static_cast<__int128>(a1) * y2;
  }
  // The result is divided by the gcd of columns 1 .. n-1, as vector_normalize would do.
  unsigned __int128 d = gcd128(wide.data(), 1, n);
  if (d > 1) {
    __int128 sd = static_cast<__int128>(d);
    for (int j = 1; j < n; ++j) wide[j] /= sd;
  }
  for (int j = 1; j < n; ++j) set_i128(q3 + j, wide[j]);
  // Column 0 of q3 changes only when it is the eliminated column, as in the general path.
  if (k == 0) mpz_set_ui(q3, 0);
  return true;
}

}  // namespace

int vector_compare(const Coeff* q1, const Coeff* q2, int n) {
  if (n <= 0) return 0;
  // Column 0 first, then the variable columns, then column 1 and the strict column. A difference
  // in the first two returns ±2, one only in the last two ±1.
  int c = small_cmp(q1, q2);
  if (c) return c < 0 ? -2 : 2;
  // When veltra_dec is 0 the variable scan starts at column 2.
  int d = veltra_dec > 0 ? veltra_dec : 2;
  for (int j = d; j < n; ++j) {
    c = small_cmp(q1 + j, q2 + j);
    if (c) return c < 0 ? -2 : 2;
  }
  if (n > 1) {
    c = small_cmp(q1 + 1, q2 + 1);
    if (c) return c < 0 ? -1 : 1;
  }
  if (veltra_strict && n > 2) {
    c = small_cmp(q1 + 2, q2 + 2);
    if (c) return c < 0 ? -1 : 1;
  }
  return 0;
}

void vector_normalize(Coeff* q, int n) { normalize_columns(q, 1, n); }

void vector_normalize_expr(Coeff* q, int n) { normalize_columns(q, 0, n); }

void vector_product(mpz_ptr r, const Coeff* q1, const Coeff* q2, int n) {
  __int128 acc;
  // The 128-bit sum is tried first; any coefficient too large or an overflow recomputes the whole
  // sum with GMP.
  if (product_small(q1, q2, n, acc)) {
    set_i128(r, acc);
    return;
  }
  mpz_set_ui(r, 0);
  for (int j = 1; j < n; ++j) mpz_addmul(r, q1 + j, q2 + j);
}

int vector_product_sign(const Coeff* q1, const Coeff* q2, int n) {
  __int128 acc;
  if (product_small(q1, q2, n, acc)) return (acc > 0) - (acc < 0);
  mpz_ptr r = work().extra[3];
  mpz_set_ui(r, 0);
  for (int j = 1; j < n; ++j) mpz_addmul(r, q1 + j, q2 + j);
  return mpz_sgn(r);
}

void vector_combine(const Coeff* q1, const Coeff* q2, Coeff* q3, int k, int n) {
  if (combine_small(q1, q2, q3, k, n)) return;
  WorkAreas& w = work();
  mpz_ptr g = w.tmp[1], a1 = w.tmp[2], a2 = w.tmp[3], t = w.tmp[4];
  mpz_gcd(g, q1 + k, q2 + k);
  // Both pivots zero: q3 becomes a copy of q1.
  if (mpz_sgn(g) == 0) {
    if (q3 != q1) vector_copy(q3, q1, n);
    return;
  }
  mpz_divexact(a1, q1 + k, g);
  mpz_divexact(a2, q2 + k, g);
  for (int j = 1; j < n; ++j) {
    if (j == k) continue;
    mpz_mul(t, a2, q1 + j);
    mpz_submul(t, a1, q2 + j);
    // Swapping puts the new value in q3[j] after q1[j] and q2[j] were read, so q3 may be q1.
    mpz_swap(q3 + j, t);
  }
  mpz_set_ui(q3 + k, 0);
  vector_normalize(q3, n);
}

// With column 0 as denominator, e1/d1 + e2/d2 = (e1*d2 + e2*d1)/(d1*d2); (x+1)/2 + x/3 gives
// (5x+3)/6 after normalising.
void vector_add_expr(Coeff* r, const Coeff* e1, const Coeff* e2, int n) {
  if (n <= 0) return;
  for (int j = 1; j < n; ++j) {
    mpz_mul(r + j, e1 + j, e2);
    mpz_addmul(r + j, e2 + j, e1);
  }
  mpz_mul(r, e1, e2);
  vector_normalize_expr(r, n);
}

void vector_sub_expr(Coeff* r, const Coeff* e1, const Coeff* e2, int n) {
  if (n <= 0) return;
  for (int j = 1; j < n; ++j) {
    mpz_mul(r + j, e1 + j, e2);
    mpz_submul(r + j, e2 + j, e1);
  }
  mpz_mul(r, e1, e2);
  vector_normalize_expr(r, n);
}

void vector_scale_expr(Coeff* r, mpz_srcptr num, mpz_srcptr den, const Coeff* e, int n) {
  if (n <= 0) return;
  WorkAreas& w = work();
  mpz_ptr g = w.expr[0], mult = w.expr[1];
  // The gcd of num and the old denominator cancels first: num 4, den 3, e0 6 give g 2, multiplier
  // 2 and denominator 9, i.e. 4/3 * e/6 = 2e/9.
  mpz_gcd(g, num, e);
  // A gcd of 0, when num and e0 are both zero, takes this path as well.
  if (mpz_cmp_ui(g, 1) <= 0) {
    mpz_set(mult, num);
    mpz_mul(r, den, e);
  } else {
    mpz_divexact(mult, num, g);
    mpz_divexact(r, e, g);
    mpz_mul(r, r, den);
  }
  if (mpz_cmp_ui(mult, 1) == 0) {
    for (int j = 1; j < n; ++j) mpz_set(r + j, e + j);
  } else {
    for (int j = 1; j < n; ++j) mpz_mul(r + j, e + j, mult);
  }
  vector_normalize_expr(r, n);
}

std::uint32_t vector_hash(const Coeff* q, int n) {
  if (n <= 0) return 0;
  // About eight columns spaced s apart are sampled, each by the low 32 bits of its lowest limb
  // shifted by its position; n = 20 samples columns 0, 3, ..., 18. Signs are ignored, and zero
  // coefficients read limb 0.
  std::uint32_t h = 256u * static_cast<std::uint32_t>(n);
  int s = (n + 7) / 8;
  int k = 0;
  for (int c = 0; c < n; c += s, ++k) {
    std::uint32_t low = static_cast<std::uint32_t>(mpz_getlimbn(q + c, 0) & 0xffffffffu);
    h += low << k;
  }
  return h;
}

void vector_clear(Coeff* q, int n) {
  for (int j = 0; j < n; ++j) mpz_set_ui(q + j, 0);
}

void vector_copy(Coeff* dst, const Coeff* src, int n) {
  for (int j = 0; j < n; ++j) mpz_set(dst + j, src + j);
}

int coeff_clamped(mpz_srcptr z) {
  // Values beyond either bound read as that bound.
  if (mpz_cmp_si(z, 1073741823) > 0) return 1073741823;
  if (mpz_cmp_si(z, -1073741824) < 0) return -1073741824;
  return static_cast<int>(mpz_get_si(z));
}

CoeffArray::CoeffArray(int n) : n_(n), z_(nullptr) {
  // A non-positive size keeps a null array; the destructor then clears nothing.
  if (n > 0) {
    z_ = new Coeff[n];
    for (int j = 0; j < n; ++j) mpz_init(z_ + j);
  }
}

CoeffArray::~CoeffArray() {
  for (int j = 0; j < n_; ++j) mpz_clear(z_ + j);
  delete[] z_;
}

Vector Vector::make(int n) {
  if (n < 0) throw InvalidArgument("vector_vorn: Vector.make");
  return Vector(std::make_shared<CoeffArray>(n));
}

Vector Vector::of_row(const Coeff* q, int n) {
  Vector v = make(n);
  vector_copy(v.data(), q, n);
  return v;
}

Vector Vector::copy() const { return of_row(a_->data(), a_->size()); }

int Vector::get(int i) const {
  if (i < 0 || i >= length()) throw InvalidArgument("vector_vorn: Vector.get");
  // The coefficient is read clamped to an int.
  return coeff_clamped(a_->data() + i);
}

void Vector::set(int i, long x) {
  if (i < 0 || i >= length()) throw InvalidArgument("vector_vorn: Vector.set");
  mpz_set_si(a_->data() + i, x);
}

mpz_srcptr Vector::coeff(int i) const {
  if (i < 0 || i >= length()) throw InvalidArgument("vector_vorn: Vector.get");
  return a_->data() + i;
}

void Vector::set_coeff(int i, mpz_srcptr x) {
  if (i < 0 || i >= length()) throw InvalidArgument("vector_vorn: Vector.set");
  mpz_set(a_->data() + i, x);
}

int Vector::sign(int i) const { return mpz_sgn(coeff(i)); }

std::string Vector::to_string(int i) const {
  mpz_srcptr z = coeff(i);
  std::string s(mpz_sizeinbase(z, 10) + 2, '\0');
  mpz_get_str(s.data(), 10, z);
  s.resize(std::char_traits<char>::length(s.c_str()));
  return s;
}

int Vector::compare(const Vector& a, const Vector& b) {
  // Vectors of different lengths order by length alone.
  if (a.length() != b.length()) return a.length() - b.length();
  return vector_compare(a.data(), b.data(), a.length());
}

Vector Vector::add_expr(const Vector& e1, const Vector& e2) {
  if (e1.length() != e2.length()) throw InvalidArgument("vector_vorn: Vector.add_expr");
  Vector r = make(e1.length());
  vector_add_expr(r.data(), e1.data(), e2.data(), e1.length());
  return r;
}

Vector Vector::sub_expr(const Vector& e1, const Vector& e2) {
  if (e1.length() != e2.length()) throw InvalidArgument("vector_vorn: Vector.sub_expr");
  Vector r = make(e1.length());
  vector_sub_expr(r.data(), e1.data(), e2.data(), e1.length());
  return r;
}

// The result's denominator is made positive (negating every column keeps the
// value); a zero denominator, given or held, is no expression.
Vector Vector::scale_expr(long num, long den, const Vector& e) {
  if (den == 0 || e.length() == 0 || mpz_sgn(e.data()) == 0) throw InvalidArgument("vector_vorn: Vector.scale_expr");
  Scratch n, d;
  mpz_set_si(n, num);
  mpz_set_si(d, den);
  Vector r = make(e.length());
  vector_scale_expr(r.data(), n, d, e.data(), e.length());
  // Negating every column keeps the value of the expression.
  if (mpz_sgn(r.data()) < 0)
    for (int j = 0; j < r.length(); ++j) mpz_neg(r.data() + j, r.data() + j);
  return r;
}

Vector Vector::add_dims(int k, const Vector& v) {
  if (k < 0) throw InvalidArgument("vector_vorn: Vector.add_dims");
  // The k added trailing columns stay zero from initialisation.
  Vector r = make(v.length() + k);
  vector_copy(r.data(), v.data(), v.length());
  return r;
}

int Vector::scalar_product(const Vector& a, const Vector& b) {
  if (a.length() != b.length()) throw InvalidArgument("vector_vorn: Vector.scalar_product");
  Scratch r;
  vector_product(r, a.data(), b.data(), a.length());
  // The exact product is computed, then clamped to an int.
  return coeff_clamped(r);
}

int Vector::scalar_product_sign(const Vector& a, const Vector& b) {
  if (a.length() != b.length()) throw InvalidArgument("vector_vorn: Vector.scalar_product");
  return vector_product_sign(a.data(), b.data(), a.length());
}

void Vector::normalize() { vector_normalize(a_->data(), a_->size()); }

}  // namespace numeric::polyhedra
