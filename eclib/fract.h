// Exact fractions of two 32-bit integers, always kept normalised.
#pragma once

#include <cstdint>
#include <cstdio>

// Greatest common divisor of |a| and |b|; both must be non-zero.
int32_t gcd(int32_t a, int32_t b);
// Least common multiple; the sign follows a and b. A result beyond 32 bits
// ends the process with an overflow message.
int32_t lcm(int32_t a, int32_t b);

// Invariant: den > 0, gcd(num, den) = 1, zero is 0/1; so equality is field
// equality. Every operation whose exact result does not fit in 32 bits ends
// the process with exit code 1 and a message naming the operation.
class Fract {
 public:
  int32_t num;
  int32_t den;

  Fract() : num(0), den(1) {}
  Fract(int32_t n) : num(n), den(1) {}  // NOLINT: implicit on purpose, n/1
  Fract(int32_t n, int32_t d);          // normalised n/d; d = 0 ends the process
  Fract(const Fract&) = default;
  Fract& operator=(const Fract&) = default;
  Fract& operator=(int32_t n) {
    num = n;
    den = 1;
    return *this;
  }
  // The exact value of a decimal text such as "-1.50", "15e-1" or "2E3".
  Fract& operator=(const char* text);

  bool operator==(const Fract& o) const { return num == o.num && den == o.den; }
  bool operator!=(const Fract& o) const { return !(*this == o); }
  bool operator==(int32_t k) const { return num == k && den == 1; }
  bool operator!=(int32_t k) const { return !(*this == k); }
  bool operator<(const Fract& o) const;
  bool operator<=(const Fract& o) const;
  bool operator>(const Fract& o) const;
  bool operator>=(const Fract& o) const;
  bool operator<(int32_t k) const;

  Fract operator-() const;
  Fract abs() const;
  Fract operator+(const Fract& o) const;
  Fract operator*(const Fract& o) const;
  Fract operator/(const Fract& o) const;  // by 0/1 ends the process

  // "%ld" of the numerator, then "/%ld" of the denominator unless it is 1.
  void print(FILE* f) const;
  void get(int32_t& n, int32_t& d) const {
    n = num;
    d = den;
  }
};

inline Fract abs(const Fract& f) { return f.abs(); }
