// Polyhedron operations: the edge cases, every operation on small exact cases, the
// errors, and a differential of intersection, inclusion, assignment, projection and
// hull on random bounded polyhedra against brute-force vertices.
#include <climits>

#include "tests/intpoly/reference.h"
#include "tests/intpoly/util.h"

using namespace intpoly;
using polytest::error_of;
using polytest::matrix;
using polytest::printed;

namespace {

// Matrices are compared through their printed text, which covers both shape and entries.
std::string text(const IntMatrix& m) {
  return printed([&](std::FILE* f) { m.print(f); });
}

// One variable: lo <= x <= hi.
Polyhedron segment(int lo, int hi) { return Polyhedron(matrix({{1, 1, -lo}, {1, -1, hi}, {1, 0, 1}}), true); }

// Two variables: a box.
Polyhedron box(int x0, int x1, int y0, int y1) {
  return Polyhedron(matrix({{1, 1, 0, -x0}, {1, -1, 0, x1}, {1, 0, 1, -y0}, {1, 0, -1, y1}, {1, 0, 0, 1}}), true);
}

// The polyhedron of the given generators (the sentinel appended).
Polyhedron of_frame(std::vector<std::vector<int>> rows) {
  // The closing generator [1, 0, ..., 0, 1] takes the width of the first row, so at least one row
  // is required; a generator with last entry d is the point of its middle entries divided by d.
  rows.push_back(std::vector<int>(rows[0].size(), 0));
  rows.back().front() = 1;
  rows.back().back() = 1;
  return Polyhedron(matrix(rows), false);
}

TEST(Polyhedron, EmptySystemIsEmptyAndStrictlyEmpty) {
  // empty_system(4) is read as a constraint matrix for one variable plus epsilon.
  Polyhedron p(IntMatrix::empty_system(4), true);
  EXPECT_TRUE(p.is_empty());
  EXPECT_TRUE(p.is_strict_empty());
  EXPECT_EQ(printed([&](std::FILE* f) { p.print(f); }), "EMPTY POLYHEDRON\n");
}

// With x >= epsilon and -x >= epsilon, epsilon is forced to 0, so the point x = 0, epsilon = 0
// exists but no point has epsilon > 0.
TEST(Polyhedron, StrictInequalitiesThroughEpsilon) {
  // x - epsilon >= 0, -x - epsilon >= 0, 1 - epsilon >= 0, epsilon >= 0.
  Polyhedron p(matrix({{1, -1, 1, 0}, {1, -1, -1, 0}, {1, -1, 0, 1}, {1, 1, 0, 0}, {1, 0, 0, 1}}), true);
  EXPECT_FALSE(p.is_empty());
  EXPECT_TRUE(p.is_strict_empty());
  // x - epsilon >= 0 alone has points with epsilon > 0.
  Polyhedron q(matrix({{1, -1, 1, 0}, {1, -1, 0, 1}, {1, 1, 0, 0}, {1, 0, 0, 1}}), true);
  EXPECT_FALSE(q.is_strict_empty());
}

TEST(Polyhedron, Inclusion) {
  Polyhedron p = segment(0, 1);
  Polyhedron q = segment(-1, 1);
  Polyhedron e = Polyhedron::empty_polyhedron(3);
  EXPECT_TRUE(p.is_included(p));
  EXPECT_TRUE(p.is_included(q));
  EXPECT_FALSE(q.is_included(p));
  EXPECT_TRUE(e.is_included(p));
  EXPECT_FALSE(p.is_included(e));
  EXPECT_TRUE(e.is_included(e));
  EXPECT_TRUE(p.equals(p));
  EXPECT_FALSE(p.equals(q));
  // A half-line is not included in a segment, a line not in a half-line.
  Polyhedron half(matrix({{1, 1, 0}, {1, 0, 1}}), true);
  Polyhedron line(matrix({{1, 0, 1}}), true);
  EXPECT_FALSE(half.is_included(q));
  EXPECT_FALSE(line.is_included(half));
  EXPECT_TRUE(half.is_included(line));
}

// x - 2 >= 0 on [0, 1] has no point, and the result prints exactly as the canonical empty system.
TEST(Polyhedron, IntersectionWithAContradictionIsTheEmptySystem) {
  Polyhedron p = segment(0, 1);
  p.intersect(matrix({{1, 1, -2}, {1, 0, 1}}));
  EXPECT_TRUE(p.is_empty());
  EXPECT_EQ(text(p.constraints()), text(IntMatrix::empty_system(3)));
  // Intersecting further keeps it empty.
  p.intersect(matrix({{1, 0, 1}}));
  EXPECT_TRUE(p.is_empty());
}

// increment(1) shifts x by +1 and both representations stay valid: x = 0 becomes rows x - 1 >= 0,
// 1 - x >= 0 and the vertex [1, 1, 1], i.e. x = 1; two decrements then give x = -1.
TEST(Polyhedron, IncrementKeepsBothSystems) {
  Polyhedron p(matrix({{1, 1, 0}, {1, -1, 0}, {1, 0, 1}}), true);  // x = 0 as two inequalities
  ASSERT_TRUE(p.constraints_valid() && p.frame_valid());
  p.increment(1);
  EXPECT_TRUE(p.constraints_valid());
  EXPECT_TRUE(p.frame_valid());
  EXPECT_EQ(text(p.constraints()), text(matrix({{1, 1, -1}, {1, -1, 1}, {1, 0, 1}})));
  EXPECT_EQ(text(p.frame()), text(matrix({{1, 1, 1}, {1, 0, 1}})));
  p.decrement(1).decrement(1);
  EXPECT_EQ(text(p.constraints()), text(matrix({{1, 1, 1}, {1, -1, -1}, {1, 0, 1}})));
  EXPECT_EQ(text(p.frame()), text(matrix({{1, -1, 1}, {1, 0, 1}})));
}

// Widening [0, 1] by [0, 2] drops the bound x <= 1 that p2 breaks and keeps x >= 0.
TEST(Polyhedron, Widenings) {
  Polyhedron p1 = segment(0, 1);
  Polyhedron p2 = segment(0, 2);
  Polyhedron w = Polyhedron::widening(p1, p2);
  Polyhedron half(matrix({{1, 1, 0}, {1, 0, 1}}), true);
  EXPECT_TRUE(w.equals(half));

  // Of the listed rows, 10 - x >= 0 holds on p2 and is kept, while 1 - x >= 0 does not, so the
  // result is [0, 10].
  Polyhedron lw = Polyhedron::limited_widening(p1, p2, matrix({{1, -1, 10}, {1, -1, 1}, {1, 0, 1}}));
  Polyhedron s010 = segment(0, 10);
  EXPECT_TRUE(lw.equals(s010)) << printed([&](std::FILE* f) { lw.print(f); });

  // The bounds of p1's vertices (0 <= x <= 1): p2 keeps only x >= 0.
  Polyhedron bw = Polyhedron::bounded_widening(p1, p2, matrix({{1, 0, 1}}));
  EXPECT_TRUE(bw.equals(half));
  Polyhedron bw10 = Polyhedron::bounded_widening(p1, p2, matrix({{1, -1, 10}, {1, 0, 1}}));
  Polyhedron s10 = segment(0, 10);
  EXPECT_TRUE(bw10.equals(s10));

  // An empty first operand gives the second.
  Polyhedron e = Polyhedron::empty_polyhedron(3);
  // An empty first operand returns the second operand unchanged.
  Polyhedron we = Polyhedron::widening(e, p2);
  EXPECT_TRUE(we.equals(p2));
}

// When p1 is not inside p2 the widening prints the warning on both streams and also replaces p2
// itself by a polyhedron equal to [0, 3].
TEST(Polyhedron, WideningWarnsAndEnlargesItsSecondOperand) {
  Polyhedron p1 = segment(0, 3);
  Polyhedron p2 = segment(1, 2);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Polyhedron w = Polyhedron::widening(p1, p2);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  const char* warning = "Warning: the first operand of the widenning is not included in the second one\n";
  EXPECT_EQ(out, warning);
  EXPECT_EQ(err, warning);
  Polyhedron s03 = segment(0, 3);
  EXPECT_TRUE(p2.equals(s03));
  EXPECT_TRUE(w.equals(s03));

  Polyhedron q2 = segment(1, 2);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Polyhedron::limited_widening(p1, q2, matrix({{1, 0, 1}}));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Warning: the first operand of the limited widenning is not included in the second one\n");
  // Ends the stderr capture started above; its content is not checked here.
  testing::internal::GetCapturedStderr();
}

TEST(Polyhedron, Assignments) {
  // x1 := (x1 + 2 x2 + 1) / 2 on the unit square.
  Polyhedron p = box(0, 1, 0, 1);
  // IntVector layout: v[0] the denominator, then one coefficient per variable, then the constant.
  // The unit square's vertices (0,0), (1,0), (0,1), (1,1) map to (1/2,0), (1,0), (3/2,1), (2,1),
  // the four generators below.
  p.assign(1, IntVector{2, 1, 2, 1});
  Polyhedron expected = of_frame({{1, 1, 0, 2}, {1, 1, 0, 1}, {1, 3, 2, 2}, {1, 2, 1, 1}});
  EXPECT_TRUE(p.equals(expected));
  // x2 := 0.
  Polyhedron q = box(1, 3, 2, 5);
  q.set_zero(2);
  Polyhedron flat = box(1, 3, 0, 0);
  EXPECT_TRUE(q.equals(flat));
  // Assignments on an empty polyhedron do nothing.
  Polyhedron e = Polyhedron::empty_polyhedron(4);
  // The operations return the polyhedron, so they chain; on an empty polyhedron each one leaves it
  // empty.
  e.assign(1, IntVector{1, 0, 0, 5}).increment(2).set_zero(1);
  EXPECT_TRUE(e.is_empty());
}

TEST(Polyhedron, GeneratorsAndHull) {
  Polyhedron p = segment(0, 1);
  p.add_generator(IntVector{1, 3, 1});
  Polyhedron s03 = segment(0, 3);
  EXPECT_TRUE(p.equals(s03));
  // A last entry of 0 makes a ray, here the direction +x.
  p.add_generator(IntVector{1, 1, 0});  // a ray: x >= 0
  Polyhedron half(matrix({{1, 1, 0}, {1, 0, 1}}), true);
  EXPECT_TRUE(p.equals(half));

  Polyhedron q = segment(0, 1);
  // hull takes a generator matrix: the point -5/2 as [1, -5, 2] plus the closing row; the expected
  // rows are 2x + 5 >= 0 and 1 - x >= 0.
  q.hull(matrix({{1, -5, 2}, {1, 0, 1}}));
  Polyhedron expected(matrix({{1, 2, 5}, {1, -1, 1}, {1, 0, 1}}), true);  // -5/2 <= x <= 1
  EXPECT_TRUE(q.equals(expected));

  Polyhedron e = Polyhedron::empty_polyhedron(3);
  // add_generator leaves an empty polyhedron empty, while hull below makes it the single point 4.
  e.add_generator(IntVector{1, 3, 1});
  EXPECT_TRUE(e.is_empty());
  e.hull(matrix({{1, 4, 1}, {1, 0, 1}}));
  EXPECT_FALSE(e.is_empty());
  Polyhedron four = segment(4, 4);
  EXPECT_TRUE(e.equals(four));
}

TEST(Polyhedron, Dimensions) {
  Polyhedron p = segment(0, 1);
  // dimension() counts columns, kind and constant included; the new variable is fixed at 0.
  Polyhedron q = p.add_dimension();
  EXPECT_EQ(q.dimension(), 4);
  Polyhedron expected = box(0, 1, 0, 0);
  EXPECT_TRUE(q.equals(expected));
  EXPECT_EQ(Polyhedron::empty_polyhedron(3).add_dimension().dimension(), 4);

  // The triangle (0, 0), (2, 0), (0, 3) without x1 is 0 <= x2 <= 3.
  Polyhedron t = of_frame({{1, 0, 0, 1}, {1, 2, 0, 1}, {1, 0, 3, 1}});
  Polyhedron r = t.remove_variable(1);
  EXPECT_EQ(r.dimension(), 3);
  Polyhedron s03 = segment(0, 3);
  EXPECT_TRUE(r.equals(s03));
  Polyhedron r2 = t.remove_variable(2);
  Polyhedron s02 = segment(0, 2);
  EXPECT_TRUE(r2.equals(s02));
}

TEST(Polyhedron, MinimizeDropsRedundantRows) {
  // x + 1 >= 0 is implied by x >= 0 and 5 - x >= 0 by 1 - x >= 0, so minimize should keep two rows
  // in x besides the closing row.
  Polyhedron p(matrix({{1, 1, 0}, {1, 1, 1}, {1, -1, 1}, {1, -1, 5}, {1, 0, 1}}), true);
  p.minimize();
  const IntMatrix& c = p.constraints();
  int with_variable = 0;
  for (int i = 0; i + 1 < c.rows(); ++i) with_variable += c[i][1] != 0;
  EXPECT_EQ(with_variable, 2) << text(c);
  Polyhedron s01 = segment(0, 1);
  EXPECT_TRUE(p.equals(s01));
}

TEST(Polyhedron, CopiesAreDeep) {
  Polyhedron p = segment(0, 1);
  Polyhedron c = p.copy();
  c.increment(1);
  Polyhedron s01 = segment(0, 1);
  Polyhedron s12 = segment(1, 2);
  EXPECT_TRUE(p.equals(s01));
  EXPECT_TRUE(c.equals(s12));
  Polyhedron f = of_frame({{1, 2, 1}});
  Polyhedron fc = f.copy();
  EXPECT_FALSE(fc.constraints_valid() && !fc.frame_valid());
  Polyhedron two = segment(2, 2);
  EXPECT_TRUE(fc.equals(two));
  EXPECT_TRUE(Polyhedron::empty_polyhedron(3).copy().is_empty());
}

TEST(Polyhedron, Print) {
  Polyhedron p(matrix({{1, 1, 0}, {1, 0, 1}}), true);
  // A size line "rows columns" precedes each matrix, and each entry is right-aligned in four
  // places followed by a space; the half-line's frame is the ray, the origin and the closing row.
  EXPECT_EQ(printed([&](std::FILE* f) { p.print(f); }),
            "CONSTRAINTS\n2 3\n   1    1    0 \n   1    0    1 \n"
            "FRAME\n3 3\n   1    1    0 \n   1    0    1 \n   1    0    1 \n");
}

// Polyhedron errors exit with code 2, unlike the cut errors' code 1.
TEST(Polyhedron, Errors) {
  struct Case {
    const char* text;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"Error: inconsistent polyhedron comparison\n",
       [] {
         Polyhedron b = box(0, 1, 0, 1);
         segment(0, 1).is_included(b);
       }},
      {"Error: inconsistent assignment\n",
       [] {
         // The assignment vector must have the polyhedron's column count, four for a box.
         box(0, 1, 0, 1).assign(1, IntVector{1, 1, 0});
       }},
      {"Error: left part out of range\n",
       [] {
         // The assigned variable must lie in 1..n; 0 and 3 are rejected for two variables.
         box(0, 1, 0, 1).assign(0, IntVector{1, 1, 0, 0});
       }},
      {"Error: left part out of range\n",
       [] {
         box(0, 1, 0, 1).assign(3, IntVector{1, 1, 0, 0});
       }},
      {"Error: non-positive denominator in assignment\n",
       [] {
         box(0, 1, 0, 1).assign(1, IntVector{0, 1, 0, 0});
       }},
      {"Error: non-positive denominator in assignment\n",
       [] {
         box(0, 1, 0, 1).assign(1, IntVector{-2, 1, 0, 0});
       }},
      {"Error: inconsistent element adjunction\n",
       [] {
         segment(0, 1).add_generator(IntVector{1, 0, 0, 1});
       }},
      {"Error: inconsistent intersection\n",
       [] {
         segment(0, 1).intersect(matrix({{1, 0, 0, 1}}));
       }},
      {"Error: inconsistent hull\n",
       [] {
         segment(0, 1).hull(matrix({{1, 0, 0, 1}}));
       }},
      {"Error: variable out of range\n", [] { segment(0, 1).increment(0); }},
      {"Error: variable out of range\n", [] { segment(0, 1).decrement(2); }},
      {"Error: variable out of range\n", [] { segment(0, 1).set_zero(2); }},
      {"Error: variable out of range\n", [] { Polyhedron::empty_polyhedron(3).increment(5); }},
      {"Error: try to delete a variable out of the domain\n", [] { box(0, 1, 0, 1).remove_variable(0); }},
      {"Error: try to delete a variable out of the domain\n", [] { box(0, 1, 0, 1).remove_variable(3); }},
      {"Error: polyhedron matrix without its closing row [1, 0, ..., 0, 1]\n",
       [] {
         Polyhedron(matrix({{1, 1, 0}}), true);
       }},
      // x <= INT_MAX moved up by one: the constant leaves 32 bits.
      {"Error: integer overflow in polyhedra computation\n",
       [] {
         // The range of the variable is checked even on an empty polyhedron.
         Polyhedron(matrix({{1, -1, INT_MAX}, {1, 0, 1}}), true).increment(1);
       }},
      {"Error: integer overflow in polyhedra computation\n",
       [] {
         // x := 4x on x <= 2^30 needs the bound 2^32, beyond a 32-bit int.
         Polyhedron(matrix({{1, 1, 0}, {1, -1, 1 << 30}, {1, 0, 1}}), true).assign(1, IntVector{1, 4, 0});
       }},
  };
  for (const Case& c : cases) {
    Error e = error_of(c.run);
    EXPECT_EQ(e.text(), c.text);
    EXPECT_EQ(e.exit_code(), 2) << c.text;
  }
}

