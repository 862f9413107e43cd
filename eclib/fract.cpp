/*
 * Exact rational arithmetic on a 32-bit numerator and denominator. Each operation builds its exact
 * result from 64-bit products and passes it to make, which fixes the sign, divides out common
 * factors and only then checks that both parts fit in 32 bits. A part that does not fit throws a
 * user error that names the operation. Decimal text is read as a scaled integer with a
 * power-of-ten exponent and reduced the same way, so every value stays in the form the header's
 * invariant requires.
 */
#include "eclib/fract.h"

#include <cstdlib>
#include <limits>
#include <utility>

#include "eclib/error.h"

namespace {

// Fractions come from the constants of the program read: their overflows
// are the user's.
[[noreturn]] void overflow(const char* operation) { throw_user_error("%s : arithmetic overflow\n", operation); }

[[noreturn]] void parse_overflow(const char* text) {
  throw_user_error("Fract::operator=(char*) : arithmetic overflow while parsing '%s'\n", text);
}

bool fits(int64_t v) { return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max(); }

int64_t gcd64(int64_t a, int64_t b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  // A zero operand gives the other magnitude, and gcd64(0, 0) is 0; lcm relies on that 0 to return
  // 0.
  if (a == 0 || b == 0) return a + b;
  if (a < b) std::swap(a, b);
  // Euclid's loop: gcd64(12, 18) swaps to 18 and 12, then 18 % 12 = 6 and 12 % 6 = 0, giving 6.
  for (;;) {
    int64_t r = a % b;
    if (r == 0) return b;
    a = b;
    b = r;
  }
}

// The normalised n/d from exact 64-bit intermediates (both within 2^62).
Fract make(int64_t n, int64_t d, const char* operation) {
  if (d == 0) throw_user_error("Fract::Fract: division by zero\n");
  if (n == 0) return Fract();
  if (d < 0) {
    n = -n;
    d = -d;
  }
  // When d is 1 or |n| is 1 the fraction is already reduced, so gcd64 is skipped.
  if (d != 1 && n != 1 && n != -1) {
    int64_t g = gcd64(n, d);
    n /= g;
    d /= g;
  }
  // The check comes after reduction, so 2^31/2 is accepted as 2^30/1 even though its numerator
  // alone does not fit.
  if (!fits(n) || !fits(d)) overflow(operation);
  Fract f;
  f.num = static_cast<int32_t>(n);
  f.den = static_cast<int32_t>(d);
  return f;
}

}  // namespace

int32_t gcd(int32_t a, int32_t b) {
  // gcd(INT32_MIN, INT32_MIN) = 2^31 is the only result beyond 32 bits
  int64_t g = gcd64(a, b);
  if (!fits(g)) overflow("gcd");
  return static_cast<int32_t>(g);
}

int32_t lcm(int32_t a, int32_t b) {
  int64_t g = gcd64(a, b);
  if (g == 0) return 0;
  // Each factor is divided by g before the product, so the 64-bit product is exact. The sign
  // follows a·b.
  int64_t r = g * (a / g) * (b / g);  // |a/g·b/g| < 2^62 once divided by g >= 1
  if (!fits(r)) overflow("lcm");
  return static_cast<int32_t>(r);
}

Fract::Fract(int32_t n, int32_t d) { *this = make(n, d, "Fract::Fract"); }

