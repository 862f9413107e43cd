/*
 * Tests of Fract and of the gcd and lcm it builds on, all using 32-bit integers. The tests expect
 * every Fract to hold a reduced numerator with a positive denominator, zero as 0/1, and exact
 * results even when intermediate products pass 32 bits. Each failure case runs inside AS_PROGRAM
 * and must exit with code 1, printing one line that names the failing operation. The helpers reach
 * printing through print and parsing through assignment from a C string.
 */
#include "eclib/fract.h"
#include "tests/as_program.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

using testing::ExitedWithCode;

namespace {

// Captures what print writes: the memstream must be closed before buf and len hold the full text,
// and buf is then freed here.
std::string text(const Fract& f) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* m = open_memstream(&buf, &len);
  f.print(m);
  std::fclose(m);
  std::string s(buf, len);
  std::free(buf);
  return s;
}

// Assigning a C string is the parsing path, so each parse case goes through operator=(char*).
Fract parse(const char* t) {
  Fract f;
  f = t;
  return f;
}

}  // namespace

// The gcd is expected positive whatever the signs, while the lcm carries the sign of the product:
// -12 and 18 give -36, while -4 and -6 give 12.
TEST(GcdLcm, Table) {
  struct {
    int32_t a, b, gcd;
  } gcds[] = {
      {12, 18, 6}, {18, 12, 6}, {-12, 18, 6}, {-4, -6, 2}, {7, 13, 1}, {5, 5, 5}, {1, INT32_MAX, 1}, {INT32_MIN, 6, 2},
  };
  for (auto& c : gcds) EXPECT_EQ(gcd(c.a, c.b), c.gcd) << c.a << " " << c.b;
  struct {
    int32_t a, b, lcm;
  } lcms[] = {
      {12, 18, 36}, {-12, 18, -36}, {-4, -6, 12}, {7, 13, 91}, {1, INT32_MAX, INT32_MAX}, {65536, 32768, 65536},
  };
  for (auto& c : lcms) EXPECT_EQ(lcm(c.a, c.b), c.lcm) << c.a << " " << c.b;
}

// 65536 and 65537 share no factor, so the lcm is their product, about 2^32, which does not fit in
// 32 bits.
TEST(GcdLcmDeathTest, LcmBeyond32Bits) {
  EXPECT_EXIT(AS_PROGRAM(lcm(65536, 65537)), ExitedWithCode(1), "^lcm : arithmetic overflow\n$");
}

// Example: 6/-4 divides by gcd 2 to 3/-2, then moves the sign up to give -3/2.
TEST(Fract, NormalisingConstructor) {
  struct {
    int32_t n, d, num, den;
  } cases[] = {
      {6, -4, -3, 2},
      {0, -5, 0, 1},
      {0, 7, 0, 1},
      {4, 2, 2, 1},
      {-1, 3, -1, 3},
      {1, -3, -1, 3},
      {-9, -6, 3, 2},
      {10, 1, 10, 1},
      {INT32_MIN, 1, INT32_MIN, 1},
      {INT32_MAX, INT32_MAX, 1, 1},
      {INT32_MIN, 2, INT32_MIN / 2, 1},
  };
  for (auto& c : cases) {
    Fract f(c.n, c.d);
    EXPECT_EQ(f.num, c.num) << c.n << "/" << c.d;
    EXPECT_EQ(f.den, c.den) << c.n << "/" << c.d;
  }
  EXPECT_EQ(Fract(), Fract(0, 1));
  EXPECT_EQ(Fract(5), Fract(10, 2));
  Fract f(1, 2);
  f = 7;
  EXPECT_EQ(f, 7);
  int32_t n, d;
  // get hands back the reduced parts, -5 and 2 rather than -10 and 4.
  Fract(-10, 4).get(n, d);
  EXPECT_EQ(n, -5);
  EXPECT_EQ(d, 2);
}

TEST(Fract, Arithmetic) {
  EXPECT_EQ(Fract(1, 2) + Fract(1, 3), Fract(5, 6));
  EXPECT_EQ(Fract(2, 3) * Fract(3, 2), 1);
  EXPECT_EQ(Fract(1, 2) / Fract(1, 4), 2);
  EXPECT_EQ(Fract(-1, 2) + Fract(1, 2), Fract(0, 1));
  EXPECT_EQ(Fract(3, 4) / Fract(-3, 8), -2);
  EXPECT_EQ(-Fract(2, 3), Fract(-2, 3));
  EXPECT_EQ(Fract(-2, 3).abs(), Fract(2, 3));
  EXPECT_EQ(abs(Fract(2, 3)), Fract(2, 3));
  // intermediates beyond 32 bits whose reduced result fits
  EXPECT_EQ(Fract(65536, 3) * Fract(3, 65536), 1);
  // The raw cross products reach 2^32, but the sum 2/65536 reduces to 1/32768.
  EXPECT_EQ(Fract(1, 65536) + Fract(1, 65536), Fract(1, 32768));
  // INT32_MAX + INT32_MIN is -1, so the sum must not fail even though its operands sit at both
  // ends of the range.
  EXPECT_EQ(Fract(INT32_MAX) + Fract(INT32_MIN), -1);
  EXPECT_EQ(Fract(INT32_MAX, 2) * Fract(2), INT32_MAX);
}

