/*
 * Checks the `Poly` value: the universe and the empty polyhedron, lazy conversion of constraint
 * systems into frames, completion of a frames-only representation, the positivity-constraint
 * requirement, the raw printers and the `ok` invariant check. Copies of a `Poly` share one
 * representation, so a conversion triggered through one copy shows through all of them. The tests
 * switch strict mode and limits with `init`; the fixture resets to non-strict defaults before and
 * after each test.
 */
#include "helpers.h"

#include "numeric/base/failure.h"

#include <functional>

namespace {

using namespace polytest;

class PolyValue : public ::testing::Test {
 protected:
  void SetUp() override { init(false); }
  void TearDown() override { init(false); }
};

TEST_F(PolyValue, UniverseHoldsBothMinimalSystems) {
  struct Case {
    bool strict;
    int n;
    Rows C, F;
    std::vector<std::vector<int>> satC;
  };
  // In strict mode the epsilon column comes after the constant, so rows gain a column. The
  // universe's `satC` holds one row per frame and, in every case here, `veltra_dec - 1` constraint
  // bits.
  const Case cases[] = {
      {false, 1, {{1, 1, 0}}, {{0, 0, 1}, {1, 1, 0}}, {{}, {0}}},
      {false, 2, {{1, 1, 0, 0}}, {{0, 0, 0, 1}, {0, 0, 1, 0}, {1, 1, 0, 0}}, {{}, {}, {0}}},
      {true, 1, {{1, 0, 1, 0}, {1, 1, -1, 0}}, {{0, 0, 0, 1}, {1, 1, 0, 0}, {1, 1, 1, 0}}, {{}, {1}, {0}}},
      // No variable: the one point of the space without variables.
      {false, 0, {{1, 1}}, {{1, 1}}, {{0}}},
      {true, 0, {{1, 0, 1}, {1, 1, -1}}, {{1, 1, 0}, {1, 1, 1}}, {{1}, {0}}},
  };
  for (const Case& c : cases) {
    init(c.strict);
    Poly u = Poly::universe(c.n);
    // Status as observed in this file: 0 after `of_constraints` before any query, 1 once the
    // polyhedron is known to be empty, 2 once it is converted or built with both systems.
    EXPECT_EQ(u.status(), 2);
    EXPECT_EQ(u.dim(), c.n);
    EXPECT_EQ(rows_of(*u.rep().C), c.C);
    EXPECT_EQ(rows_of(*u.rep().F), c.F);
    EXPECT_TRUE(u.rep().C->sorted && u.rep().F->sorted);
    ASSERT_TRUE(u.rep().satC);
    EXPECT_FALSE(u.rep().satF);
    for (size_t i = 0; i < c.satC.size(); ++i) EXPECT_EQ(bits_of(u.rep().satC->p[i], veltra_dec - 1), c.satC[i]);
    EXPECT_EQ(u.nbeq(), 0);
    EXPECT_EQ(u.nbline(), c.n);
    EXPECT_TRUE(u.is_universe());
    EXPECT_FALSE(u.is_empty());

    // The conversion of the universe's constraints gives the same frames.
    Poly p = Poly::of_constraints(Matrix(matrix_copy(*u.rep().C)));
    EXPECT_EQ(p.status(), 0);
    EXPECT_TRUE(p.is_universe());
    EXPECT_EQ(rows_of(*p.rep().F), c.F);
    EXPECT_EQ(p.nbline(), c.n);
  }
}

TEST_F(PolyValue, UniverseDimensionLimits) {
  // With 7 columns and `veltra_dec` 2, at most 5 variables fit. `universe(5)` has 6 frames (the 5
  // lines plus the vertex row), and one more variable is refused.
  init(false, 5000, 7);
  EXPECT_EQ(Poly::universe(5).nbframes(), 6);
  const Stop creation{255,
                      "poly: cannot create polyhedron with null, negative dimension, or dimension greater than "
                      "veltra_maxcolumns-veltra_dec\n"};
  EXPECT_EQ(stop_of([] { Poly::universe(6); }), creation);
  EXPECT_EQ(stop_of([] { Poly::universe(-1); }), creation);
  // Eight columns mean 6 variables. A single column or a 0×0 matrix gives a negative dimension,
  // which is refused the same way.
  EXPECT_EQ(stop_of([] { Poly::of_constraints(mat({{1, 1, 0, 0, 0, 0, 0, 0}})); }), creation);
  EXPECT_EQ(stop_of([] { Poly::of_constraints(mat({{1}})); }), creation);
  EXPECT_EQ(stop_of([] { Poly::of_constraints(Matrix::make(0, 0)); }), creation);
}

TEST_F(PolyValue, EmptyHoldsNothing) {
  // A default-constructed `Poly` is empty with dimension 0. `empty(n)` keeps `n` but holds neither
  // matrix.
  Poly none;
  EXPECT_TRUE(none.is_empty());
  EXPECT_EQ(none.dim(), 0);
  for (int n : {3, 0}) {
    Poly e = Poly::empty(n);
    EXPECT_EQ(e.status(), 1);
    EXPECT_TRUE(e.is_empty());
    EXPECT_FALSE(e.is_universe());
    EXPECT_EQ(e.dim(), n);
    EXPECT_EQ(e.nbconstraints(), 0);
    EXPECT_EQ(e.nbframes(), 0);
    EXPECT_EQ(e.nbeq(), 0);
    EXPECT_EQ(e.nbline(), 0);
    EXPECT_FALSE(e.constraints());
    EXPECT_FALSE(e.frames());
  }
}

TEST_F(PolyValue, ConstraintsAreConvertedOnDemandAndOnce) {
  // 1 >= 0, x >= 1, x <= 0
  Poly p = Poly::of_constraints(mat({{1, 1, 0}, {1, -1, 1}, {1, 0, -1}}));
  // `alias` shares `p`'s representation: conversion is deferred until `is_empty`, and its result
  // shows up in `alias`'s status.
  Poly alias = p;
  EXPECT_EQ(p.status(), 0);
  EXPECT_EQ(p.dim(), 1);
  ASSERT_TRUE(p.constraints());
  EXPECT_FALSE(p.frames());
  EXPECT_TRUE(p.is_empty());
  EXPECT_EQ(alias.status(), 1);

  // 0 <= x <= 2: the counts complete the polyhedron.
  Matrix m = mat({{1, 2, -1}, {1, 0, 1}, {1, 1, 0}, {1, 0, 1}});
  Poly s = Poly::of_constraints(m);
  m.set(0, 1, 7);  // the polyhedron holds a copy
  EXPECT_EQ(s.nbconstraints(), 2);
  EXPECT_EQ(s.status(), 2);
  EXPECT_EQ(s.nbframes(), 2);
  EXPECT_EQ(s.nbeq(), 0);
  EXPECT_EQ(s.nbline(), 0);
  EXPECT_FALSE(s.is_universe());
  EXPECT_FALSE(s.is_empty());
  Matrix c = *s.constraints();
  c.set(0, 0, 0);
  EXPECT_NE(mpz_sgn(s.rep().C->p[0]), 0);  // constraints() is a copy

  // A point: one equality, one vertex.
  Poly q = Poly::of_constraints(mat({{1, 1, 0, 0}, {0, -3, 1, 0}, {0, 0, 0, 1}}));
  EXPECT_EQ(q.nbeq(), 2);
  EXPECT_EQ(rows_of(*q.rep().F), (Rows{{1, 1, 3, 0}}));
}

TEST_F(PolyValue, FramesOnlyAreCompletedOnDemand) {
  // The frames are the vertex at the origin and the ray along x. Only frames are set, so
  // constraints are derived on the first count query: x >= 0 and 1 >= 0.
  auto rep = std::make_shared<poly_t>();
  rep->dim = 1;
  rep->F = matrix_copy(mat({{1, 1, 0}, {1, 0, 1}}).rep());  // x >= 0
  Poly p(rep);
  EXPECT_EQ(p.status(), 2);
  EXPECT_FALSE(p.constraints());
  EXPECT_FALSE(p.is_empty());
  EXPECT_EQ(p.nbconstraints(), 2);
  EXPECT_EQ(rows_of(p.constraints()->rep()), (Rows{{1, 0, 1}, {1, 1, 0}}));
  EXPECT_EQ(p.nbline(), 0);
}

// A system must contain or imply the positivity constraints, else it would read as empty.
TEST_F(PolyValue, PositivityMustHoldOrFollow) {
  struct Case {
    bool strict;
    Rows rows;
    int outcome;  // 0 refused, 1 empty, 2 not empty
  };
  const Case cases[] = {
      {false, {{1, 0, 1}}, 0},                          // x >= 0 alone
      {false, {{0, 0, 1}}, 0},                          // x = 0 alone
      {false, {{1, 0, 1}, {1, -1, -1}}, 0},             // x >= 0, x <= -1, without 1 >= 0
      {false, {{1, 0, 1}, {1, 1, -1}}, 2},              // 0 <= x <= 1 implies 1 >= 0
      {false, {{1, 0, 1}, {1, 1, -1}, {1, -2, 1}}, 1},  // and with x >= 2, empty
      {false, {{1, 3, 0}, {1, 0, 1}}, 2},               // 3 >= 0
      {false, Rows{}, 0},
      {true, {{1, 1, 0, 0}, {1, 0, 0, 1}}, 0},  // strict mode wants the epsilon rows
      {true, {{1, 0, 1, 0}, {1, 1, -1, 0}, {1, 0, -1, 1}}, 2},
      {true, {{1, 0, 2, 0}, {1, 3, -3, 0}}, 2},
  };
  for (const Case& c : cases) {
    init(c.strict);
    // An empty system still needs `veltra_dec + 1` columns to have dimension 1.
    Matrix m = c.rows.empty() ? Matrix::make(0, veltra_dec + 1) : mat(c.rows);
    if (c.outcome == 0) {
      try {
        Poly::of_constraints(m);
        ADD_FAILURE() << "accepted";
      } catch (const numeric::InvalidArgument& e) {
        EXPECT_EQ(e.text(), "Poly.of_constraints: the system lacks the positivity constraint");
      }
      continue;
    }
    Poly p = Poly::of_constraints(m);
    EXPECT_EQ(p.is_empty(), c.outcome == 1);
  }
}

TEST_F(PolyValue, RawPrinterAndDimensionCheck) {
  Poly u = Poly::universe(1);
  // The raw print shows each matrix that is present. The saturation matrix shows as "rows words"
  // followed by bit words, with bit 0 as the leftmost digit.
  EXPECT_EQ(printed([&](std::FILE* f) { u.print(f); }),
            "polyhedron of dim 1\n"
            "Constraints: 1 3\n  1   1   0 \n"
            "Frames: 2 3\n  0   0   1 \n  1   1   0 \n"
            "satC: 2 1\n0000,0000 0000,0000 \n1000,0000 0000,0000 \n");
  EXPECT_EQ(printed([&](std::FILE* f) { Poly::empty(2).print(f); }), "empty polyhedron\n");
  Poly c = Poly::of_constraints(mat({{1, 1, 0}}));
  EXPECT_EQ(printed([&](std::FILE* f) { c.print(f); }), "polyhedron of dim 1\nConstraints: 1 3\n  1   1   0 \n");
  // Minimising a constraints-only polyhedron adds its frames and stores the saturation as `satF`
  // instead of `satC`.
  c.minimize();
  EXPECT_EQ(printed([&](std::FILE* f) { c.print(f); }),
            "polyhedron of dim 1\n"
            "Constraints: 1 3\n  1   1   0 \n"
            "Frames: 2 3\n  0   0   1 \n  1   1   0 \n"
            "satF: 1 1\n0100,0000 0000,0000 \n");

  poly_check_dimensions(u, c, "intersection");  // same dimension: nothing happens
  // The raw prints of both arguments follow the message.
  EXPECT_EQ(stop_of([&] { poly_check_dimensions(c, Poly::empty(2), "intersection"); }),
            (Stop{255, "poly: Incompatible dimensions in intersection function\n",
                  "polyhedron of dim 1\n"
                  "Constraints: 1 3\n  1   1   0 \n"
                  "Frames: 2 3\n  0   0   1 \n  1   1   0 \n"
                  "satF: 1 1\n0100,0000 0000,0000 \n"
                  "empty polyhedron\n"}));
}

// The unit square with the positivity constraint given redundantly; every
// corruption of its minimised representation breaks one invariant.
TEST_F(PolyValue, OkChecksTheRepresentation) {
  // The unit square's 4 bounds plus a redundant 1 >= 0. Minimisation leaves 4 constraints and 4
  // vertices.
  const Rows square = {{1, 0, 1, 0}, {1, 1, -1, 0}, {1, 0, 0, 1}, {1, 1, 0, -1}, {1, 1, 0, 0}};
  auto minimised = [&] {
    Poly p = Poly::of_constraints(mat(square));
    p.minimize();
    return p;
  };
  // Minimisation may keep either saturation matrix, so corruptions go into whichever one exists.
  auto sat = [](poly_t& r) -> satmat_t& { return r.satF ? *r.satF : *r.satC; };
  const struct {
    const char* what;
    std::function<void(poly_t&)> corrupt;
  } cases[] = {
      {"a dimension that is not the columns'", [](poly_t& r) { r.dim = 3; }},
      {"an equality counted that is an inequality", [](poly_t& r) { r.nbeq = 1; }},
      {"a line counted that is a ray", [](poly_t& r) { r.nbline = 1; }},
      {"a frame outside a constraint", [](poly_t& r) { mpz_set_si(r.C->p[0] + 1, -5); }},
      {"a saturation bit flipped", [&](poly_t& r) { sat(r).p[0][0] ^= word_t{1} << 63; }},
      {"a constraint twice, with its saturation row",
       [&](poly_t& r) {
         // Row 1 becomes a copy of row 0, and its saturation is made consistent so that only the
         // duplication breaks an invariant. With `satF` (a row per constraint) the row is copied;
         // with `satC` (a bit per constraint) bit 1 is flipped wherever it differs from bit 0.
         for (int j = 0; j < r.C->nbcolumns; ++j) mpz_set(r.C->p[1] + j, r.C->p[0] + j);
         satmat_t& s = sat(r);
         if (r.satF) {
           for (int w = 0; w < s.words(); ++w) s.p[1][w] = s.p[0][w];
         } else {
           for (int f = 0; f < s.nbrows; ++f)
             if (satmat_get(s, f, bitindex_init(0)) != satmat_get(s, f, bitindex_init(1)))
               s.p[f][0] ^= (word_t{1} << 63) >> 1;
         }
       }},
      {"no saturation matrix", [](poly_t& r) { r.satC.reset(), r.satF.reset(); }},
  };
  const Poly good = minimised();
  EXPECT_EQ(good.nbconstraints(), 4);
  EXPECT_EQ(good.nbframes(), 4);
  EXPECT_TRUE(good.ok());
  // An unminimised polyhedron built from the same system also passes `ok`.
  EXPECT_TRUE(Poly::of_constraints(mat(square)).ok());
  for (const auto& c : cases) {
    // Each corruption gets a freshly minimised polyhedron, so no case sees another's damage.
    Poly p = minimised();
    c.corrupt(p.rep());
    EXPECT_FALSE(p.ok()) << c.what;
  }
}

}  // namespace
