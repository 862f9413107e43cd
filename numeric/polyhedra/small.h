#pragma once
// Machine-integer fast paths over coefficients that fit one limb.
#include <gmp.h>

#include <cstdint>
#include <vector>

namespace numeric::polyhedra {

// Reads z when |z| < 2^63.
inline bool small_get(mpz_srcptr z, std::int64_t& v) {
  int s = mpz_sgn(z);
  if (s == 0) {
    v = 0;
    return true;
  }
  if (mpz_size(z) != 1) return false;
  mp_limb_t l = mpz_getlimbn(z, 0);
  if (l >> 63) return false;
  v = s > 0 ? static_cast<std::int64_t>(l) : -static_cast<std::int64_t>(l);
  return true;
}

// Sign of a - b; values of at most one limb are compared without a call.
inline int small_cmp(mpz_srcptr a, mpz_srcptr b) {
  const int sa = mpz_sgn(a), sb = mpz_sgn(b);
  if (mpz_size(a) <= 1 && mpz_size(b) <= 1) {
    if (sa != sb) return sa < sb ? -1 : 1;
    if (sa == 0) return 0;
    const mp_limb_t la = mpz_getlimbn(a, 0), lb = mpz_getlimbn(b, 0);
    if (la == lb) return 0;
    return (la < lb) == (sa > 0) ? -1 : 1;
  }
  return mpz_cmp(a, b);
}

inline void set_i128(mpz_ptr r, __int128 v) {
  if (v >= INT64_MIN && v <= INT64_MAX) {
    mpz_set_si(r, static_cast<long>(v));
    return;
  }
  bool neg = v < 0;
  unsigned __int128 u = neg ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  mpz_set_ui(r, static_cast<unsigned long>(u >> 64));
  mpz_mul_2exp(r, r, 64);
  mpz_add_ui(r, r, static_cast<unsigned long>(u));
  if (neg) mpz_neg(r, r);
}

// Sum of q1[j]*q2[j] over columns 1 .. n-1 in 128 bits; false when a coefficient
// does not fit 63 bits or the sum overflows.
inline bool product_small(const __mpz_struct* q1, const __mpz_struct* q2, int n, __int128& acc) {
  acc = 0;
  for (int j = 1; j < n; ++j) {
    std::int64_t a, b;
    if (!small_get(q1 + j, a) || !small_get(q2 + j, b)) return false;
    if (a == 0 || b == 0) continue;
    if (__builtin_add_overflow(acc, static_cast<__int128>(a) * b, &acc)) return false;
  }
  return true;
}

// Columns 1 .. n-1 of c as machine integers, when each fits 63 bits.
inline bool small_columns(const __mpz_struct* c, int n, std::vector<std::int64_t>& out) {
  if (static_cast<int>(out.size()) < n) out.resize(n);
  for (int j = 1; j < n; ++j)
    if (!small_get(c + j, out[j])) return false;
  return true;
}

// product_small against a row read by small_columns: only q's coefficients are read,
// and the row's zero columns are skipped (constraints are sparse, rays often not).
inline bool product_with_small(const __mpz_struct* q, const std::int64_t* c, int n, __int128& acc) {
  acc = 0;
  for (int j = 1; j < n; ++j) {
    if (c[j] == 0) continue;
    std::int64_t a;
    if (!small_get(q + j, a)) return false;
    if (__builtin_add_overflow(acc, static_cast<__int128>(a) * c[j], &acc)) return false;
  }
  return true;
}

}  // namespace numeric::polyhedra
