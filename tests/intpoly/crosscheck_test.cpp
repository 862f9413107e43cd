// The conversion against exact references on random systems shaped like the
// verifier's (fixed seeds): emptiness and strict emptiness against Fourier-Motzkin,
// the frame against brute-force vertices and extreme rays, the constraints recomputed
// from the frame against the original system. With coefficients near the 32-bit
// limit every answer is exact or the overflow error.
#include "tests/intpoly/reference.h"
#include "tests/intpoly/util.h"

using namespace intpoly;
using polytest::Literal;

namespace {

// The meaning of the literals: rows over the linear variables only, > for strict.
std::vector<reftest::Row> meaning(const std::vector<Literal>& literals) {
  std::vector<reftest::Row> rows;
  for (const Literal& l : literals) {
    reftest::Row r;
    for (int a : l.a) r.a.emplace_back(a);
    r.b = l.b;
    r.rel = l.relation == 0 ? reftest::Rel::Eq : l.relation == 1 ? reftest::Rel::Ge : reftest::Rel::Gt;
    rows.push_back(std::move(r));
  }
  return rows;
}

enum class Overflow { Never, InBackConversion, Anywhere };

// Checks one system; returns false when the package reported an overflow.
bool check_system(const std::vector<Literal>& literals, int n, Overflow allowed) {
  IntMatrix m = polytest::verifier_matrix(literals, n);
  const std::vector<reftest::Row> rows = reftest::rows_of(m);  // over epsilon and x
  const std::string where = [&] {
    std::string s;
    std::FILE* tmp = std::tmpfile();
    m.print(tmp);
    std::rewind(tmp);
    char buf[256];
    while (std::fgets(buf, sizeof buf, tmp)) s += buf;
    std::fclose(tmp);
    return s;
  }();
  try {
    Polyhedron p(m, true);
    const bool empty = p.is_empty();
    const bool strict = p.is_strict_empty();
    EXPECT_EQ(!empty, reftest::feasible(rows)) << where;
    EXPECT_EQ(!strict, reftest::feasible(meaning(literals))) << where;
    if (empty) return true;

    const IntMatrix& f = p.frame();
    for (int i = 0; i + 1 < f.rows(); ++i)
      for (int k = 0; k + 1 < m.rows(); ++k) EXPECT_TRUE(satisfies(m[k], f[i], m.columns())) << where;

    std::vector<reftest::Point> v, r;
    int lines, repeated;
    reftest::frame_points(f, v, r, lines, repeated);
    EXPECT_EQ(repeated, 0) << where;
    if (lines == 0) {
      EXPECT_EQ(v, reftest::vertices(rows, n + 1)) << where;
      EXPECT_EQ(r, reftest::extreme_rays(rows, n + 1)) << where;
    }

    IntMatrix back;
    try {
      polyhedron_convert(f, back, 1);
    } catch (const Error& e) {
      EXPECT_NE(allowed, Overflow::Never) << e.text() << where;
      EXPECT_EQ(e.text(), "Error: integer overflow in polyhedra computation\n") << where;
      return false;
    }
    const std::vector<reftest::Row> back_rows = reftest::rows_of(back);
    EXPECT_TRUE(reftest::implies(rows, back_rows)) << where;
    EXPECT_TRUE(reftest::implies(back_rows, rows)) << where;
  } catch (const Error& e) {
    EXPECT_EQ(allowed, Overflow::Anywhere) << e.text() << where;
    EXPECT_EQ(e.text(), "Error: integer overflow in polyhedra computation\n") << where;
    EXPECT_EQ(e.exit_code(), 2);
    return false;
  }
  return true;
}

// Small ordinary coefficients: every answer is exact, no overflow.
TEST(CrossCheck, SmallCoefficients) {
  std::mt19937 rng(20261214);
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + static_cast<int>(rng() % 4);
    const int count = 1 + static_cast<int>(rng() % 6);
    auto draw = [&] { return static_cast<int>(rng() % 21) - 10; };
    check_system(polytest::random_literals(rng, n, count, draw), n, Overflow::Never);
  }
}

// Coefficients up to 100 on three or four variables, the sizes where 32-bit products
// wrap without checks: emptiness and the frame are always exact; the constraints
// recomputed from a frame whose coordinates reach millions may need intermediate
// facets beyond 64 bits, and are then the overflow error.
TEST(CrossCheck, CoefficientsUpToAHundred) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 200; ++round) {
    const int n = 3 + static_cast<int>(rng() % 2);
    const int count = 3 + static_cast<int>(rng() % 4);
    auto draw = [&] { return static_cast<int>(rng() % 201) - 100; };
    check_system(polytest::random_literals(rng, n, count, draw), n, Overflow::InBackConversion);
  }
}

// Coefficients near the limit of 32 bits: exact or the overflow error, never wrong.
TEST(CrossCheck, CoefficientsNearTheLimit) {
  std::mt19937 rng(77);
  const int big[] = {INT32_MAX, INT32_MIN, INT32_MAX - 1, -INT32_MAX, 1 << 30, -(1 << 30), 46341, -46341, 65536, 3};
  int exact = 0;
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + static_cast<int>(rng() % 3);
    const int count = 1 + static_cast<int>(rng() % 4);
    auto draw = [&] { return rng() % 3 == 0 ? static_cast<int>(rng() % 7) - 3 : big[rng() % 10]; };
    exact += check_system(polytest::random_literals(rng, n, count, draw), n, Overflow::Anywhere);
  }
  // Both outcomes occur, so the test exercises exact answers too.
  EXPECT_GT(exact, 0);
  EXPECT_LT(exact, 200);
}

// Bounded systems (every variable boxed) have a frame of vertices only.
TEST(CrossCheck, BoxedSystems) {
  std::mt19937 rng(9001);
  for (int round = 0; round < 100; ++round) {
    const int n = 2 + static_cast<int>(rng() % 3);
    auto draw = [&] { return static_cast<int>(rng() % 41) - 20; };
    std::vector<Literal> lits = polytest::random_literals(rng, n, 1 + static_cast<int>(rng() % 4), draw);
    for (int j = 0; j < n; ++j) {
      Literal lo{std::vector<int>(n, 0), 5, 1}, hi{std::vector<int>(n, 0), 5, 1};
      lo.a[j] = 1;
      hi.a[j] = -1;
      lits.push_back(lo);
      lits.push_back(hi);
    }
    check_system(lits, n, Overflow::Never);
  }
}

}  // namespace