TEST(Fract, Comparisons) {
  EXPECT_TRUE(Fract(1, 3) < Fract(1, 2));
  EXPECT_FALSE(Fract(1, 2) < Fract(1, 3));
  EXPECT_TRUE(Fract(-1, 2) < 0);
  EXPECT_FALSE(Fract(0) < 0);
  EXPECT_TRUE(Fract(7, 2) < 4);
  EXPECT_FALSE(Fract(9, 2) < 4);
  EXPECT_TRUE(Fract(1, 2) <= Fract(2, 4));
  EXPECT_TRUE(Fract(1, 2) >= Fract(2, 4));
  EXPECT_TRUE(Fract(2, 3) > Fract(3, 5));
  EXPECT_FALSE(Fract(2, 3) > Fract(2, 3));
  EXPECT_TRUE(Fract(2, 3) != Fract(3, 2));
  EXPECT_TRUE(Fract(4, 2) == 2);
  EXPECT_TRUE(Fract(4, 3) != 1);
  // cross products beyond 32 bits compare exactly
  EXPECT_TRUE(Fract(INT32_MAX - 1, INT32_MAX) < Fract(INT32_MAX, INT32_MAX - 1));
  EXPECT_TRUE(Fract(INT32_MIN) < Fract(INT32_MAX));
  EXPECT_TRUE(Fract(1, INT32_MAX) < 1);
}

TEST(Fract, Print) {
  EXPECT_EQ(text(Fract(-2, 3)), "-2/3");
  EXPECT_EQ(text(Fract(4, 1)), "4");
  EXPECT_EQ(text(Fract(0, 9)), "0");
  // Whole values print with no "/1", and INT32_MIN prints correctly even though it has no positive
  // counterpart.
  EXPECT_EQ(text(Fract(INT32_MIN)), "-2147483648");
}

// Each text is read exactly into a reduced fraction. "2e" reads as 2, and "0e99999999999" stays 0
// despite its huge exponent. "20e-10" is 20/10^10, which reduces to 1/500000000.
TEST(Fract, ParseDecimalText) {
  struct {
    const char* text;
    int32_t num, den;
  } cases[] = {
      {"1.50", 3, 2},
      {"1.5e0", 3, 2},
      {"15e-1", 3, 2},
      {"0.1", 1, 10},
      {"2e3", 2000, 1},
      {"1.", 1, 1},
      {"-2.25", -9, 4},
      {"0", 0, 1},
      {"-0.0", 0, 1},
      {"007", 7, 1},
      {"1.5E+2", 150, 1},
      {"2e", 2, 1},
      {".5", 1, 2},
      {"0.000", 0, 1},
      {"0e99999999999", 0, 1},
      {"2147483647", INT32_MAX, 1},
      {"-2147483648", INT32_MIN, 1},
      {"-2147483647", -INT32_MAX, 1},
      {"0.000000001", 1, 1000000000},
      {"20e-10", 1, 500000000},
      {"1000000000e-9", 1, 1},
      {"3.14159", 314159, 100000},
  };
  for (auto& c : cases) {
    Fract f = parse(c.text);
    EXPECT_EQ(f.num, c.num) << c.text;
    EXPECT_EQ(f.den, c.den) << c.text;
  }
}

TEST(FractDeathTest, DivisionByZero) {
  EXPECT_EXIT(AS_PROGRAM(Fract(1, 0)), ExitedWithCode(1), "^Fract::Fract: division by zero\n$");
  EXPECT_EXIT(AS_PROGRAM(Fract(1, 2) / Fract(0, 1)), ExitedWithCode(1), "^Fract::Fract: division by zero\n$");
}

// Each text fails with the overflow message, including "+1.5". Its regex escapes the plus and the
// dot, which would otherwise be regex operators.
TEST(FractDeathTest, ParseOverflow) {
  const char* texts[] = {"12345678901",  "2147483648",    "1e10",
                         "0.0000000001", "4294967296e-1", "1e-99999999999999999999",
                         "+1.5",         "-2147483649"};
  for (const char* t : texts) {
    std::string expected = "^Fract::operator=\\(char\\*\\) : arithmetic overflow while parsing '" +
                           std::string(t[0] == '+' ? "\\+1\\.5" : t) + "'\n$";
    EXPECT_EXIT(AS_PROGRAM(parse(t)), ExitedWithCode(1), expected) << t;
  }
}

// 65536*65536 is 2^32, and (1/65536)/65536 needs the denominator 2^32. Negating or taking abs of
// INT32_MIN has no 32-bit result.
TEST(FractDeathTest, OperationOverflow) {
  EXPECT_EXIT(AS_PROGRAM(Fract(65536) * Fract(65536)), ExitedWithCode(1),
              "^Fract::operator\\* : arithmetic overflow\n$");
  EXPECT_EXIT(AS_PROGRAM(Fract(INT32_MAX) + Fract(1)), ExitedWithCode(1),
              "^Fract::operator\\+ : arithmetic overflow\n$");
  EXPECT_EXIT(AS_PROGRAM(Fract(1, 65536) / Fract(65536)), ExitedWithCode(1),
              "^Fract::operator/ : arithmetic overflow\n$");
  EXPECT_EXIT(AS_PROGRAM(-Fract(INT32_MIN)), ExitedWithCode(1), "^Fract::operator- : arithmetic overflow\n$");
  EXPECT_EXIT(AS_PROGRAM(Fract(INT32_MIN).abs()), ExitedWithCode(1), "^Fract::abs : arithmetic overflow\n$");
  // Normalising INT32_MIN/-1 moves the sign to the numerator, which needs -INT32_MIN, and so
  // overflows.
  EXPECT_EXIT(AS_PROGRAM(Fract(INT32_MIN, -1)), ExitedWithCode(1), "^Fract::Fract : arithmetic overflow\n$");
}
