#include "helpers.h"

#include "numeric/base/failure.h"

namespace {

using namespace polytest;

class Combine : public ::testing::Test {
 protected:
  void SetUp() override { init(false); }
  void TearDown() override { init(false); }
};

Poly of(const Rows& rows) { return Poly::of_constraints(mat(rows)); }

// A polyhedron built from frames alone.
Poly framed(const Rows& rows) {
  return Poly::add_frames(Poly::empty(static_cast<int>(rows[0].size()) - veltra_dec), mat(rows));
}

// Dimension 1, non-strict: [kind, constant, x].
const Rows kPositive = {{1, 1, 0}};

TEST_F(Combine, IntersectionAndHullExamples) {
  // x >= 0 and x <= -1: empty.
  Poly a = of({{1, 1, 0}, {1, 0, 1}});
  Poly b = of({{1, 1, 0}, {1, -1, -1}});
  Poly e = Poly::intersection(a, b);
  EXPECT_EQ(e.status(), 1);
  EXPECT_TRUE(e.is_empty());

  // The hull of the points 0 and 2 is 0 <= x <= 2 with two vertices.
  Poly p0 = of({{1, 1, 0}, {0, 0, 1}});
  Poly p2 = of({{1, 1, 0}, {0, -2, 1}});
  Poly h = Poly::convex_hull(p0, p2);
  EXPECT_EQ(h.status(), 2);
  EXPECT_EQ(h.nbframes(), 2);
  EXPECT_EQ(h.nbline(), 0);
  EXPECT_EQ(h.nbeq(), 0);
  EXPECT_TRUE(Poly::is_equal(h, of({{1, 1, 0}, {1, 0, 1}, {1, 2, -1}})));
  Matrix c = *h.constraints();
  c.sort_rows();
  EXPECT_EQ(rows_of(c.rep()), (Rows{{1, 2, -1}, {1, 0, 1}}));

  // 0 <= x <= 2 meets 1 <= x <= 3 in 1 <= x <= 2.
  Poly m = Poly::intersection(h, of({{1, 1, 0}, {1, -1, 1}, {1, 3, -1}}));
  EXPECT_TRUE(Poly::is_equal(m, of({{1, 1, 0}, {1, -1, 1}, {1, 2, -1}})));
  EXPECT_EQ(m.status(), 2);
}

TEST_F(Combine, TrivialArgumentsAreCopied) {
  Poly u = Poly::universe(1);
  Poly e = Poly::empty(1);
  Poly half = of({{1, 1, 0}, {1, 0, 1}});
  // The universe as second argument of the intersection: a copy of the first, which
  // keeps what it held (only the completion the emptiness test needs).
  Poly r = Poly::intersection(half, u);
  EXPECT_EQ(r.status(), 2);
  EXPECT_NE(&r.rep(), &half.rep());
  EXPECT_TRUE(Poly::is_equal(r, half));
  EXPECT_TRUE(Poly::is_equal(Poly::intersection(u, half), half));
  EXPECT_TRUE(Poly::intersection(e, half).is_empty());
  EXPECT_TRUE(Poly::intersection(half, e).is_empty());
  EXPECT_TRUE(Poly::is_equal(Poly::convex_hull(e, half), half));
  EXPECT_TRUE(Poly::is_equal(Poly::convex_hull(half, e), half));
  EXPECT_TRUE(Poly::convex_hull(half, u).is_universe());
  EXPECT_TRUE(Poly::convex_hull(e, e).is_empty());
  // A copy is independent of its source.
  Poly copy = Poly::convex_hull(e, half);
  EXPECT_NE(copy.rep().C.get(), half.rep().C.get());
}

TEST_F(Combine, AddingRows) {
  // Out-of-order rows with a duplicate: the caller's matrix is left sorted and
  // without the duplicate.
  Matrix m = mat({{1, 2, -1}, {1, 0, 1}, {1, 2, -1}});
  Poly r = Poly::add_constraints(Poly::universe(1), m);
  EXPECT_TRUE(m.rep().sorted);
  EXPECT_EQ(rows_of(m.rep()), (Rows{{1, 2, -1}, {1, 0, 1}}));
  EXPECT_TRUE(Poly::is_equal(r, of({{1, 1, 0}, {1, 0, 1}, {1, 2, -1}})));
  EXPECT_TRUE(Poly::add_constraints(Poly::empty(1), mat({{1, 0, 1}})).is_empty());
  EXPECT_TRUE(Poly::add_constraints(r, mat({{1, -3, 1}})).is_empty());

  // A single vertex added to the empty polyhedron is that point.
  Poly pt = Poly::add_frames(Poly::of_constraints(mat({{1, 1, 0}, {1, -1, 1}, {1, 0, -1}})), mat({{1, 2, 3}}));
  EXPECT_TRUE(Poly::is_equal(pt, of({{1, 1, 0}, {0, -3, 2}})));
  EXPECT_EQ(pt.nbeq(), 1);

  // A ray added to a point, a vertex to a segment.
  Poly ray = Poly::add_frames(pt, mat({{1, 0, 1}}));
  EXPECT_TRUE(Poly::is_equal(ray, of({{1, 1, 0}, {1, -3, 2}})));
  Poly seg = Poly::add_frame(Poly::convex_hull(pt, of({{1, 1, 0}, {0, -2, 1}})), vec({1, 1, 5}));
  EXPECT_TRUE(Poly::is_equal(seg, of({{1, 1, 0}, {1, -3, 2}, {1, 5, -1}})));

  // Single rows: the empty polyhedron is returned itself, even for a row of the wrong size.
  Poly e = Poly::empty(1);
  EXPECT_EQ(&Poly::add_constraint(e, vec({1, 0})).rep(), &e.rep());
  EXPECT_EQ(&Poly::add_frame(e, vec({1, 1, 0, 0})).rep(), &e.rep());
  EXPECT_TRUE(Poly::is_equal(Poly::add_constraint(Poly::universe(1), vec({1, 0, 1})), of({{1, 1, 0}, {1, 0, 1}})));
  for (auto f : {+[] {
                   Poly::add_constraint(Poly::universe(1), vec({1, 0}));
                 },
                 +[] {
                   Poly::add_frame(Poly::universe(1), vec({1, 0, 0, 1}));
                 }}) {
    try {
      f();
      ADD_FAILURE() << "accepted";
    } catch (const numeric::InvalidArgument& err) {
      EXPECT_NE(err.text().find("incompatible dimensions"), std::string::npos);
    }
  }
  // A constraints-only polyhedron that turns out empty: adding a frame makes the point.
  Poly hidden = of({{1, 1, 0}, {1, -1, 1}, {1, 0, -1}});
  EXPECT_TRUE(Poly::is_equal(Poly::add_frame(hidden, vec({1, 1, 4})), of({{1, 1, 0}, {0, -4, 1}})));
}

TEST_F(Combine, BaseChoiceKeepsEveryArgumentValid) {
  init(false, 5000, 20);
  // Dimension 2: [kind, constant, x, y]. Arguments with more equalities or lines on
  // either side, each combined both ways; the results agree.
  std::vector<Poly> ps = {
      of({{1, 1, 0, 0}, {0, 0, 1, -1}}),                               // x = y
      of({{1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}, {1, 4, -1, -1}}),  // triangle
      of({{1, 1, 0, 0}, {0, -1, 0, 1}}),                               // y = 1
      of({{1, 1, 0, 0}, {1, 0, 1, 0}}),                                // x >= 0
  };
  for (size_t i = 0; i < ps.size(); ++i)
    for (size_t j = 0; j < ps.size(); ++j) {
      Poly m1 = Poly::intersection(ps[i], ps[j]), m2 = Poly::intersection(ps[j], ps[i]);
      Poly h1 = Poly::convex_hull(ps[i], ps[j]), h2 = Poly::convex_hull(ps[j], ps[i]);
      EXPECT_TRUE(Poly::is_equal(m1, m2)) << i << " " << j;
      EXPECT_TRUE(Poly::is_equal(h1, h2)) << i << " " << j;
      EXPECT_TRUE(Poly::is_included_in(m1, ps[i]) && Poly::is_included_in(m1, ps[j]));
      EXPECT_TRUE(Poly::is_included_in(ps[i], h1) && Poly::is_included_in(ps[j], h1));
    }
  // x = y meets y = 1 in the point (1, 1); their hull is the whole plane.
  EXPECT_TRUE(Poly::is_equal(Poly::intersection(ps[0], ps[2]), framed({{1, 1, 1, 1}})));
  EXPECT_TRUE(Poly::convex_hull(ps[0], ps[2]).is_universe());
}

TEST_F(Combine, Failures) {
  Poly a = Poly::universe(1), b = Poly::universe(2);
  EXPECT_EQ(stop_of([&] { Poly::intersection(a, b); }).message,
            "poly: Incompatible dimensions in intersection function\n");
  EXPECT_EQ(stop_of([&] { Poly::convex_hull(a, b); }).message,
            "poly: Incompatible dimensions in convex_hull function\n");
  EXPECT_EQ(stop_of([&] {
              Poly::add_constraints(a, mat({{1, 0, 1, 1}}));
            }),
            (Stop{255, "poly: incompatible dimensions of polyhedron and constraints in add_constraints\n"}));
  EXPECT_EQ(stop_of([&] {
              Poly::add_frames(a, mat({{1, 0, 1, 1}}));
            }),
            (Stop{255, "poly: incompatible dimensions of polyhedron and frames in add_frames\n"}));
  // Too many rows for an incremental conversion.
  init(false, 6, 20);
  Poly tri = of({{1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}, {1, 4, -1, -1}});
  EXPECT_EQ(stop_of([&] {
              Poly::add_constraints(tri, mat({{1, 3, -1, 0}, {1, 3, 0, -1}}));
            }),
            (Stop{254, "too much constraints in cherni_add_and_minimize\n"}));
}

}  // namespace