Fract& Fract::operator=(const char* text) {
  // one more than the largest int32_t: the magnitude of the smallest one
  const int64_t limit = int64_t(1) << 31;
  const char* p = text;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  int64_t v = 0;
  int64_t e = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = 10 * v + (*p - '0');
    // The limit is 2^31 and not 2^31 − 1 so that "-2147483648" can be read; the final fits check
    // rejects +2^31.
    if (v > limit) parse_overflow(text);
  }
  if (*p == '.') {
    ++p;
    const char* digits = p;
    const char* end = p;
    // Only the digits up to the last non-zero one count, so "1.50" gives v = 15 and e = −1 rather
    // than 150 and −2, and trailing zeros never overflow.
    for (; *p >= '0' && *p <= '9'; ++p)
      if (*p != '0') end = p + 1;
    for (const char* q = digits; q < end; ++q) {
      v = 10 * v + (*q - '0');
      if (v > limit) parse_overflow(text);
      --e;
    }
  }
  if (*p == 'e' || *p == 'E') {
    ++p;
    bool eneg = false;
    if (*p == '-' || *p == '+') {
      eneg = *p == '-';
      ++p;
    }
    int64_t x = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      x = 10 * x + (*p - '0');
      // any exponent this large overflows unless v is 0
      if (x > 100000) x = 100000;
    }
    e += eneg ? -x : x;
  }
  int64_t n = v;
  int64_t d = 1;
  if (v != 0) {
    // v <= 2^31: beyond these exponents no reduced value fits in 32 bits
    if (e > 9 || e < -18) parse_overflow(text);
    int64_t power = 1;
    // With e bounded to −18..9, power is at most 10^18, which fits in int64; v·power with e ≤ 9
    // stays below 2^62.
    for (int64_t i = 0; i < (e >= 0 ? e : -e); ++i) power *= 10;
    if (e >= 0) {
      n = v * power;
    } else {
      d = power;
      // Example "15e-1": v = 15, e = −1, power = 10, g = 5, giving 3/2.
      int64_t g = gcd64(n, d);
      n /= g;
      d /= g;
    }
  }
  if (negative) n = -n;
  if (!fits(n) || !fits(d)) parse_overflow(text);
  // The exact value must equal, as a double, what atof reads from the same text; a mismatch is
  // reported with the same parse message.
  if (static_cast<double>(n) / static_cast<double>(d) != std::atof(text)) parse_overflow(text);
  *this = make(n, d, "Fract::operator=(char*)");
  return *this;
}

bool Fract::operator<(const Fract& o) const {
  // Denominators are positive, so cross-multiplying keeps the order. Each 64-bit product is below
  // 2^62 and exact.
  return static_cast<int64_t>(num) * o.den < static_cast<int64_t>(o.num) * den;
}
bool Fract::operator<=(const Fract& o) const { return !(o < *this); }
bool Fract::operator>(const Fract& o) const { return o < *this; }
bool Fract::operator>=(const Fract& o) const { return !(*this < o); }
// With den > 0, comparing with k reduces to num < k·den; for 7/2 < 4, 7 < 8 is true.
bool Fract::operator<(int32_t k) const { return num < static_cast<int64_t>(k) * den; }

// Negating through make in 64 bits turns −2^31/1 into an overflow report and not a silent wrap.
Fract Fract::operator-() const { return make(-static_cast<int64_t>(num), den, "Fract::operator-"); }

Fract Fract::abs() const { return make(num < 0 ? -static_cast<int64_t>(num) : num, den, "Fract::abs"); }

Fract Fract::operator+(const Fract& o) const {
  // a/b + c/d = (ad + cb)/bd before reduction; 1/2 + 1/3 gives 5/6, and 1/6 + 1/3 gives 9/18,
  // which reduces to 1/2.
  return make(static_cast<int64_t>(num) * o.den + static_cast<int64_t>(o.num) * den, static_cast<int64_t>(den) * o.den,
              "Fract::operator+");
}

Fract Fract::operator*(const Fract& o) const {
  return make(static_cast<int64_t>(num) * o.num, static_cast<int64_t>(den) * o.den, "Fract::operator*");
}

Fract Fract::operator/(const Fract& o) const {
  // Dividing by 0/1 gives a zero denominator, which make reports as division by zero. A negative
  // divisor's sign moves to the numerator in make.
  return make(static_cast<int64_t>(num) * o.den, static_cast<int64_t>(den) * o.num, "Fract::operator/");
}

void Fract::print(FILE* f) const {
  std::fprintf(f, "%ld", static_cast<long>(num));
  if (den != 1) std::fprintf(f, "/%ld", static_cast<long>(den));
}
