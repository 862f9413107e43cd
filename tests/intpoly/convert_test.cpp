// Conversion between constraints and frames: small exact cases, the translation of
// frames, hypercubes and cross-polytopes, and the ray capacity.
#include "tests/intpoly/reference.h"
#include "tests/intpoly/util.h"

using namespace intpoly;
using polytest::error_of;
using polytest::matrix;
using polytest::printed;

namespace {

IntMatrix convert(const IntMatrix& m, int from_frame) {
  IntMatrix r;
  polyhedron_convert(m, r, from_frame);
  return r;
}

std::string text(const IntMatrix& m) {
  return printed([&](std::FILE* f) { m.print(f); });
}

TEST(Convert, HalfLineGivesOriginAndRay) {
  IntMatrix f = convert(matrix({{1, 1, 0}, {1, 0, 1}}), 0);
  EXPECT_EQ(text(f), text(matrix({{1, 1, 0}, {1, 0, 1}, {1, 0, 1}})));
}

TEST(Convert, ContradictionGivesNoVertex) {
  for (int c = 3; c <= 6; ++c) {
    IntMatrix f = convert(IntMatrix::empty_system(c), 0);
    for (int i = 0; i + 1 < f.rows(); ++i) EXPECT_EQ(f[i][c - 1], 0) << text(f);
  }
}

TEST(Convert, EqualityRemovesALineAndAddsNoRay) {
  // x1 = 0 over two variables: the line x2 and the vertex at the origin.
  IntMatrix f = convert(matrix({{0, 1, 0, 0}, {1, 0, 0, 1}}), 0);
  EXPECT_EQ(text(f), text(matrix({{0, 0, 1, 0}, {1, 0, 0, 1}, {1, 0, 0, 1}})));
  // Without it: two lines.
  IntMatrix g = convert(matrix({{1, 0, 0, 1}}), 0);
  EXPECT_EQ(text(g), text(matrix({{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}, {1, 0, 0, 1}})));
}

TEST(Convert, FrameWithVertexAtOriginIsNotTranslated) {
  IntMatrix frame = matrix({{1, 0, 0, 1}, {1, 3, 0, 1}, {1, 0, 0, 1}});
  IntMatrix out;
  IntVector a;
  EXPECT_EQ(frame_translate(frame, out, a), 0);
  EXPECT_EQ(a.size(), 4);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[3], 1);
  // The segment [0, 3] on x1 with x2 = 0.
  IntMatrix c = convert(frame, 1);
  std::vector<reftest::Row> expected =
      reftest::rows_of(matrix({{1, 1, 0, 0}, {1, -1, 0, 3}, {0, 0, 1, 0}, {1, 0, 0, 1}}));
  EXPECT_TRUE(reftest::implies(reftest::rows_of(c), expected)) << text(c);
  EXPECT_TRUE(reftest::implies(expected, reftest::rows_of(c))) << text(c);
}

TEST(Convert, FrameTranslationMovesTheFirstVertex) {
  // The ray x1, then the vertices (1, 1) and (3/2, 2).
  IntMatrix frame = matrix({{1, 1, 0, 0}, {1, 1, 1, 1}, {1, 3, 4, 2}, {1, 0, 0, 1}});
  IntMatrix out;
  IntVector a;
  ASSERT_EQ(frame_translate(frame, out, a), 1);
  EXPECT_EQ(printed([&](std::FILE* f) { a.print(f); }), "4 \n   1    1    1    1 \n");
  // (3/2, 2) - (1, 1) = (1/2, 1) = [1, 2, 1].
  EXPECT_EQ(text(out), text(matrix({{1, 1, 0, 0}, {1, 0, 0, 1}, {1, 1, 2, 2}, {1, 0, 0, 1}})));
  IntMatrix c = convert(frame, 1);
  // Every generator satisfies the constraints, and (0, 0) does not.
  for (int k = 0; k + 1 < c.rows(); ++k)
    for (int i = 0; i + 1 < frame.rows(); ++i) EXPECT_TRUE(satisfies(c[k], frame[i], 4));
  const int origin[] = {1, 0, 0, 1};
  bool excluded = false;
  for (int k = 0; k + 1 < c.rows(); ++k) excluded |= !satisfies(c[k], origin, 4);
  EXPECT_TRUE(excluded) << text(c);
}

TEST(Convert, FrameWithoutVertexTakesTheOriginFromItsLastRow) {
  // The ray x1 alone: its constraints are those of the half-line from the origin.
  IntMatrix c = convert(matrix({{1, 1, 0}, {1, 0, 1}}), 1);
  std::vector<reftest::Row> expected = reftest::rows_of(matrix({{1, 1, 0}, {1, 0, 1}}));
  EXPECT_TRUE(reftest::implies(reftest::rows_of(c), expected)) << text(c);
  EXPECT_TRUE(reftest::implies(expected, reftest::rows_of(c))) << text(c);
}

TEST(Convert, TranslationErrors) {
  IntMatrix out;
  IntVector a;
  // A point only on a line: nothing to translate to.
  Error e = error_of([&] { frame_translate(matrix({{0, 1, 1}, {1, 0, 1}}), out, a); });
  EXPECT_EQ(e.text(), "Error: no vertices\n");
  EXPECT_EQ(e.exit_code(), 2);
  IntMatrix c = matrix({{1, 1, 0}, {1, 0, 1}});
  Error b = error_of([&] { constraints_translate(c, IntVector{1, 2, 0}); });
  EXPECT_EQ(b.text(), "bad translation vector\n");
  EXPECT_EQ(b.exit_code(), 2);
}

// The frame of the hypercube is its 2^d vertices; its constraints come back as the 2d facets.
TEST(Convert, HypercubesUpToDimensionNine) {
  for (int d = 1; d <= 9; ++d) {
    IntMatrix f = convert(polytest::hypercube(d), 0);
    std::vector<reftest::Point> v, r;
    int lines, repeated;
    reftest::frame_points(f, v, r, lines, repeated);
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(repeated, 0);
    EXPECT_TRUE(r.empty());
    ASSERT_EQ(v.size(), std::size_t{1} << d);
    for (const auto& p : v)
      for (const auto& x : p) EXPECT_TRUE(x == 0 || x == 1);

    IntMatrix c = convert(f, 1);
    std::vector<reftest::Row> back = reftest::rows_of(c);
    int facets = 0;
    for (const auto& row : back) {
      int nonzero = 0;
      for (const auto& x : row.a) nonzero += x != 0;
      facets += nonzero > 0;
      if (nonzero > 0) {
        EXPECT_EQ(nonzero, 1);
      }
    }
    EXPECT_EQ(facets, 2 * d);
  }
}

TEST(Convert, CrossPolytopes) {
  for (int d = 2; d <= 7; ++d) {
    IntMatrix f = convert(polytest::cross_polytope(d), 0);
    std::vector<reftest::Point> v, r;
    int lines, repeated;
    reftest::frame_points(f, v, r, lines, repeated);
    EXPECT_EQ(lines + repeated + static_cast<int>(r.size()), 0);
    ASSERT_EQ(static_cast<int>(v.size()), 2 * d);
    for (const auto& p : v) {
      mpq_class s = 0;
      for (const auto& x : p) s += abs(x);
      EXPECT_EQ(s, 1);
    }
  }
}

TEST(Convert, MoreThan800RaysIsTheCapacityError) {
  Error e = error_of([] { convert(polytest::hypercube(10), 0); });
  EXPECT_EQ(e.text(), "not enough rays available\n");
  EXPECT_EQ(e.exit_code(), 2);
}

}  // namespace
