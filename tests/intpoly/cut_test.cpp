// Cutting a polyhedron by one constraint: the cases, the errors (exit code 1), and
// the sides of random constraints against Fourier-Motzkin.
#include "tests/intpoly/reference.h"
#include "tests/intpoly/util.h"

using namespace intpoly;
using polytest::error_of;
using polytest::matrix;

namespace {

// Columns: kind, epsilon, x, constant; 0 <= epsilon <= 1 and lo <= x <= hi.
Polyhedron segment(int lo, int hi) {
  // Rows in order: x - lo >= 0, hi - x >= 0, 1 - epsilon >= 0, epsilon >= 0, then the closing row
  // [1, 0, 0, 1]; the flag true gives the matrix as constraints, not generators.
  return Polyhedron(matrix({{1, 0, 1, -lo}, {1, 0, -1, hi}, {1, -1, 0, 1}, {1, 1, 0, 0}, {1, 0, 0, 1}}), true);
}

// One row and the sentinel.
IntMatrix single(const std::vector<int>& row) {
  // The sentinel takes its width from the row, so it only matches the polyhedron when the row has
  // the polyhedron's column count; for a four-entry row it is [1, 0, 0, 1].
  std::vector<int> sentinel(row.size(), 0);
  sentinel.front() = sentinel.back() = 1;
  return matrix({row, sentinel});
}

// Column 0 is 1 for an inequality, and an epsilon coefficient of -1 makes it strict; `with`
// reports that P cut by the row is empty and `without` that P cut by its negation is empty.
TEST(Cut, Inequalities) {
  struct Case {
    int lo, hi;
    std::vector<int> row;
    bool empty_with, empty_without;
  };
  const Case cases[] = {
      {0, 1, {1, 0, 1, -1}, false, false},  // x >= 1 meets x = 1; x < 1 too
      {0, 1, {1, -1, 1, -1}, true, false},  // x > 1 is empty; x <= 1 is not
      {0, 1, {1, 0, 1, 0}, false, true},    // x >= 0 holds everywhere
      {0, 1, {1, -1, 1, 0}, false, false},  // x > 0 and x <= 0 both meet
      {0, 1, {1, 0, -1, -2}, true, false},  // x <= -2
      {2, 2, {1, -1, -1, 2}, true, false},  // 2 - x > 0 on x = 2
      {2, 2, {1, 0, 1, -2}, false, true},   // x - 2 >= 0 on x = 2
  };
  for (const Case& c : cases) {
    const Polyhedron p = segment(c.lo, c.hi);
    // Both flags start opposite to the expected answer, so a call that never writes one of them
    // fails the check.
    bool with = !c.empty_with, without = !c.empty_without;
    cut_inequality(p, single(c.row), with, without);
    // The bounds and the three coefficients identify the failing case, since the table has no
    // names.
    EXPECT_EQ(with, c.empty_with) << c.lo << " " << c.hi << " " << c.row[1] << " " << c.row[2] << " " << c.row[3];
    EXPECT_EQ(without, c.empty_without) << c.lo << " " << c.hi << " " << c.row[1] << " " << c.row[2] << " " << c.row[3];
  }
}

// The three flags report emptiness of P with row = 0, row > 0 and row < 0; on x = 2 with x - 2
// only the zero side meets, so positive and negative are both true.
TEST(Cut, Equalities) {
  struct Case {
    int lo, hi;
    std::vector<int> row;
    bool zero, positive, negative;
  };
  const Case cases[] = {
      {2, 2, {0, 0, 1, -2}, false, true, true},
      {0, 1, {0, 0, 1, -2}, true, true, false},
      {0, 4, {0, 0, 1, -2}, false, false, false},
      {0, 4, {0, 0, -1, 0}, false, true, false},  // -x = 0: -x > 0 is empty
  };
  for (const Case& c : cases) {
    const Polyhedron p = segment(c.lo, c.hi);
    bool zero, positive, negative;
    bool returned = cut_equality(p, single(c.row), zero, positive, negative);
    EXPECT_EQ(zero, c.zero);
    EXPECT_EQ(positive, c.positive);
    EXPECT_EQ(negative, c.negative);
    // The return value of cut_equality is checked to be the `negative` flag.
    EXPECT_EQ(returned, negative);
  }
}

// Cutting by x > 1 reports its flags without changing p, which still equals a freshly built
// segment(0, 1).
TEST(Cut, LeavesThePolyhedronUnchanged) {
  Polyhedron p = segment(0, 1);
  bool a, b;
  cut_inequality(p, single({1, -1, 1, -1}), a, b);
  Polyhedron again = segment(0, 1);
  EXPECT_TRUE(p.equals(again));
}

// These failures exit with code 1; error_of runs the closure and returns the Error it raised, and
// the sentinel-only matrix shows that zero rows count as "non-single" like two rows do.
TEST(Cut, Errors) {
  const Polyhedron p = segment(0, 1);
  bool a, b, c;
  struct Case {
    const char* text;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"Error: cut_inequality called with an non-single constraint\n",
       [&] {
         cut_inequality(p, matrix({{1, 0, 1, 0}, {1, 0, 1, 1}, {1, 0, 0, 1}}), a, b);
       }},
      {"Error: cut_inequality called with an non-single constraint\n",
       [&] {
         cut_inequality(p, matrix({{1, 0, 0, 1}}), a, b);
       }},
      {"Error: cut_inequality called with an equality constraint\n",
       [&] {
         cut_inequality(p, single({0, 0, 1, 0}), a, b);
       }},
      {"Error: cut_equality called with an non-single constraint\n",
       [&] {
         cut_equality(p, matrix({{0, 0, 1, 0}, {0, 0, 1, 1}, {1, 0, 0, 1}}), a, b, c);
       }},
      {"Error: cut_equality called with an inequality constraint\n",
       [&] {
         cut_equality(p, single({1, 0, 1, 0}), a, b, c);
       }},
  };
  for (const Case& k : cases) {
    Error e = error_of(k.run);
    EXPECT_EQ(e.text(), k.text);
    EXPECT_EQ(e.exit_code(), 1) << k.text;
  }
}

