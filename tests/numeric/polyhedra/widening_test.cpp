#include "helpers.h"

#include "numeric/base/failure.h"

#include <random>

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

// A widening by a hull not yet computed reads only the hull's frames when the older
// polyhedron has no equality and lies in an argument of the hull; it must give, once
// read, the rows the widening by the computed hull gives. Rows are sometimes scaled
// (not primitive) and the older polyhedron sometimes lower-dimensional or outside
// both arguments, where the hull is computed instead.
TEST_F(Widening, ByHullFramesAsByComputedHull) {
  for (bool strict : {false, true}) {
    init(strict);
    std::mt19937 rng(strict ? 77u : 7u);
    auto pick = [&rng](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
    const int d = veltra_dec;
    auto random_poly = [&](int n) {
      Rows rows;
      std::vector<long> one(n + d, 0);
      one[0] = 1;
      if (strict) {
        one[2] = 1;
        rows.push_back(one);
        one[1] = 1;
        one[2] = -1;
      } else {
        one[1] = 1;
      }
      rows.push_back(one);
      for (int j = 0; j < n; ++j) {  // a box, so that most are bounded
        std::vector<long> lo(n + d, 0), hi(n + d, 0);
        lo[0] = hi[0] = 1;
        lo[1] = pick(0, 3);
        lo[d + j] = 1;
        hi[1] = pick(0, 4);
        hi[d + j] = -1;
        rows.push_back(lo);
        if (pick(0, 3)) rows.push_back(hi);
      }
      for (int k = pick(0, 3); k > 0; --k) {
        std::vector<long> r(n + d, 0);
        r[0] = pick(0, 9) == 0 ? 0 : 1;
        r[1] = pick(-2, 6);
        if (strict && r[0] && pick(0, 2) == 0) r[2] = -1;
        for (int j = 0; j < n; ++j) r[d + j] = pick(-2, 2);
        const long scale = pick(0, 5) == 0 ? 2 : 1;
        for (long& x : r) x *= scale;
        rows.push_back(r);
      }
      return of(rows);
    };
    int by_frames = 0, trials = 0;
    for (int t = 0; t < 400; ++t) {
      const int n = 1 + t % 4;
      Poly p = random_poly(n), y = random_poly(n);
      // The older polyhedron is the first or second argument, or lies in one, or
      // (a misuse) is unrelated to the hull.
      const int shape = static_cast<int>(pick(0, 4));
      Poly a = shape == 3 ? Poly::convex_hull(p, random_poly(n)) : shape == 4 ? random_poly(n) : p;
      auto hull = [&] { return shape == 1 ? Poly::convex_hull(y, a) : Poly::convex_hull(a, y); };
      Poly lazy = hull(), computed = hull();
      computed.minimize();
      // Converted at once, the widening by frames leaves the hull uncomputed.
      Poly w0 = Poly::widening(p, lazy);
      w0.minimize();
      const bool deferred = lazy.held().pending != nullptr;
      Poly w1 = Poly::widening(p, lazy);
      Poly w2 = Poly::widening(p, computed);
      ++trials;
      by_frames += deferred;
      // Before any conversion: the same rows in the same order, the hull computed
      // only now.
      EXPECT_EQ(w1.held().order != nullptr, deferred) << "trial " << t;
      ASSERT_EQ(w1.status(), w2.status()) << "trial " << t;
      if (w1.status() == 0) {
        EXPECT_EQ(rows_of(w1.constraints()->rep()), rows_of(w2.constraints()->rep()))
            << "trial " << t << " strict " << strict;
      }
      w1.minimize();
      w2.minimize();
      ASSERT_EQ(w1.status(), w2.status()) << "trial " << t;
      if (w1.status() == 1) continue;
      EXPECT_EQ(rows_of(*w1.rep().C), rows_of(*w2.rep().C)) << "trial " << t << " strict " << strict;
      EXPECT_EQ(rows_of(*w1.rep().F), rows_of(*w2.rep().F)) << "trial " << t << " strict " << strict;
      EXPECT_EQ(w1.nbeq(), w2.nbeq());
      EXPECT_EQ(w1.nbline(), w2.nbline());
      // Read afterwards, the deferred hull is the computed one, row for row.
      ASSERT_EQ(lazy.status(), computed.status());
      if (computed.status() == 1) continue;
      EXPECT_EQ(rows_of(*lazy.rep().C), rows_of(*computed.rep().C));
      EXPECT_EQ(rows_of(*lazy.rep().F), rows_of(*computed.rep().F));
    }
    EXPECT_GT(by_frames, trials / 4) << "strict " << strict;
    EXPECT_LT(by_frames, trials) << "strict " << strict;
  }
}

}  // namespace
