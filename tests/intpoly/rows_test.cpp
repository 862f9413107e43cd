// Integer helpers, row normalisation and combination, and the vectors and matrices.
#include <climits>

#include "tests/intpoly/util.h"

using namespace intpoly;
using polytest::error_of;
using polytest::printed;

namespace {

// The gcd is non-negative whatever the signs, and gcd(0, 0) is 0. INT_MIN is accepted whenever the
// gcd fits in an int: gcd(INT_MIN, 6) = 2, and gcd(INT_MIN, 2^30) = 2^30.
TEST(IntGcd, Table) {
  struct Case {
    int a, b, gcd;
  };
  const Case cases[] = {
      {0, 0, 0},
      {-4, 6, 2},
      {6, -4, 2},
      {7, 0, 7},
      {0, -7, 7},
      {-12, -18, 6},
      {INT_MIN, 6, 2},
      {INT_MIN, INT_MAX, 1},
      {INT_MIN, 1 << 30, 1 << 30},
      {INT_MAX, INT_MAX, INT_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(int_gcd(c.a, c.b), c.gcd) << c.a << " " << c.b;
}

// In each pair the gcd is 2^31, which is above INT_MAX. int_gcd must therefore throw the package's
// overflow Error with exit code 2.
TEST(IntGcd, UnrepresentableResultIsTheOverflowError) {
  for (auto [a, b] : {std::pair{INT_MIN, 0}, std::pair{0, INT_MIN}, std::pair{INT_MIN, INT_MIN}}) {
    Error e = error_of([&] { int_gcd(a, b); });
    EXPECT_EQ(e.text(), "Error: integer overflow in polyhedra computation\n");
    EXPECT_EQ(e.exit_code(), 2);
  }
}

// Unlike int_gcd, vector_gcd returns 1 for an all-zero or empty vector. Zero entries do not change
// the gcd: {6, -9, 0} gives 3.
TEST(VectorGcd, Table) {
  struct Case {
    std::vector<int> v;
    int gcd;
  };
  const Case cases[] = {
      {{0, 0, 0}, 1}, {{6, -9, 0}, 3}, {{0, 0, -5}, 5}, {{INT_MIN, 6}, 2}, {{4, 6, 9}, 1}, {{}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(vector_gcd(c.v.data(), static_cast<int>(c.v.size())), c.gcd);
}

// With no non-zero entry the result is value 1 and index -1. Otherwise the first entry of smallest
// absolute value wins, so -3 at index 1 beats the later 3. The value must hold |INT_MIN| = 2^31,
// which an int cannot.
TEST(VectorMinAbs, Table) {
  IntVector zeros{0, 0};
  EXPECT_EQ(vector_min_abs(zeros).value, 1);
  EXPECT_EQ(vector_min_abs(zeros).index, -1);
  IntVector v{0, -3, 5, 3};
  EXPECT_EQ(vector_min_abs(v).value, 3);
  EXPECT_EQ(vector_min_abs(v).index, 1);
  IntVector m{INT_MIN, 0};
  EXPECT_EQ(vector_min_abs(m).value, 2147483648LL);
}

// b entries decide the gcd and the first a entries are divided by it. For {4, 6, 10, 7} with a = 3
// and b = 2, gcd(4, 6) = 2 turns 4, 6, 10 into 2, 3, 5 and leaves 7 untouched. A gcd of 1 or an
// all-zero row leaves the row unchanged, and signs are kept.
TEST(RowNormalise, Table) {
  struct Case {
    std::vector<int> row;
    int a, b;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{1, 4, 6}, 3, 3, {1, 4, 6}},
      {{0, 4, 6}, 3, 3, {0, 2, 3}},
      // Only the first b entries decide the gcd; a entries are divided.
      {{4, 6, 10, 7}, 3, 2, {2, 3, 5, 7}},
      {{0, 0, 0}, 3, 3, {0, 0, 0}},
      {{0, -8, 12}, 3, 3, {0, -2, 3}},
  };
  // Each case is copied because row_normalise rewrites the row in place and cases is const.
  for (Case c : cases) {
    row_normalise(c.row.data(), c.a, c.b);
    EXPECT_EQ(c.row, c.expected);
  }
}

// The expected rows match r2[k] * r1 - r1[k] * r2 reduced by the gcd of the first b entries. In
// the first case, 4 * (1, 2, 3) - 2 * (1, 4, 1) = (2, 0, 10), which reduces to (1, 0, 5). The
// products in the middle cases exceed 32 bits before the reduction.
TEST(RowCombine, Table) {
  struct Case {
    std::vector<int> r1, r2;
    int k, a, b;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{1, 2, 3}, {1, 4, 1}, 1, 3, 3, {1, 0, 5}},
      // Products beyond 32 bits whose reduced result fits.
      {{3, 1 << 30, 0}, {5, 0, 1 << 30}, 0, 3, 3, {0, 5, -3}},
      {{INT_MAX, INT_MAX, 1}, {INT_MAX, INT_MAX, 3}, 0, 3, 3, {0, 0, -1}},
      // The gcd of the first b entries divides all a entries.
      {{2, 4, 6, 8}, {1, 0, 0, 1}, 0, 4, 3, {0, 2, 3, 3}},
  };
  for (const Case& c : cases) {
    // out holds the a entries that row_combine writes.
    std::vector<int> out(c.a);
    row_combine(c.r1.data(), c.r2.data(), out.data(), c.k, c.a, c.b);
    EXPECT_EQ(out, c.expected);
    // The output may be the first input.
    std::vector<int> in_place = c.r1;
    row_combine(in_place.data(), c.r2.data(), in_place.data(), c.k, c.a, c.b);
    EXPECT_EQ(in_place, c.expected);
  }
}

// Here 5 * (3, INT_MAX, 0) - 3 * (5, 0, 1) = (0, 5 * INT_MAX, -3). Since -3 shares no factor with
// 5 * INT_MAX, the entry stays above INT_MAX and must be reported as overflow.
TEST(RowCombine, ResultBeyond32BitsIsTheOverflowError) {
  std::vector<int> r1{3, INT_MAX, 0}, r2{5, 0, 1}, out(3);
  Error e = error_of([&] { row_combine(r1.data(), r2.data(), out.data(), 0, 3, 3); });
  EXPECT_EQ(e.text(), "Error: integer overflow in polyhedra computation\n");
  EXPECT_EQ(e.exit_code(), 2);
  // Both products at the 64-bit edge: (-2^31) (-2^31) - (2^31 - 1)(-2^31).
  std::vector<int> s1{INT_MIN, INT_MIN, 1}, s2{INT_MAX, INT_MIN, 0};
  EXPECT_EQ(error_of([&] { row_combine(s1.data(), s2.data(), out.data(), 0, 3, 3); }).exit_code(), 2);
}

TEST(Satisfies, ExactForLargeProducts) {
  // 2^31 - 1 times itself, twice, against -(2^62): the 64-bit sum would wrap.
  const int c[] = {1, INT_MAX, INT_MAX, INT_MIN};
  const int g[] = {1, INT_MAX, INT_MAX, INT_MAX};
  EXPECT_TRUE(satisfies(c, g, 4));
  // Only the leading entry of the second argument changes, from 1 to 0. That turns the same
  // positive product into a failure.
  const int line[] = {0, INT_MAX, INT_MAX, INT_MAX};
  EXPECT_FALSE(satisfies(c, line, 4));
  // An equality row (leading 0) holds when the products sum to exactly zero: 1 * 5 - 1 * 5 + 0 * 1
  // = 0.
  const int eq[] = {0, 1, -1, 0};
  const int on[] = {1, 5, 5, 1};
  EXPECT_TRUE(satisfies(eq, on, 4));
}

// print writes the size on its own line, then each entry right-aligned in four columns followed by
// a space. Assignment gives w its own storage, so writing w[0] leaves v alone. read takes a count
// and then that many entries, replacing the contents.
TEST(IntVector, PrintReadAndOwnership) {
  IntVector v{3, -12, 0};
  EXPECT_EQ(printed([&](std::FILE* f) { v.print(f); }), "3 \n   3  -12    0 \n");
  IntVector w = v;
  w[0] = 9;
  EXPECT_EQ(v[0], 3);
  std::FILE* in = std::tmpfile();
  std::fputs("2 7 -8", in);
  std::rewind(in);
  w.read(in);
  std::fclose(in);
  ASSERT_EQ(w.size(), 2);
  EXPECT_EQ(w[0], 7);
  EXPECT_EQ(w[1], -8);
  w.free();
  EXPECT_EQ(w.size(), 0);
}

// print_rows(1, f) prints only the first row but keeps the full "2 3" header.
TEST(IntMatrix, PrintReadCopyAndRowExchange) {
  int r0[] = {1, 2, 3}, r1[] = {4, 5, 6};
  const int* rows[] = {r0, r1};
  IntMatrix m(2, 3, rows);
  EXPECT_EQ(printed([&](std::FILE* f) { m.print(f); }), "2 3\n   1    2    3 \n   4    5    6 \n");
  EXPECT_EQ(printed([&](std::FILE* f) { m.print_rows(1, f); }), "2 3\n   1    2    3 \n");
  r0[0] = 100;  // the matrix holds its own copy
  EXPECT_EQ(m[0][0], 1);

  // After swap_rows(0, 1) the first row of m is 4 5 6. copy() is deep, so changing c[0][0] leaves
  // m[0][0] at 4.
  m.swap_rows(0, 1);
  IntMatrix c = m.copy();
  c[0][0] = -1;
  EXPECT_EQ(m[0][0], 4);
  EXPECT_EQ(printed([&](std::FILE* f) { c.print(f); }), "2 3\n  -1    5    6 \n   1    2    3 \n");

  std::FILE* in = std::tmpfile();
  std::fputs("1 2\n-3 4\n", in);
  std::rewind(in);
  // The header "1 2" describes one row of two entries, which replaces the two rows of three that c
  // held.
  c.read(in);
  std::fclose(in);
  EXPECT_EQ(c.rows(), 1);
  EXPECT_EQ(c[0][1], 4);
  // free resets both the row count and the column count to 0.
  c.free();
  EXPECT_EQ(c.rows(), 0);
  EXPECT_EQ(c.columns(), 0);
}

// A token that is not an integer throws Error with exit code 2 instead of being skipped.
TEST(IntMatrix, ReadingABadNumberIsAnError) {
  std::FILE* in = std::tmpfile();
  std::fputs("2 2\n1 x\n", in);
  std::rewind(in);
  IntMatrix m;
  Error e = error_of([&] { m.read(in); });
  std::fclose(in);
  EXPECT_EQ(e.exit_code(), 2);
  EXPECT_EQ(e.text(), "Error: bad integer in polyhedra input\n");
}

// The expected rows are two equalities on column 1, setting it to 0 and to 1, which no point can
// meet. They are followed by the kind-1 row with constant 1.
TEST(IntMatrix, EmptySystem) {
  IntMatrix e = IntMatrix::empty_system(5);
  EXPECT_EQ(printed([&](std::FILE* f) { e.print(f); }),
            "3 5\n   0    1    0    0    0 \n   0    1    0    0   -1 \n   1    0    0    0    1 \n");
}

}  // namespace
