/*
 * Checks the polyhedra Vector operations against exact GMP arithmetic, with the fixture
 * initialising the library in non-strict mode before each test. Coefficients are mpz values, and
 * column 0 is set apart: normalisation, scalar products and combination leave it out, and
 * expressions hold their denominator there. The int views from get and scalar_product are clamped
 * to a 31-bit range, while to_string, coeff and the sign functions stay exact. Bad arguments must
 * raise InvalidArgument with an exact text. Randomised loops compare vector_combine and
 * vector_product with plain mpz computations on coefficients near machine-word sizes.
 */
#include "helpers.h"

#include "numeric/base/failure.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace polytest;

class PolyVector : public ::testing::Test {
 protected:
  // SetUp runs before each test, so a test that switches to strict mode leaves the next one in
  // non-strict mode.
  void SetUp() override { init(false); }
};

// 2^40 reads back as 1073741823 and -2^40 as -1073741824, the same as values already at those
// bounds, yet to_string and coeff still give the exact coefficient.
TEST_F(PolyVector, GetClampsToThirtyOneBitsButKeepsTheExactValue) {
  Vector v = Vector::make(4);
  mpz_t big;
  mpz_init(big);
  mpz_ui_pow_ui(big, 2, 40);
  v.set_coeff(0, big);
  mpz_neg(big, big);
  v.set_coeff(1, big);
  v.set(2, 1073741823);
  v.set(3, -1073741824);
  EXPECT_EQ(v.get(0), 1073741823);
  EXPECT_EQ(v.get(1), -1073741824);
  EXPECT_EQ(v.get(2), 1073741823);
  EXPECT_EQ(v.get(3), -1073741824);
  EXPECT_EQ(v.to_string(0), "1099511627776");
  EXPECT_EQ(mpz_cmp(v.coeff(1), big), 0);
  EXPECT_EQ(v.sign(1), -1);
  mpz_clear(big);
}

TEST_F(PolyVector, BadArgumentsAreInvalidArguments) {
  Vector v = vec({1, 2, 3});
  Vector w = vec({1, 2});
  struct Case {
    const char* text;
    std::function<void()> op;
  };
  const Case cases[] = {
      {"vector_vorn: Vector.make", [] { Vector::make(-1); }},
      {"vector_vorn: Vector.get", [&] { v.get(3); }},
      {"vector_vorn: Vector.get", [&] { v.get(-1); }},
      {"vector_vorn: Vector.set", [&] { v.set(3, 0); }},
      {"vector_vorn: Vector.set", [&] { v.set(-1, 0); }},
      {"vector_vorn: Vector.add_expr", [&] { Vector::add_expr(v, w); }},
      {"vector_vorn: Vector.sub_expr", [&] { Vector::sub_expr(v, w); }},
      {"vector_vorn: Vector.add_dims", [&] { Vector::add_dims(-1, v); }},
      {"vector_vorn: Vector.scalar_product", [&] { Vector::scalar_product(v, w); }},
      {"vector_vorn: Vector.scale_expr", [&] { Vector::scale_expr(1, 0, v); }},
      {"vector_vorn: Vector.scale_expr",
       [&] {
         // Column 0 is an expression's denominator, so this vector has a zero denominator.
         Vector::scale_expr(1, 2, vec({0, 1, 1}));
       }},
  };
  // A case that returns records a failure; an exception of another type escapes the loop and fails
  // the test.
  for (const Case& c : cases) {
    try {
      c.op();
      ADD_FAILURE() << "no failure for " << c.text;
    } catch (const numeric::InvalidArgument& e) {
      EXPECT_EQ(e.text(), c.text);
    }
  }
}