// ---- differential on random bounded polyhedra ------------------------------------

// n variables boxed in [-6, 6], cut by up to three random rows (some equalities).
IntMatrix random_polytope(std::mt19937& rng, int n) {
  // Each variable gets x_j + 6 >= 0 and 6 - x_j >= 0, so every result is bounded and its frame
  // should hold only vertices.
  std::vector<std::vector<int>> rows;
  for (int j = 0; j < n; ++j) {
    std::vector<int> lo(n + 2, 0), hi(n + 2, 0);
    lo[0] = hi[0] = 1;
    lo[1 + j] = 1;
    lo[n + 1] = 6;
    hi[1 + j] = -1;
    hi[n + 1] = 6;
    rows.push_back(lo);
    rows.push_back(hi);
  }
  const int cuts = static_cast<int>(rng() % 4);
  for (int k = 0; k < cuts; ++k) {
    std::vector<int> r(n + 2, 0);
    // About one cut in five is an equality; coefficients are in -4..4 and constants in -4..8.
    r[0] = rng() % 5 == 0 ? 0 : 1;
    for (int j = 1; j <= n; ++j) r[j] = static_cast<int>(rng() % 9) - 4;
    r[n + 1] = static_cast<int>(rng() % 13) - 4;
    rows.push_back(r);
  }
  std::vector<int> s(n + 2, 0);
  s[0] = s[n + 1] = 1;
  rows.push_back(s);
  return matrix(rows);
}

