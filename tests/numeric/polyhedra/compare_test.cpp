/*
 * Checks inclusion, equality and the position of a polyhedron against one constraint, on small
 * systems given as constraint rows. Each case runs on both argument orders or both outcomes, and
 * covers empty polyhedra that are only found empty during the check. Mismatched dimensions are
 * checked as well: inclusion and equality end through the stop path caught by stop_of, while
 * poly_versus_constraint throws an InvalidArgument.
 */
#include "helpers.h"

#include "numeric/base/failure.h"

namespace {

using namespace polytest;

// Both SetUp and TearDown call init(false), so the strict mode that StrictConstraintsCountEpsilon
// switches on never reaches another test, whatever order the tests run in.
class Compare : public ::testing::Test {
 protected:
  void SetUp() override { init(false); }
  void TearDown() override { init(false); }
};

// Rows read [kind, constant, x]: kind 1 means constant + coefficient*x >= 0 and kind 0 an
// equality; every system here starts with {1, 1, 0}, that is 1 >= 0.
Poly of(const Rows& rows) { return Poly::of_constraints(mat(rows)); }

TEST_F(Compare, InclusionAndEquality) {
  Poly e = Poly::empty(1), e2 = Poly::empty(1), u = Poly::universe(1);
  Poly unit = of({{1, 1, 0}, {1, 0, 1}, {1, 1, -1}});     // 0 <= x <= 1
  Poly half = of({{1, 1, 0}, {1, 0, 1}});                 // x >= 0
  Poly hidden = of({{1, 1, 0}, {1, -2, 1}, {1, 1, -1}});  // empty, not yet known
  struct Case {
    Poly a, b;
    bool included, equal;
  };
  // The last case adds the redundant x <= 2 to 0 <= x <= 1, so equality must compare the sets
  // rather than the rows.
  const Case cases[] = {
      {e, unit, true, false},
      {unit, e, false, false},
      {e, e2, true, true},
      {hidden, e, true, true},
      {unit, hidden, false, false},
      {u, half, false, false},
      {half, u, true, false},
      {u, u, true, true},
      {unit, half, true, false},
      {half, unit, false, false},
      {unit, of({{1, 1, 0}, {1, 0, 1}, {1, 1, -1}, {1, 2, -1}}), true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Poly::is_included_in(c.a, c.b), c.included);
    EXPECT_EQ(Poly::is_equal(c.a, c.b), c.equal);
  }
  EXPECT_EQ(stop_of([&] { Poly::is_included_in(u, Poly::universe(2)); }).message,
            "poly: Incompatible dimensions in is_included_in function\n");
  EXPECT_EQ(stop_of([&] { Poly::is_equal(u, Poly::universe(2)); }).message,
            "poly: Incompatible dimensions in is_equal function\n");
}

TEST_F(Compare, InclusionConvertsEachSideOnce) {
  Poly a = of({{1, 1, 0}, {1, 0, 1}, {1, 1, -1}});
  Poly b = of({{1, 1, 0}, {1, 1, 1}});
  EXPECT_TRUE(Poly::is_included_in(a, b));
  EXPECT_EQ(a.status(), 2);
  EXPECT_EQ(b.status(), 0);  // its constraints suffice
}

TEST_F(Compare, PositionRelativeToAConstraint) {
  Poly unit = of({{1, 1, 0}, {1, 0, 1}, {1, 1, -1}});
  Poly zero = of({{1, 1, 0}, {0, 0, 1}});
  Poly line = Poly::universe(1);
  Poly ray = of({{1, 1, 0}, {1, 0, 1}});
  struct Case {
    Poly p;
    std::vector<long> c;
    int code;
  };
  // As the cases show, 1 means the whole polyhedron meets the constraint, 2 that none of it does,
  // 0 that it is split or only touches, and 3 that it lies on the hyperplane or is empty.
  const Case cases[] = {
      {unit, {1, 0, 1}, 1},   // x >= 0
      {unit, {1, -2, 1}, 2},  // x >= 2
      {unit, {1, -1, 1}, 0},  // x >= 1: touches at x = 1 only
      {unit, {0, 0, 1}, 0},   // x = 0
      {unit, {1, 1, 0}, 1},   // 1 >= 0
      {unit, {1, 2, -1}, 1},  // x <= 2
      {unit, {1, -1, 0}, 2},  // -1 >= 0
      {zero, {1, 0, 1}, 3},
      {zero, {0, 0, 1}, 3},
      {zero, {1, 0, -1}, 3},
      {zero, {1, -1, 1}, 2},
      {Poly::empty(1), {1, -1, 1}, 3},
      {Poly::empty(1), {0, 5, 1}, 3},
      {line, {1, 0, 1}, 0},  // a line across the hyperplane
      {line, {1, 1, 0}, 1},
      {ray, {1, 0, 1}, 1},
      {ray, {1, 3, -1}, 0},                          // x <= 3 on x >= 0
      {ray, {1, -3, 1}, 0},                          // x >= 3
      {of({{1, 1, 0}, {1, -1, 1}}), {1, 0, -1}, 2},  // x >= 1 against x <= 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(Poly::poly_versus_constraint(c.p, vec(c.c)), c.code) << ::testing::PrintToString(c.c);
  try {
    Poly::poly_versus_constraint(unit, vec({1, 0}));
    ADD_FAILURE() << "accepted";
  } catch (const numeric::InvalidArgument& e) {
    EXPECT_EQ(e.text(), "Poly.poly_versus_constraint: incompatible dimensions");
  }
}

TEST_F(Compare, StrictConstraintsCountEpsilon) {
  // In strict mode each row gains an epsilon column; the two pos rows keep 0 <= epsilon <= 1, and
  // x > 0 is written x - epsilon >= 0.
  init(true);
  // [kind, constant, epsilon, x]: 0 <= x <= 1 and 0 < x < 1.
  const Rows pos = {{1, 0, 1, 0}, {1, 1, -1, 0}};
  Rows closed = pos, open = pos;
  closed.push_back({1, 0, 0, 1});
  closed.push_back({1, 1, 0, -1});
  open.push_back({1, 0, -1, 1});
  open.push_back({1, 1, -1, -1});
  Poly c = of(closed), o = of(open);
  EXPECT_TRUE(Poly::is_included_in(o, c));
  EXPECT_FALSE(Poly::is_included_in(c, o));
  EXPECT_EQ(Poly::poly_versus_constraint(o, vec({1, 0, -1, 1})), 1);  // x > 0
  // The closed interval holds x = 0, which fails x > 0 while its other points meet it, so the code
  // is 0 rather than 1.
  EXPECT_EQ(Poly::poly_versus_constraint(c, vec({1, 0, -1, 1})), 0);
  EXPECT_EQ(Poly::poly_versus_constraint(o, vec({1, 1, 0, -1})), 1);  // x <= 1
}

}  // namespace