// Kind (column 0) is compared first, then the variables, then the constant. A difference in the
// kind or a variable gives ±2 and one in the constant gives ±1, with the sign of the difference.
// For example, {1,9,0,0} against {1,-9,0,1} gives -2 from column 3, even though its constant is
// larger.
TEST_F(PolyVector, CompareOrdersKindThenVariablesThenConstant) {
  struct Case {
    std::vector<long> a, b;
    int expected;
  };
  const Case cases[] = {
      {{1, 5, 0, 2}, {1, 3, 0, 2}, 1}, {{1, 0, 1, 0}, {1, 0, 0, 1}, 2},   {{0, 9, 9, 9}, {1, 0, 0, 0}, -2},
      {{1, 7, 1, 0}, {1, 7, 1, 0}, 0}, {{1, 9, 0, 0}, {1, -9, 0, 1}, -2},  // variables before the constant
  };
  for (const Case& c : cases) {
    // The raw array form over 4 columns must agree with the Vector form.
    EXPECT_EQ(vector_compare(vec(c.a).data(), vec(c.b).data(), 4), c.expected);
    EXPECT_EQ(Vector::compare(vec(c.a), vec(c.b)), c.expected);
  }
  EXPECT_EQ(Vector::compare(vec({1, 2}), vec({1, 2, 3})), -1);
  // Strict mode: epsilon breaks ties after the constant, and gives +-1.
  init(true);
  // Strict order: kind, variables, constant, then epsilon (column 2). Here only epsilon differs,
  // -1 < 0, so the result is -1. In the next line the constant 1 > 0 decides before epsilon.
  EXPECT_EQ(Vector::compare(vec({1, 0, -1, 1}), vec({1, 0, 0, 1})), -1);
  EXPECT_EQ(Vector::compare(vec({1, 1, -1, 1}), vec({1, 0, 5, 1})), 1);
  EXPECT_EQ(Vector::compare(vec({1, 0, 0, 1}), vec({1, 0, 0, 2})), -2);
}

TEST_F(PolyVector, CompareAgreesWithExactComparisonAcrossLimbSizes) {
  // Zero, one limb (with and without its top bit), two limbs and more, both signs;
  // every pair in the constant column and in a variable column.
  std::vector<std::string> texts = {"0",
                                    "1",
                                    "7",
                                    "9223372036854775807",
                                    "9223372036854775808",
                                    "18446744073709551615",
                                    "18446744073709551616",
                                    "1267650600228229401496703205376"};
  std::vector<std::string> values;
  for (const std::string& t : texts) {
    values.push_back(t);
    // Each nonzero value is also tried negated, and zero only once.
    if (t != "0") values.push_back("-" + t);
  }
  mpz_t a, b;
  mpz_init(a);
  mpz_init(b);
  for (const std::string& x : values)
    for (const std::string& y : values) {
      mpz_set_str(a, x.c_str(), 10);
      mpz_set_str(b, y.c_str(), 10);
      const int exact = mpz_cmp(a, b);
      Vector u = vec({1, 0, 0}), w = vec({1, 0, 0});
      u.set_coeff(1, a);
      w.set_coeff(1, b);
      EXPECT_EQ(Vector::compare(u, w), exact < 0 ? -1 : exact > 0 ? 1 : 0) << x << " " << y;
      // Column 1 still differs, but column 2 is a variable and is compared first, so the result
      // comes from column 2 with magnitude 2.
      u.set_coeff(2, a);
      w.set_coeff(2, b);
      EXPECT_EQ(Vector::compare(u, w), exact < 0 ? -2 : exact > 0 ? 2 : 0) << x << " " << y;
    }
  mpz_clear(a);
  mpz_clear(b);
}