// The frame of a bounded polyhedron must have no lines and no rays; repeated generators are not
// checked. The vertices come back sorted, as from reftest::vertices.
std::vector<reftest::Point> frame_vertices(Polyhedron& p) {
  std::vector<reftest::Point> v, r;
  int lines, repeated;
  reftest::frame_points(p.frame(), v, r, lines, repeated);
  EXPECT_EQ(lines + static_cast<int>(r.size()), 0);
  return v;
}

bool contains(const std::vector<reftest::Point>& set, const reftest::Point& p) {
  return std::find(set.begin(), set.end(), p) != set.end();
}

// Each row but the closing one is evaluated in exact rationals: equalities must give 0,
// inequalities a value >= 0.
bool satisfies_all(Polyhedron& p, const reftest::Point& x) {
  const IntMatrix& c = p.constraints();
  for (int k = 0; k + 1 < c.rows(); ++k) {
    mpq_class s = c[k][c.columns() - 1];
    for (std::size_t j = 0; j < x.size(); ++j) s += c[k][j + 1] * x[j];
    if (c[k][0] == 0 ? s != 0 : s < 0) return false;
  }
  return true;
}

// Every vertex of `result` is in `candidates`, and every candidate is in `result`:
// result is the convex hull of the candidates.
void expect_hull_of(Polyhedron& result, const std::vector<reftest::Point>& candidates, const std::string& where) {
  for (const auto& v : frame_vertices(result)) EXPECT_TRUE(contains(candidates, v)) << where;
  for (const auto& c : candidates) EXPECT_TRUE(satisfies_all(result, c)) << where;
}

