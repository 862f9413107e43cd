#include "helpers.h"

#include "numeric/base/failure.h"

namespace {

using namespace polytest;

class Widening : public ::testing::Test {
 protected:
  void SetUp() override { init(false); }
  void TearDown() override { init(false); }
};

Poly of(const Rows& rows) { return Poly::of_constraints(mat(rows)); }

Rows sorted_rows(const Poly& p) {
  Matrix m = *p.constraints();
  m.sort_rows();
  return rows_of(m.rep());
}

TEST_F(Widening, Examples) {
  Poly unit = of({{1, 1, 0}, {1, 0, 1}, {1, 1, -1}});  // 0 <= x <= 1
  Poly two = of({{1, 1, 0}, {1, 0, 1}, {1, 2, -1}});   // 0 <= x <= 2
  Poly zero = of({{1, 1, 0}, {0, 0, 1}});              // x = 0

  Poly w = Poly::widening(unit, two);
  EXPECT_EQ(w.status(), 0);
  EXPECT_FALSE(w.rep().F || w.rep().satC || w.rep().satF);
  EXPECT_EQ(sorted_rows(w), (Rows{{1, 1, 0}, {1, 0, 1}}));  // x >= 0 and the positivity constraint

  Poly z = Poly::widening(zero, unit);
  EXPECT_EQ(sorted_rows(z), (Rows{{1, 1, -1}, {1, 1, 0}, {1, 0, 1}}));

  Poly e = Poly::widening(Poly::empty(1), two);
  EXPECT_EQ(e.status(), 2);
  EXPECT_TRUE(Poly::is_equal(e, two));
  EXPECT_NE(&e.rep(), &two.rep());

  Poly same = Poly::widening(unit, unit);
  EXPECT_EQ(same.rep().C->nbrows, unit.rep().C->nbrows + 1);
  EXPECT_TRUE(Poly::is_equal(same, unit));

  // An empty newer polyhedron leaves the older one.
  Poly kept = Poly::widening(unit, Poly::empty(1));
  EXPECT_TRUE(Poly::is_equal(kept, unit));
  EXPECT_FALSE(kept.is_universe());
  Matrix cand = mat({{1, 5, -1}});
  Poly lkept = Poly::limited_widening(unit, of({{1, 1, 0}, {1, -1, 1}, {1, 0, -1}}), cand);
  EXPECT_TRUE(Poly::is_equal(lkept, unit));

  EXPECT_EQ(stop_of([&] { Poly::widening(unit, Poly::universe(2)); }).message,
            "poly: Incompatible dimensions in widening function\n");
}

TEST_F(Widening, LimitedWidening) {
  Poly unit = of({{1, 1, 0}, {1, 0, 1}, {1, 1, -1}});
  Poly two = of({{1, 1, 0}, {1, 0, 1}, {1, 2, -1}});
  Matrix m = mat({{1, 5, -1}, {1, -3, 1}});  // x <= 5, x >= 3
  Poly r = Poly::limited_widening(unit, two, m);
  EXPECT_EQ(r.status(), 0);
  EXPECT_TRUE(Poly::is_equal(r, of({{1, 1, 0}, {1, 0, 1}, {1, 5, -1}})));
  EXPECT_EQ(rows_of(m.rep()), (Rows{{1, 5, -1}, {1, -3, 1}}));
  EXPECT_EQ(m.nbrows(), 2);
  EXPECT_FALSE(m.rep().sorted);

  // Kept rows go first in their order; the others follow.
  Matrix m2 = mat({{1, -3, 1}, {1, 9, -1}, {1, 7, -1}, {1, 9, -1}});
  Poly r2 = Poly::limited_widening(unit, two, m2);
  EXPECT_TRUE(Poly::is_equal(r2, of({{1, 1, 0}, {1, 0, 1}, {1, 7, -1}})));
  EXPECT_EQ(m2.nbrows(), 4);
  EXPECT_EQ(rows_of(m2.rep())[3], (std::vector<long>{1, -3, 1}));

  // An empty older polyhedron: a copy of the newer one, the matrix untouched.
  Matrix m3 = mat({{1, 9, -1}, {1, 0, 1}});
  Poly r3 = Poly::limited_widening(Poly::empty(1), two, m3);
  EXPECT_TRUE(Poly::is_equal(r3, two));
  EXPECT_EQ(rows_of(m3.rep()), (Rows{{1, 9, -1}, {1, 0, 1}}));

  // Many kept rows: the result's matrix grows.
  Rows lots;
  for (long k = 3; k < 40; ++k) lots.push_back({1, k, -1});
  Matrix m4 = mat(lots);
  Poly r4 = Poly::limited_widening(unit, two, m4);
  EXPECT_TRUE(r4.rep().C->sorted);
  EXPECT_TRUE(Poly::is_equal(r4, of({{1, 1, 0}, {1, 0, 1}, {1, 3, -1}})));

  try {
    Poly::limited_widening(unit, two, mat({{1, 5, -1, 0}}));
    ADD_FAILURE() << "accepted";
  } catch (const numeric::InvalidArgument& e) {
    EXPECT_EQ(e.text(), "Poly.limited_widening: incompatible dimensions");
  }
}

TEST_F(Widening, StrictMode) {
  init(true);
  // [kind, constant, epsilon, x]: 0 < x < 1 widened by 0 < x < 2 gives x > 0.
  const Rows pos = {{1, 0, 1, 0}, {1, 1, -1, 0}};
  Rows a = pos, b = pos;
  a.push_back({1, 0, -1, 1});
  a.push_back({1, 1, -1, -1});
  b.push_back({1, 0, -1, 1});
  b.push_back({1, 2, -1, -1});
  Poly w = Poly::widening(of(a), of(b));
  Rows expected = pos;
  expected.push_back({1, 0, -1, 1});
  EXPECT_TRUE(Poly::is_equal(w, of(expected)));
}

}  // namespace
