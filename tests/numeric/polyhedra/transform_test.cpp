/*
 * Tests the affine assignment and substitution of one variable, the operations that add or remove
 * dimensions, and the argument checks around them. Each operation runs on a constraints-only,
 * minimised or frames-only input (built with of, minimize and framed), and status() with the C and
 * F pointers shows which representations come out. Poly::is_equal compares the result with the
 * expected constraint system. Bad arguments show up as a Stop (exit code and message), an
 * InvalidArgument or an internal failure, depending on the check. SetUp and TearDown both restore
 * non-strict mode because one test switches to strict.
 */
#include "helpers.h"

#include "numeric/base/failure.h"

namespace {

using namespace polytest;

class Transform : public ::testing::Test {
 protected:
  void SetUp() override { init(false); }
  void TearDown() override { init(false); }
};

// Builds from constraint rows with no minimisation.
Poly of(const Rows& rows) { return Poly::of_constraints(mat(rows)); }

// A polyhedron holding frames only.
Poly framed(const Rows& rows) {
  // Only F is filled, so the result carries frames and no constraint matrix.
  auto rep = std::make_shared<poly_t>();
  // The dimension is the row width minus the veltra_dec special columns, read from the first row,
  // so rows must not be empty.
  rep->dim = static_cast<int>(rows[0].size()) - veltra_dec;
  rep->F = matrix_copy(mat(rows).rep());
  return Poly(rep);
}

// Like a catch for numeric::InvalidArgument: returns its text, or "accepted" when nothing is
// thrown.
std::string invalid_text(const std::function<void()>& f) {
  try {
    f();
  } catch (const numeric::InvalidArgument& e) {
    return e.text();
  }
  return "accepted";
}

// Dimension 1 (non-strict): column 2 is x. Dimension 2: columns 2, 3 are x, y.
TEST_F(Transform, ImagesAndPreimages) {
  // An expression vector e is {denominator, constant, x}, so {1, 1, 2} means (2x + 1)/1.
  const Rows unit = {{1, 1, 0}, {1, 0, 1}, {1, 1, -1}};  // 0 <= x <= 1
  struct Case {
    bool assign;
    int minimised;  // 0 constraints only, 1 minimised, 2 frames only
    std::vector<long> e;
    Rows expected;
    int status;
  };
  const Case cases[] = {
      {true, 1, {1, 1, 2}, {{1, 1, 0}, {1, -1, 1}, {1, 3, -1}}, 2},  // x := 2x + 1
      {true, 0, {1, 1, 2}, {{1, 1, 0}, {1, -1, 1}, {1, 3, -1}}, 0},
      {true, 2, {1, 1, 2}, {{1, 1, 0}, {1, -1, 1}, {1, 3, -1}}, 2},
      {true, 1, {1, 5, 0}, {{1, 1, 0}, {0, -5, 1}}, 2},  // x := 5
      {true, 0, {1, 5, 0}, {{1, 1, 0}, {0, -5, 1}}, 2},
      {true, 1, {2, 1, -1}, {{1, 1, 0}, {1, 1, -2}, {1, 0, 2}}, 2},   // x := (1 - x)/2: 0 .. 1/2
      {true, 1, {-2, -1, 1}, {{1, 1, 0}, {1, 1, -2}, {1, 0, 2}}, 2},  // the same, denominator negated
      {false, 1, {1, 1, 1}, {{1, 1, 0}, {1, 1, 1}, {1, 0, -1}}, 2},   // x by x + 1: -1 <= x <= 0
      {false, 0, {1, 1, 1}, {{1, 1, 0}, {1, 1, 1}, {1, 0, -1}}, 0},
      {false, 2, {1, 1, 1}, {{1, 1, 0}, {1, 1, 1}, {1, 0, -1}}, 2},
      {false, 1, {-1, -1, -1}, {{1, 1, 0}, {1, 1, 1}, {1, 0, -1}}, 2},
      {false, 1, {3, 0, 2}, {{1, 1, 0}, {1, 0, 1}, {1, 3, -2}}, 2},  // x by 2x/3: 0 .. 3/2
      {false, 1, {1, 1, 0}, {{1, 1, 0}}, 0},                         // x by 1: holds
      {false, 1, {1, 7, 0}, {{1, 1, 0}, {1, -1, 0}}, 0},             // x by 7: empty
  };
  // minimised selects the input form: 0 leaves the raw constraints, 1 minimises, and 2 replaces
  // the input with the frames-only vertices x = 0 and x = 1.
  for (const Case& c : cases) {
    Poly p = of(unit);
    if (c.minimised == 1) p.minimize();
    if (c.minimised == 2) p = framed({{1, 1, 0}, {1, 1, 1}});
    // Column 2 is x. Assignment maps the set forward; substitution replaces x by e in every
    // constraint. For example, substituting x + 1 into 0 <= x <= 1 gives -1 <= x <= 0.
    Poly r = c.assign ? Poly::assign_variable(p, 2, vec(c.e)) : Poly::substitute_variable(p, 2, vec(c.e));
    EXPECT_EQ(r.status(), c.status) << ::testing::PrintToString(c.e);
    // A frames-only input mapped forward by an invertible assignment must stay frames only, with
    // no constraints computed.
    if (c.status == 2 && c.minimised == 2) {
      EXPECT_FALSE(r.rep().C);
    }
    EXPECT_TRUE(Poly::is_equal(r, of(c.expected))) << ::testing::PrintToString(c.e);
  }
  // x := 5 holds frames only.
  Poly five = Poly::assign_variable(of(unit), 2, vec({1, 5, 0}));
  // x := 5 sends both vertices to x = 5, so F holds vertex (1, 1, 5) twice and has no constraints.
  EXPECT_FALSE(five.rep().C);
  EXPECT_EQ(rows_of(*five.rep().F), (Rows{{1, 1, 5}, {1, 1, 5}}));
  EXPECT_TRUE(Poly::assign_variable(Poly::empty(1), 2, vec({1, 5, 0})).is_empty());
  EXPECT_TRUE(Poly::substitute_variable(Poly::empty(1), 2, vec({1, 5, 0})).is_empty());
  // 1 <= x together with x <= 0 is empty, and the constant assignment keeps it empty.
  EXPECT_TRUE(Poly::assign_variable(of({{1, 1, 0}, {1, -1, 1}, {1, 0, -1}}), 2, vec({1, 5, 0})).is_empty());
}

TEST_F(Transform, InvertibleTransformsKeepTheSaturation) {
  // Dimension 2: the triangle 0 <= x, 0 <= y, x + y <= 4, minimised.
  Poly t = of({{1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}, {1, 4, -1, -1}});
  t.minimize();
  // x := x + y is invertible, so both matrices and the saturation are carried over rather than
  // recomputed.
  Poly a = Poly::assign_variable(t, 2, vec({1, 0, 1, 1}));  // x := x + y
  EXPECT_EQ(a.status(), 2);
  ASSERT_TRUE(a.rep().C && a.rep().F);
  // An invertible map keeps the counts of equalities and lines.
  EXPECT_EQ(a.nbeq(), t.nbeq());
  EXPECT_EQ(a.nbline(), t.nbline());
  EXPECT_TRUE(Poly::is_equal(a, of({{1, 1, 0, 0}, {1, 0, 1, -1}, {1, 0, 0, 1}, {1, 4, -1, 0}})));
  // The carried saturation still tells which frames saturate which constraints.
  const poly_t& r = a.rep();
  ASSERT_TRUE(r.satF);
  // A bit in satF is set exactly when the frame's product with the constraint is nonzero, that is,
  // when the frame does not saturate it.
  for (int i = 0; i < r.C->nbrows; ++i)
    for (int k = 0; k < r.F->nbrows; ++k)
      EXPECT_EQ(satmat_get(*r.satF, i, bitindex_init(k)),
                vector_product_sign(r.C->p[i], r.F->p[k], r.C->nbcolumns) != 0);
  // Its use by a later intersection is correct.
  Poly cut = Poly::intersection(a, of({{1, 1, 0, 0}, {1, -2, 1, 0}}));
  EXPECT_TRUE(Poly::is_equal(cut, of({{1, 1, 0, 0}, {1, -2, 1, 0}, {1, 0, 1, -1}, {1, 0, 0, 1}, {1, 4, -1, 0}})));

  // Substituting x by y (not invertible) gives constraints only.
  Poly s = Poly::substitute_variable(t, 2, vec({1, 0, 0, 1}));
  EXPECT_EQ(s.status(), 0);
  EXPECT_TRUE(Poly::is_equal(s, of({{1, 1, 0, 0}, {1, 0, 0, 1}, {1, 2, 0, -1}})));
  // Assigning x := y (not invertible) gives frames only.
  Poly as = Poly::assign_variable(t, 2, vec({1, 0, 0, 1}));
  EXPECT_FALSE(as.rep().C);
  EXPECT_TRUE(Poly::is_equal(as, of({{1, 1, 0, 0}, {0, 0, 1, -1}, {1, 0, 0, 1}, {1, 4, 0, -1}})));
}

TEST_F(Transform, BadVariablesAndExpressions) {
  Poly u = Poly::universe(1);
  const Stop assignment{255, "poly: inconsistent assignment in poly_assign_variable\n"};
  // Column 1 is the constant and column 3 lies beyond a one-variable row of 3 columns, so neither
  // can be assigned.
  EXPECT_EQ(stop_of([&] { Poly::assign_variable(u, 1, vec({1, 0, 1})); }), assignment);
  EXPECT_EQ(stop_of([&] { Poly::assign_variable(u, 3, vec({1, 0, 1})); }), assignment);
  EXPECT_EQ(stop_of([&] {
              Poly::substitute_variable(u, 1, vec({1, 0, 1}));
            }),
            (Stop{255, "poly: inconsistent substitution in poly_substitute_variable\n"}));
  // A zero denominator, e[0], is an InvalidArgument, not a stop.
  EXPECT_EQ(invalid_text([&] {
              Poly::assign_variable(u, 2, vec({0, 1, 1}));
            }),
            "Poly.assign_variable: null denominator");
  EXPECT_EQ(invalid_text([&] {
              Poly::substitute_variable(u, 2, vec({0, 1, 1}));
            }),
            "Poly.substitute_variable: null denominator");
  // The expression must have exactly the polyhedron's column count: 3 here, not 2 or 4.
  EXPECT_EQ(invalid_text([&] {
              Poly::assign_variable(u, 2, vec({1, 1}));
            }),
            "Poly.assign_variable: incompatible dimensions");
  EXPECT_EQ(invalid_text([&] {
              Poly::substitute_variable(u, 2, vec({1, 1, 1, 1}));
            }),
            "Poly.substitute_variable: incompatible dimensions");
  // The caller's expression is not changed by the negation of its denominator.
  Vector e = vec({-1, 0, -2});
  // A negative denominator is handled by negating a copy; earlier cases show that {-2, -1, 1} acts
  // like {2, 1, -1}.
  Poly::assign_variable(u, 2, e);
  EXPECT_EQ(vals(e), (std::vector<long>{-1, 0, -2}));
  // In strict mode column 2 is $, so assigning to it is refused.
  init(true);
  EXPECT_EQ(stop_of([] {
              Poly::assign_variable(Poly::universe(1), 2, vec({1, 0, 0, 1}));
            }),
            (Stop{255, "poly: inconsistent assignment in poly_assign_variable\n"}));
}

TEST_F(Transform, DimensionChanges) {
  Poly unit = of({{1, 1, 0}, {1, 0, 1}, {1, 1, -1}});
  unit.minimize();
  // Embedding adds an unconstrained dimension, which adds one line to the frames.
  Poly emb = Poly::add_dims_and_embed(unit, 1);
  EXPECT_EQ(emb.dim(), 2);
  EXPECT_EQ(emb.status(), 2);
  EXPECT_EQ(emb.rep().nbeq, unit.nbeq());
  EXPECT_EQ(emb.rep().nbline, unit.nbline() + 1);
  EXPECT_TRUE(Poly::is_equal(emb, of({{1, 1, 0, 0}, {1, 0, 1, 0}, {1, 1, -1, 0}})));
  // Projecting adds a dimension fixed at 0, which adds one equality.
  Poly proj = Poly::add_dims_and_project(unit, 1);
  EXPECT_EQ(proj.rep().nbeq, unit.nbeq() + 1);
  EXPECT_EQ(proj.rep().nbline, unit.nbline());
  EXPECT_TRUE(Poly::is_equal(proj, of({{1, 1, 0, 0}, {1, 0, 1, 0}, {1, 1, -1, 0}, {0, 0, 0, 1}})));
  // The saturation of an extension is usable by an intersection.
  Poly cut = Poly::intersection(emb, of({{1, 1, 0, 0}, {1, 0, 0, 1}, {1, 0, 1, -1}}));
  EXPECT_TRUE(Poly::is_equal(cut, of({{1, 1, 0, 0}, {1, 0, 0, 1}, {1, 0, 1, -1}, {1, 1, -1, 0}})));

  // Constraints only and frames only.
  Poly c = of({{1, 1, 0}, {1, 0, 1}});
  // A constraints-only input stays constraints only (status 0) after embedding.
  Poly ce = Poly::add_dims_and_embed(c, 2);
  EXPECT_EQ(ce.status(), 0);
  EXPECT_TRUE(Poly::is_equal(ce, of({{1, 1, 0, 0, 0}, {1, 0, 1, 0, 0}})));
  // Remove then re-add turns the input into frames only, yet the projection result must still
  // equal proj.
  Poly fe = Poly::add_dims_and_project(Poly::remove_dims(Poly::add_dims_and_embed(unit, 1), 1), 1);
  EXPECT_TRUE(Poly::is_equal(fe, proj));
  EXPECT_EQ(Poly::add_dims_and_embed(Poly::empty(1), 2).dim(), 3);
  EXPECT_TRUE(Poly::add_dims_and_project(Poly::empty(1), 2).is_empty());

  // Projection of x = y on x: the whole line.
  Poly diag = of({{1, 1, 0, 0}, {0, 0, 1, -1}});
  // Eliminating y from x = y leaves all of x: one line plus one other frame, and no constraints.
  Poly x = Poly::remove_dims(diag, 1);
  EXPECT_EQ(x.status(), 2);
  EXPECT_FALSE(x.rep().C);
  EXPECT_EQ(x.nbline(), 1);
  EXPECT_EQ(x.nbframes(), 2);
  EXPECT_TRUE(x.is_universe());
  // 1 <= x together with x <= 0 is empty whatever y is, and the projection stays empty.
  EXPECT_TRUE(Poly::remove_dims(of({{1, 1, 0, 0}, {1, -1, 1, 0}, {1, 0, -1, 0}}), 1).is_empty());

  const Stop removal{255, "poly: poly_remove_dimensions : inconsistent dimension\n"};
  // Removing as many dimensions as exist, or removing none, stops with the same message.
  EXPECT_EQ(stop_of([&] { Poly::remove_dims(diag, 2); }), removal);
  EXPECT_EQ(stop_of([&] { Poly::remove_dims(diag, 0); }), removal);
  // Adding zero or a negative count raises an internal failure from cherni_add_dimensions instead
  // of a stop.
  EXPECT_EQ(internal_failure_of([&] { Poly::add_dims_and_embed(unit, 0); }),
            "cherni_add_dimensions : inconsistent dimension = 0");
  EXPECT_EQ(internal_failure_of([&] { Poly::add_dims_and_project(unit, -1); }),
            "cherni_add_dimensions : inconsistent dimension = -1");
  // The column limit: 20 columns, 2 special, so 18 variables at most.
  const Stop creation{255,
                      "poly: cannot create polyhedron with null, negative dimension, or dimension greater than "
                      "veltra_maxcolumns-veltra_dec\n"};
  // 1 + 17 = 18 variables fill the 20 columns; 1 + 18 is refused for embedding, for projection,
  // and even for an empty polyhedron.
  EXPECT_EQ(Poly::add_dims_and_embed(unit, 17).dim(), 18);
  EXPECT_EQ(stop_of([&] { Poly::add_dims_and_embed(unit, 18); }), creation);
  EXPECT_EQ(stop_of([&] { Poly::add_dims_and_project(unit, 18); }), creation);
  EXPECT_EQ(stop_of([] { Poly::add_dims_and_embed(Poly::empty(1), 18); }), creation);
}

}  // namespace