TEST(PolyhedronDifferential, OperationsOnRandomPolytopes) {
  std::mt19937 rng(31337);
  for (int round = 0; round < 150; ++round) {
    // Two or three variables; `where` holds both matrices for failure messages.
    const int n = 2 + static_cast<int>(rng() % 2);
    IntMatrix a = random_polytope(rng, n), b = random_polytope(rng, n);
    const std::string where = text(a) + text(b);
    Polyhedron p(a, true), q(b, true);
    const auto va = reftest::vertices(reftest::rows_of(a), n);
    const auto vb = reftest::vertices(reftest::rows_of(b), n);
    ASSERT_EQ(p.is_empty(), va.empty()) << where;
    if (!p.is_empty()) {
      ASSERT_EQ(frame_vertices(p), va) << where;
    }

    // Inclusion against Fourier-Motzkin.
    const bool included = va.empty() || reftest::implies(reftest::rows_of(a), reftest::rows_of(b));
    EXPECT_EQ(p.is_included(q), included) << where;

    // Intersection: the vertices of both systems together.
    std::vector<reftest::Row> both = reftest::rows_of(a);
    for (const auto& r : reftest::rows_of(b)) both.push_back(r);
    Polyhedron i = p.copy();
    i.intersect(b);
    const auto vi = reftest::vertices(both, n);
    EXPECT_EQ(i.is_empty(), vi.empty()) << where;
    if (!vi.empty()) {
      EXPECT_EQ(frame_vertices(i), vi) << where;
    }
    // Hull, assignment and projection need both operands non-empty, since the hull uses q's frame.
    if (p.is_empty() || q.is_empty()) continue;

    // Hull: of the two vertex sets.
    Polyhedron h = p.copy();
    h.hull(q.frame());
    std::vector<reftest::Point> union_v = va;
    union_v.insert(union_v.end(), vb.begin(), vb.end());
    expect_hull_of(h, union_v, where);

    // Assignment x_j := (v . x + v_{n+1}) / v_0: the image of the vertices.
    IntVector v(n + 2);
    // Denominator in 1..3, coefficients and constant in -3..3; j is a variable index in 1..n.
    v[0] = 1 + static_cast<int>(rng() % 3);
    for (int k = 1; k <= n + 1; ++k) v[k] = static_cast<int>(rng() % 7) - 3;
    const int j = 1 + static_cast<int>(rng() % n);
    std::vector<reftest::Point> image;
    for (auto x : va) {
      // s is computed from the vertex before x_j is overwritten, so every term uses the old
      // coordinates.
      mpq_class s = v[n + 1];
      for (int k = 0; k < n; ++k) s += v[k + 1] * x[k];
      x[j - 1] = s / v[0];
      image.push_back(x);
    }
    Polyhedron as = p.copy();
    as.assign(j, v);
    expect_hull_of(as, image, where);

    // Projection: the vertices without x_j.
    std::vector<reftest::Point> projected;
    for (auto x : va) {
      x.erase(x.begin() + (j - 1));
      projected.push_back(x);
    }
    Polyhedron pr = p.remove_variable(j);
    expect_hull_of(pr, projected, where);
  }
}

}  // namespace