// The sides of random constraints over random verifier-shaped polyhedra.
TEST(Cut, RandomSidesAgainstFourierMotzkin) {
  // A fixed seed makes every round reproducible.
  std::mt19937 rng(555);
  // rng() % 11 lies in 0..10, so draw gives integers in -5..5.
  auto draw = [&] { return static_cast<int>(rng() % 11) - 5; };
  for (int round = 0; round < 150; ++round) {
    // Between one and three variables per round.
    const int n = 1 + static_cast<int>(rng() % 3);
    std::vector<polytest::Literal> lits = polytest::random_literals(rng, n, 1 + static_cast<int>(rng() % 3), draw);
    for (auto& l : lits)
      if (l.relation == 2) l.relation = 1;  // P itself without strict rows
    const Polyhedron p(polytest::verifier_matrix(lits, n), true);
    std::vector<reftest::Row> base;
    for (const auto& l : lits) {
      reftest::Row r;
      for (int a : l.a) r.a.emplace_back(a);
      r.b = l.b;
      // After the fold above only relations 0 and 1 remain: 0 is an equality, anything else a
      // non-strict inequality.
      r.rel = l.relation == 0 ? reftest::Rel::Eq : reftest::Rel::Ge;
      base.push_back(r);
    }
    // Layout n + 3: kind, epsilon, the n coefficients, the constant.
    std::vector<int> row(n + 3, 0);
    for (int j = 0; j < n; ++j) row[2 + j] = draw();
    row[n + 2] = draw();
    reftest::Row L;
    for (int j = 0; j < n; ++j) L.a.emplace_back(row[2 + j]);
    L.b = row[n + 2];
    // minus is -L, so "L < 0" is asked as "-L > 0" and "L <= 0" as "-L >= 0".
    reftest::Row minus = L;
    for (auto& x : minus.a) x = -x;
    minus.b = -minus.b;
    // r is taken by value so setting its relation does not touch L or minus; base is copied for
    // every query.
    auto meets = [&](reftest::Row r, reftest::Rel rel) {
      std::vector<reftest::Row> s = base;
      r.rel = rel;
      s.push_back(r);
      return reftest::feasible(s);
    };
    // kind 0 is L >= 0, kind 1 is the strict L > 0 through epsilon -1, kind 2 is the equality L =
    // 0.
    const int kind = static_cast<int>(rng() % 3);
    if (kind < 2) {
      row[0] = 1;
      row[1] = kind == 1 ? -1 : 0;
      bool with, without;
      cut_inequality(p, single(row), with, without);
      // For the strict row the other side is -L >= 0; for the non-strict row it is -L > 0, so
      // together the two sides cover all of P.
      EXPECT_EQ(!with, meets(L, kind == 1 ? reftest::Rel::Gt : reftest::Rel::Ge));
      EXPECT_EQ(!without, meets(minus, kind == 1 ? reftest::Rel::Ge : reftest::Rel::Gt));
    } else {
      bool zero, positive, negative;
      cut_equality(p, single(row), zero, positive, negative);
      EXPECT_EQ(!zero, meets(L, reftest::Rel::Eq));
      EXPECT_EQ(!positive, meets(L, reftest::Rel::Gt));
      EXPECT_EQ(!negative, meets(minus, reftest::Rel::Gt));
    }
  }
}

}  // namespace