// normalize divides columns 1 onwards by their gcd and leaves column 0: {6,3,9} gives {6,1,3}. An
// all-zero tail stays as it is.
TEST_F(PolyVector, NormalizeDividesByTheGcdExceptColumnZero) {
  struct Case {
    std::vector<long> in, out;
  };
  const Case cases[] = {
      {{1, 4, 6, -8}, {1, 2, 3, -4}}, {{0, 0, 0}, {0, 0, 0}},       {{6, 3, 9}, {6, 1, 3}},
      {{1, -5, 0, 0}, {1, -1, 0, 0}}, {{1, 3, 5, 7}, {1, 3, 5, 7}}, {{1, 0, 0, 4}, {1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    Vector v = vec(c.in);
    // The copy shares storage, so reading it shows that normalize works in place.
    Vector alias = v;
    v.normalize();
    EXPECT_EQ(vals(alias), c.out);  // seen through every handle
  }
  Vector e = vec({6, 3, 9});
  // The expression form includes column 0, the denominator: gcd(6,3,9) = 3 gives {2,1,3}.
  vector_normalize_expr(e.data(), 3);
  EXPECT_EQ(vals(e), (std::vector<long>{2, 1, 3}));
}

TEST_F(PolyVector, ExpressionArithmetic) {
  // (1 + x)/2 + (2x)/3 = (3 + 7x)/6
  EXPECT_EQ(vals(Vector::add_expr(vec({2, 1, 1}), vec({3, 0, 2}))), (std::vector<long>{6, 3, 7}));
  // (1 + x)/2 - (2x)/3 = (3 - x)/6
  EXPECT_EQ(vals(Vector::sub_expr(vec({2, 1, 1}), vec({3, 0, 2}))), (std::vector<long>{6, 3, -1}));
  // x/2 + x/2 = x
  EXPECT_EQ(vals(Vector::add_expr(vec({2, 0, 1}), vec({2, 0, 1}))), (std::vector<long>{1, 0, 1}));
  struct Case {
    long num, den;
    std::vector<long> e, out;
  };
  // Each row is {num, den, expression, result}. For example, 3/2 times (1 + x)/1 gives (3 + 3x)/2.
  // Zero times anything gives {1,0,0}.
  const Case cases[] = {
      {2, 3, {2, 0, 1}, {3, 0, 1}},                                     // (x/2) * 2/3 = x/3
      {1, 1, {4, 2, 6}, {2, 1, 3}},                                     // a plain copy, normalised
      {3, 2, {1, 1, 1}, {2, 3, 3}},   {2, -3, {2, 0, 1}, {3, 0, -1}},   // the denominator is made positive
      {-2, -3, {2, 0, 1}, {3, 0, 1}}, {1, 1, {-2, 1, 1}, {2, -1, -1}},  // a held negative denominator too
      {0, 5, {2, 1, 1}, {1, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vals(Vector::scale_expr(c.num, c.den, vec(c.e))), c.out) << c.num << "/" << c.den;
}

TEST_F(PolyVector, AddDimsMakeCopyAndHash) {
  Vector v = vec({1, 2, 3});
  Vector c = Vector::add_dims(0, v);
  // Even adding no dimensions returns new storage.
  EXPECT_FALSE(c.same_storage(v));
  EXPECT_EQ(vals(c), vals(v));
  EXPECT_EQ(vals(Vector::add_dims(2, v)), (std::vector<long>{1, 2, 3, 0, 0}));
  EXPECT_EQ(Vector::make(0).length(), 0);
  Vector k = v.copy();
  k.set(0, 9);
  EXPECT_EQ(v.get(0), 1);

  // The empty vector hashes to 0.
  EXPECT_EQ(vector_hash(nullptr, 0), 0u);
  // n = 3: step 1, h = 768 + |q0| + 2|q1| + 4|q2|
  EXPECT_EQ(vec({1, -2, 3}).hash(), 768u + 1 + 4 + 12);
  // n = 9: step 2, sampled columns 0, 2, 4, 6, 8
  Vector n9 = vec({1, 100, 2, 100, 3, 100, 4, 100, 5});
  // The 100s sit in unsampled columns, so they do not change the hash.
  EXPECT_EQ(n9.hash(), 256u * 9 + 1 + (2u << 1) + (3u << 2) + (4u << 3) + (5u << 4));
}

TEST_F(PolyVector, ScalarProductSkipsColumnZero) {
  // Column 0 is skipped: 1*4 + 2*5 + 3*6 = 32.
  EXPECT_EQ(Vector::scalar_product(vec({7, 1, 2, 3}), vec({9, 4, 5, 6})), 32);
  EXPECT_EQ(Vector::scalar_product_sign(vec({7, 1, -2}), vec({9, 1, 1})), -1);
  // Clamped for views, exact for decisions.
  Vector a = vec({0, 1, 1}), b = vec({0, 1, -1});
  mpz_t big;
  mpz_init(big);
  mpz_ui_pow_ui(big, 2, 100);
  a.set_coeff(1, big);
  b.set_coeff(1, big);
  mpz_add_ui(big, big, 1);
  b.set_coeff(2, big);  // 2^200 - 2^100 - 1 > 0
  // The true product is far above 2^30, so the int view reads the clamp 1073741823, while the sign
  // is computed exactly.
  EXPECT_EQ(Vector::scalar_product(a, b), 1073741823);
  EXPECT_EQ(Vector::scalar_product_sign(a, b), 1);
  mpz_clear(big);
}

// The combination and the products against plain mpz arithmetic, on coefficients
// around the machine-word boundaries where the fast paths hand over.
TEST_F(PolyVector, CombineMatchesExactArithmetic) {
  // A fixed seed makes the 3000 iterations repeat the same way on every run.
  std::mt19937_64 rng(17);
  const int n = 6;
  mpz_t g, a1, a2, t, expect, gg;
  mpz_inits(g, a1, a2, t, expect, gg, nullptr);
  // Fills 32 bits at a time, keeps the low `bits` bits, then negates at random. With bits 0 the
  // result is zero.
  auto random_coeff = [&](mpz_ptr z) {
    int bits = std::vector<int>{0, 2, 30, 62, 63, 64, 65, 126, 200}[rng() % 9];
    mpz_set_ui(z, 0);
    for (int b = 0; b < bits; b += 32) {
      mpz_mul_2exp(z, z, 32);
      mpz_add_ui(z, z, rng() & 0xffffffffu);
    }
    if (bits) mpz_fdiv_r_2exp(z, z, bits);
    if (rng() & 1) mpz_neg(z, z);
  };
  for (int iter = 0; iter < 3000; ++iter) {
    Vector q1 = Vector::make(n), q2 = Vector::make(n);
    for (int j = 0; j < n; ++j) {
      random_coeff(q1.data() + j);
      random_coeff(q2.data() + j);
    }
    int k = static_cast<int>(rng() % n);
    // The pivot column k needs a nonzero gcd for the exact divisions below, so an all-zero pivot
    // pair gets q2[k] = 3.
    if (mpz_sgn(q1.data() + k) == 0 && mpz_sgn(q2.data() + k) == 0) mpz_set_ui(q2.data() + k, 3);
    // expected: a2*q1 - a1*q2 with column k = 0, divided by the gcd of columns 1..n-1
    std::vector<Vector> rows = {Vector::make(n)};
    Vector& e = rows[0];
    mpz_gcd(g, q1.data() + k, q2.data() + k);
    // The pivots divided by their gcd are the smallest multipliers that cancel column k. For
    // example, with pivots 4 and 6, g = 2, a1 = 2 and a2 = 3, and 3*4 - 2*6 = 0.
    mpz_divexact(a1, q1.data() + k, g);
    mpz_divexact(a2, q2.data() + k, g);
    // The expected column 0 is q1's column 0, or zero when column 0 is the pivot.
    mpz_set(e.data(), k == 0 ? t : q1.data());
    if (k == 0) mpz_set_ui(e.data(), 0);
    for (int j = 1; j < n; ++j) {
      mpz_mul(t, a2, q1.data() + j);
      mpz_submul(t, a1, q2.data() + j);
      mpz_set(e.data() + j, j == k ? gg : t);
      if (j == k) mpz_set_ui(e.data() + j, 0);
    }
    // The gcd of an all-zero tail is 0, and the check against 1 then skips the division.
    mpz_set_ui(gg, 0);
    for (int j = 1; j < n; ++j) mpz_gcd(gg, gg, e.data() + j);
    if (mpz_cmp_ui(gg, 1) > 0)
      for (int j = 1; j < n; ++j) mpz_divexact(e.data() + j, e.data() + j, gg);

    Vector out = q1.copy();
    vector_combine(q1.data(), q2.data(), out.data(), k, n);
    Vector in_place = q1.copy();
    // The output may alias the first input and must still give the same result.
    vector_combine(in_place.data(), q2.data(), in_place.data(), k, n);
    for (int j = 0; j < n; ++j) {
      ASSERT_EQ(mpz_cmp(out.data() + j, e.data() + j), 0) << "iteration " << iter << " column " << j;
      ASSERT_EQ(mpz_cmp(in_place.data() + j, e.data() + j), 0) << "iteration " << iter << " column " << j;
    }

    // The expected product sums columns 1..n-1 only. vector_product must match it exactly, and
    // vector_product_sign must match its sign.
    mpz_set_ui(expect, 0);
    for (int j = 1; j < n; ++j) mpz_addmul(expect, q1.data() + j, q2.data() + j);
    vector_product(t, q1.data(), q2.data(), n);
    ASSERT_EQ(mpz_cmp(t, expect), 0) << "iteration " << iter;
    ASSERT_EQ(vector_product_sign(q1.data(), q2.data(), n), mpz_sgn(expect));
  }
  mpz_clears(g, a1, a2, t, expect, gg, nullptr);
}

}  // namespace
