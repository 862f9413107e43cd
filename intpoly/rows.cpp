// Greatest common divisors and the normalisation and combination of rows.
// Intermediates are 64-bit and checked; stored values are checked to fit 32 bits.
#include <cstdlib>

#include "intpoly/core.h"

namespace intpoly {

namespace {

std::int64_t abs64(std::int64_t v) {
  if (v == INT64_MIN) overflow();
  return v < 0 ? -v : v;
}

}  // namespace

std::int64_t gcd64(std::int64_t a, std::int64_t b) {
  a = abs64(a);
  b = abs64(b);
  while (b != 0) {
    std::int64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

int int_gcd(int a, int b) { return to_int(gcd64(a, b)); }

MinAbs vector_min_abs(const int* p, int n) {
  MinAbs m{1, -1};
  for (int i = 0; i < n; ++i) {
    std::int64_t v = std::llabs(static_cast<std::int64_t>(p[i]));
    if (v != 0 && (m.index < 0 || v < m.value)) m = {v, i};
  }
  return m;
}

MinAbs vector_min_abs(const IntVector& v) { return vector_min_abs(v.data(), v.size()); }

namespace {

// The gcd of |value(0 .. n-1)| by repeated remainders modulo the smallest
// non-zero entry; 1 when all are 0.
template <class Value>
std::int64_t gcd_of(int n, Value value) {
  std::int64_t g = 0;
  for (int i = 0; i < n && g != 1; ++i)
    if (std::int64_t v = value(i); v != 0) g = g == 0 ? abs64(v) : gcd64(g, v);
  return g == 0 ? 1 : g;
}

}  // namespace

int vector_gcd(const int* p, int n) {
  return to_int(gcd_of(n, [p](int i) { return static_cast<std::int64_t>(p[i]); }));
}

void row_normalise(int* p, int a, int b) {
  std::int64_t g = gcd_of(b, [p](int i) { return static_cast<std::int64_t>(p[i]); });
  if (g >= 2)
    for (int i = 0; i < a; ++i) p[i] = static_cast<int>(p[i] / g);
}

void row_combine(const int* r1, const int* r2, int* out, int k, int a, int b) {
  std::int64_t g = gcd64(r1[k], r2[k]);
  if (g == 0) g = 1;
  std::int64_t f1 = r1[k] / g, f2 = r2[k] / g;
  // Entry i reads only r1[i] and r2[i], so out may be r1 or r2.
  auto value = [&](int i) {
    std::int64_t x, y, d;
    if (__builtin_mul_overflow(f2, static_cast<std::int64_t>(r1[i]), &x) ||
        __builtin_mul_overflow(f1, static_cast<std::int64_t>(r2[i]), &y) || __builtin_sub_overflow(x, y, &d))
      overflow();
    return d;
  };
  std::int64_t h = gcd_of(b, value);
  for (int i = 0; i < a; ++i) {
    std::int64_t d = value(i);
    out[i] = to_int(h >= 2 ? d / h : d);
  }
}

__int128 dot(const int* a, const int* b, int from, int to) {
  __int128 s = 0;
  for (int i = from; i < to; ++i) s += static_cast<__int128>(static_cast<std::int64_t>(a[i]) * b[i]);
  return s;
}

bool satisfies(const int* c, const int* g, int columns) {
  __int128 s = dot(c, g, 1, columns);
  if (c[0] == 0 || g[0] == 0) return s == 0;
  return s >= 0;
}

}  // namespace intpoly
