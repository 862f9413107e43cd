#include "helpers.h"

#include <csignal>
#include <set>

namespace {

using namespace polytest;

class PolyCherni : public ::testing::Test {
 protected:
  void SetUp() override { init(false); }
  void TearDown() override { init(false); }

  struct Out {
    std::unique_ptr<matrix_t> A, B;
    std::unique_ptr<satmat_t> sat;
    int countA = -1, countB = -1;
  };
  static Out minimize(Direction dir, const Rows& rows) {
    Out o;
    o.A = matrix_copy(mat(rows).rep());
    cherni_minimize(dir, o.A, o.B, o.sat, o.countA, o.countB);
    return o;
  }
};

TEST_F(PolyCherni, ConversionsOfThePositivityConstraintAlone) {
  // 1 >= 0 in dimension 2: the lines along y and x, and the origin.
  Out o = minimize(Direction::con_to_ray, {{1, 1, 0, 0}});
  EXPECT_EQ(rows_of(*o.B), (Rows{{0, 0, 0, 1}, {0, 0, 1, 0}, {1, 1, 0, 0}}));
  EXPECT_EQ(o.countB, 2);
  EXPECT_EQ(o.countA, 0);
  EXPECT_EQ(rows_of(*o.A), (Rows{{1, 1, 0, 0}}));
  EXPECT_EQ(bits_of(o.sat->p[0], 3), std::vector<int>{2});
  // Dimension 0: the single point.
  Out p = minimize(Direction::con_to_ray, {{1, 1}});
  EXPECT_EQ(rows_of(*p.B), (Rows{{1, 1}}));
  EXPECT_EQ(p.countB, 0);
}

TEST_F(PolyCherni, EmptySystemsLeaveNothing) {
  const Rows cases[] = {
      {{1, 1, 0}, {1, 0, 1}, {1, -1, -1}},           // x >= 0, x <= -1
      {{1, 1, 0, 0}, {0, -1, 1, 0}, {0, -2, 1, 0}},  // x = 1, x = 2
      {{1, 1, 0}, {0, 1, 0}},                        // 1 = 0
  };
  for (const Rows& rows : cases) {
    Out o = minimize(Direction::con_to_ray, rows);
    EXPECT_FALSE(o.A);
    EXPECT_FALSE(o.B);
    EXPECT_FALSE(o.sat);
    EXPECT_EQ(o.countA, 0);
    EXPECT_EQ(o.countB, 0);
  }
}

TEST_F(PolyCherni, DuplicateAndRedundantRowsAreDropped) {
  // The duplicate goes in the sort.
  Out d = minimize(Direction::con_to_ray, {{1, 1, 0}, {1, 0, 1}, {1, 0, 1}});
  EXPECT_EQ(d.A->nbrows, 2);
  // 2x >= 0 after x >= 0 is redundant during the conversion itself.
  auto A = matrix_copy(mat({{1, 1, 0}, {1, 0, 1}, {1, 0, 2}}).rep());
  matrix_sort_rows(*A);
  WorkAreas& w = work();
  w.rays->nbcolumns = 3;
  w.rays->nbrows = 2;
  satmat_reshape(*w.sat, 1);
  w.sat->nbrows = 2;
  for (int i = 0; i < 2; ++i) {
    vector_clear(w.rays->p[i], 3);
    mpz_set_ui(w.rays->p[i] + i + 1, 1);
    w.sat->p[i][0] = 0;
  }
  EXPECT_EQ(cherni_conversion(*A, 0, *w.rays, *w.sat, 2), 0);
  EXPECT_EQ(A->nbrows, 2);
  EXPECT_EQ(rows_of(*w.rays), (Rows{{1, 1, 0}, {1, 0, 1}}));  // the origin and the ray along x
  EXPECT_EQ(w.rays->nbrows, 2);
}

TEST_F(PolyCherni, AnEqualityFixesTheVariable) {
  // 1 >= 0, x = 1 in dimension 1: the single vertex x = 1.
  Out o = minimize(Direction::con_to_ray, {{1, 1, 0}, {0, -1, 1}});
  EXPECT_EQ(rows_of(*o.B), (Rows{{1, 1, 1}}));
  EXPECT_EQ(o.countB, 0);
  EXPECT_EQ(o.countA, 1);
  EXPECT_EQ(rows_of(*o.A), (Rows{{0, -1, 1}, {1, 1, 0}}));
  // The pivots of the equalities are positive and eliminated from the other rows:
  // x + y = 2, x - y = 0 gives x = 1, y = 1 and 1 >= 0 is the only inequality.
  Out e = minimize(Direction::con_to_ray, {{1, 1, 0, 0}, {0, -2, 1, 1}, {0, 0, 1, -1}, {1, 5, 1, 1}});
  EXPECT_EQ(e.countA, 2);
  EXPECT_EQ(rows_of(*e.A), (Rows{{0, -1, 0, 1}, {0, -1, 1, 0}, {1, 1, 0, 0}}));
  EXPECT_EQ(rows_of(*e.B), (Rows{{1, 1, 1, 1}}));
}

TEST_F(PolyCherni, FramesBackToConstraints) {
  // The segment 0 <= x <= 2 from its two vertices (and a duplicate).
  Out o = minimize(Direction::ray_to_con, {{1, 1, 2}, {1, 1, 0}, {1, 1, 2}});
  EXPECT_EQ(o.countB, 0);  // no equality
  EXPECT_EQ(o.countA, 0);  // no line
  std::set<std::vector<long>> got;
  for (const auto& r : rows_of(*o.B)) got.insert(r);
  EXPECT_EQ(got, (std::set<std::vector<long>>{{1, 0, 1}, {1, 2, -1}}));
  // A half-line from x = 1 along x, with a line along y.
  Out h = minimize(Direction::ray_to_con, {{1, 1, 1, 0}, {1, 0, 1, 0}, {0, 0, 0, 1}});
  EXPECT_EQ(h.countA, 1);
  EXPECT_EQ(rows_of(*h.B), (Rows{{1, 1, 0, 0}, {1, -1, 1, 0}}));
}

TEST_F(PolyCherni, SaturationRowAndDimensionExtension) {
  Matrix F = mat({{0, 0, 0, 1}, {1, 1, 0, 0}, {1, 1, 2, 0}});
  Vector c = vec({1, 0, 1, 0});  // x >= 0
  auto s = bitstring_alloc(1);
  cherni_saturation_row(F.rep(), c.data(), s.data());
  EXPECT_EQ(bits_of(s.data(), 3), std::vector<int>{2});

  // The segment 0 <= x <= 1 given one more, free, dimension.
  Out o = minimize(Direction::con_to_ray, {{1, 1, 0}, {1, 0, 1}, {1, 1, -1}});
  ASSERT_EQ(o.B->nbrows, 2);
  std::unique_ptr<satmat_t> satB;  // rows = frames, computed from satF and stored
  std::unique_ptr<matrix_t> outA, outB;
  std::unique_ptr<satmat_t> outSat;
  cherni_add_dimensions(o.A.get(), o.B.get(), satB, o.sat.get(), 1, outA, outB, outSat);
  ASSERT_TRUE(satB);
  EXPECT_EQ(satB->nbrows, 2);
  EXPECT_EQ(outA->nbcolumns, 4);
  EXPECT_EQ(outA->nbrows, o.A->nbrows);
  for (int i = 0; i < outA->nbrows; ++i) EXPECT_EQ(mpz_sgn(outA->p[i] + 3), 0);
  EXPECT_EQ(row_of(outB->p[0], 4), (std::vector<long>{0, 0, 0, 1}));
  EXPECT_EQ(outB->nbrows, 3);
  EXPECT_EQ(outSat->nbrows, 3);
  EXPECT_TRUE(bits_of(outSat->p[0], 3).empty());
  for (int i = 0; i < 2; ++i) EXPECT_EQ(bits_of(outSat->p[i + 1], 3), bits_of(satB->p[i], 3));
}

TEST_F(PolyCherni, LimitsEndTheProcess) {
  // The hypercube of dimension 4 has 16 vertices: more than 12 rays.
  init(false, 12, 20);
  Rows cube = {{1, 1, 0, 0, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    std::vector<long> lo(6, 0), hi(6, 0);
    lo[0] = hi[0] = 1;
    lo[2 + i] = 1;
    hi[1] = 1;
    hi[2 + i] = -1;
    cube.push_back(lo);
    cube.push_back(hi);
  }
  const Stop table_space{1, "? chernikova: out of table space\n"};
  EXPECT_EQ(stop_of([&] { minimize(Direction::con_to_ray, cube); }), table_space);
  init(false, 10, 20);
  EXPECT_EQ(stop_of([&] { minimize(Direction::con_to_ray, cube); }), table_space);
  // More columns than the library allows.
  init(false, 5000, 5);
  EXPECT_EQ(stop_of([&] { minimize(Direction::con_to_ray, cube); }),
            (Stop{255,
                  "poly: cannot create polyhedron with null, negative dimension, or dimension greater than "
                  "veltra_maxcolumns-veltra_dec\n"}));

  // Incremental: the rows held and added must stay below the row limit.
  init(false, 6, 20);
  Out o = minimize(Direction::con_to_ray, {{1, 1, 0}, {1, 0, 1}, {1, 1, -1}});
  matrix_sort_rows_with_sat(*o.A, *o.sat);
  auto satC = satmat_transpose(*o.sat, o.B->nbrows);
  Matrix more = mat({{1, 3, -1}, {1, 5, -1}, {1, 7, -1}});
  std::unique_ptr<matrix_t> A2, B2;
  std::unique_ptr<satmat_t> s2;
  int c1 = 0, c2 = 0;
  EXPECT_EQ(stop_of([&] {
              cherni_add_and_minimize(Direction::con_to_ray, *o.A, *o.B, *satC, o.countB, more.rep(), A2, B2, s2, c1,
                                      c2);
            }),
            (Stop{254, "too much constraints in cherni_add_and_minimize\n"}));
}

// The constraints 1 >= 0 and 0 <= x_i <= 1 for the first k of d variables.
Rows unit_box(int d, int k) {
  Rows box = {std::vector<long>(d + 2, 0)};
  box[0][0] = box[0][1] = 1;
  for (int i = 0; i < k; ++i) {
    std::vector<long> lo(d + 2, 0), hi(d + 2, 0);
    lo[0] = hi[0] = hi[1] = 1;
    lo[2 + i] = 1;
    hi[2 + i] = -1;
    box.push_back(lo);
    box.push_back(hi);
  }
  return box;
}

TEST_F(PolyCherni, WorkMatricesGrowAndAreReused) {
  // Hypercubes: 2^d distinct 0/1 vertices, whether the work matrices must grow
  // (d = 9 and 12 need more rows than a first conversion has, 12 more than the
  // conversion tests pairs by rows for) or are larger than needed.
  for (int d : {2, 9, 3, 12, 4}) {
    Out o = minimize(Direction::con_to_ray, unit_box(d, d));
    std::set<std::vector<long>> vertices;
    for (const auto& r : rows_of(*o.B)) {
      EXPECT_EQ(r[0], 1);
      EXPECT_EQ(r[1], 1);
      for (int j = 2; j < d + 2; ++j) EXPECT_TRUE(r[j] == 0 || r[j] == 1);
      vertices.insert(r);
    }
    EXPECT_EQ(vertices.size(), size_t{1} << d) << "dimension " << d;
    EXPECT_EQ(o.B->nbrows, 1 << d);
    EXPECT_EQ(o.A->nbrows, 2 * d);  // 1 >= 0 is implied by the bounds
  }
}

TEST_F(PolyCherni, WiderConversionsGiveTheResultsOfAreasSizedAtStart) {
  // The box 0 <= x_i <= 1 on the first k of d variables (the others free), then
  // x_0 <= x_1 added to it: conversions of 4, 30, 12, 300, 40 and 300 columns, one
  // after the other, so that the ray matrix widens twice (the second time to fewer
  // rows than the conversion starts from), against the same conversions with a ray
  // matrix as wide as the column limit from the start.
  constexpr int kLimit = 400;
  const std::pair<int, int> boxes[] = {{2, 1}, {28, 4}, {10, 4}, {298, 3}, {38, 5}, {298, 6}};
  struct Result {
    Rows A, B, A2, B2;
    std::vector<std::vector<int>> sat, sat2;
    int countA, countB, count2A, count2B;
    bool operator==(const Result&) const = default;
  };
  const auto sat_rows = [](const satmat_t& s, int columns) {
    std::vector<std::vector<int>> r;
    for (int i = 0; i < s.nbrows; ++i) r.push_back(bits_of(s.p[i], columns));
    return r;
  };
  const auto run = [&](bool wide_from_start) {
    init(false, 5000, kLimit);
    if (wide_from_start) {
      WorkAreas& w = work();
      delete w.rays;
      w.rays = new matrix_t(kRaysCoefficients / kLimit, kLimit, false);
    }
    std::vector<Result> results;
    for (auto [d, k] : boxes) {
      Out o = minimize(Direction::con_to_ray, unit_box(d, k));
      Result r{rows_of(*o.A), rows_of(*o.B), {}, {}, sat_rows(*o.sat, o.B->nbrows), {}, o.countA, o.countB, 0, 0};
      matrix_sort_rows_with_sat(*o.A, *o.sat);
      auto satC = satmat_transpose(*o.sat, o.B->nbrows);
      std::vector<long> order(d + 2, 0);
      order[0] = 1;
      order[2] = -1;
      order[3] = 1;
      Matrix more = mat({order});
      std::unique_ptr<matrix_t> A2, B2;
      std::unique_ptr<satmat_t> s2;
      cherni_add_and_minimize(Direction::con_to_ray, *o.A, *o.B, *satC, o.countB, more.rep(), A2, B2, s2, r.count2A,
                              r.count2B);
      r.A2 = rows_of(*A2);
      r.B2 = rows_of(*B2);
      r.sat2 = sat_rows(*s2, B2->nbrows);
      results.push_back(r);
    }
    return results;
  };
  const std::vector<Result> grown = run(false);
  const std::vector<Result> wide = run(true);
  ASSERT_EQ(grown.size(), wide.size());
  for (size_t i = 0; i < grown.size(); ++i) EXPECT_TRUE(grown[i] == wide[i]) << "box " << i;
  EXPECT_EQ(grown[5].B.size(), size_t{64 + 292});  // the vertices and the free lines
  init(false);
}

TEST_F(PolyCherni, InvalidFrameSystemsAreInternalFailures) {
  // Rays without a vertex are no polyhedron.
  EXPECT_EQ(internal_failure_of([] {
              minimize(Direction::ray_to_con, {{1, 0, 1}, {1, 0, -1}});
            }),
            "cherni: cherni_minimize ray_to_con: matrix of rays was not valid");
  // In strict mode, points whose epsilon cannot shrink to 0 (here the single point
  // x = 0 with epsilon 1) are refused as well.
  init(true);
  EXPECT_EQ(internal_failure_of([] {
              minimize(Direction::ray_to_con, {{1, 1, 1, 0}});
            }),
            "cherni: cherni_minimize ray_to_con: matrix of rays was not valid");
  init(false);
  Out o = minimize(Direction::con_to_ray, {{1, 1, 0}});
  std::unique_ptr<satmat_t> satB;
  std::unique_ptr<matrix_t> outA, outB;
  std::unique_ptr<satmat_t> outSat;
  EXPECT_EQ(internal_failure_of(
                [&] { cherni_add_dimensions(o.A.get(), o.B.get(), satB, o.sat.get(), 0, outA, outB, outSat); }),
            "cherni_add_dimensions : inconsistent dimension = 0");
}

}  // namespace
