/*
 * Checks the row operations of the matrix layer: sorting with and without a saturation matrix,
 * sorted merges, order-insensitive comparison and hashing, checked accessors, the assignment and
 * substitution transforms, and the raw printer. Matrices are built from rows of longs with `mat`
 * and read back with `rows_of`, which reads only the first `nbrows` rows, or with `row_of` for
 * spare rows past `nbrows`. Library stops are captured with `stop_of`, and argument errors are
 * caught as `numeric::InvalidArgument`.
 */
#include "helpers.h"

#include "numeric/base/failure.h"

#include <functional>

namespace {

using namespace polytest;

// Each test starts from non-strict parameters with the default limits, so column 0 is the kind,
// column 1 the constant and column 2 the first variable.
class PolyMatrix : public ::testing::Test {
 protected:
  void SetUp() override { init(false); }
};

// Sorting drops duplicates by shrinking `nbrows` from 3 to 2. The dropped copy is not erased; it
// stays in the spare row just past the live ones.
TEST_F(PolyMatrix, SortMovesDuplicatesToSpareRows) {
  Matrix m = mat({{1, 0, 1}, {1, 0, 1}, {0, 2, 0}});
  m.sort_rows();
  EXPECT_EQ(m.nbrows(), 2);
  EXPECT_TRUE(m.rep().sorted);
  EXPECT_EQ(rows_of(m.rep()), (Rows{{0, 2, 0}, {1, 0, 1}}));
  // Row 2 lies beyond `nbrows`, so `rows_of` misses it and it is read directly.
  EXPECT_EQ(row_of(m.rep().p[2], 3), (std::vector<long>{1, 0, 1}));

  // Six rows with two duplicate pairs leave four live rows.
  Matrix n = mat({{1, 3, 0}, {1, 0, 2}, {0, 0, 1}, {1, 3, 0}, {1, -1, 0}, {1, 0, 2}});
  n.sort_rows();
  EXPECT_EQ(rows_of(n.rep()), (Rows{{0, 0, 1}, {1, -1, 0}, {1, 3, 0}, {1, 0, 2}}));
  // A matrix flagged sorted is left alone.
  Matrix s = mat({{1, 0, 1}, {0, 2, 0}});
  // Setting the flag by hand shows that `sort_rows` trusts it: the rows keep their given order.
  s.rep().sorted = true;
  s.sort_rows();
  EXPECT_EQ(rows_of(s.rep()), (Rows{{1, 0, 1}, {0, 2, 0}}));
}

TEST_F(PolyMatrix, SortWithSaturationKeepsDuplicatesAndCarriesTheBits) {
  Matrix m = mat({{1, 0, 2}, {0, 1, 0}, {1, 0, 2}, {1, 5, 0}});
  auto s = satmat_alloc(4, 1);
  // Each row i starts with only bit i set, so the bits after the sort show where each original row
  // went. Original row 0 (`{1, 0, 2}`) ends at index 2 and its duplicate, original row 2, at index
  // 3; both copies are kept.
  for (int i = 0; i < 4; ++i) satmat_set(*s, i, bitindex_init(i));
  matrix_sort_rows_with_sat(m.rep(), *s);
  EXPECT_EQ(rows_of(m.rep()), (Rows{{0, 1, 0}, {1, 5, 0}, {1, 0, 2}, {1, 0, 2}}));
  EXPECT_EQ(bits_of(s->p[0], 4), std::vector<int>{1});
  EXPECT_EQ(bits_of(s->p[1], 4), std::vector<int>{3});
  EXPECT_EQ(bits_of(s->p[2], 4), std::vector<int>{0});
  EXPECT_EQ(bits_of(s->p[3], 4), std::vector<int>{2});
}

// One row is common to both inputs, so 3 + 2 rows merge into 4. `maxrows` is 5, the sum of the
// inputs, which leaves one zeroed spare row.
TEST_F(PolyMatrix, MergeDropsCommonRows) {
  Matrix a = mat({{1, 0, 1}, {1, 1, 0}, {0, 0, 1}});
  Matrix b = mat({{1, 1, 0}, {1, 0, 5}});
  Matrix m = Matrix::merge(a, b);
  EXPECT_EQ(m.nbrows(), 4);
  EXPECT_EQ(m.rep().maxrows, 5);
  EXPECT_TRUE(m.rep().sorted);
  EXPECT_EQ(rows_of(m.rep()), (Rows{{0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {1, 0, 5}}));
  for (int j = 0; j < 3; ++j) EXPECT_EQ(mpz_sgn(m.rep().p[4] + j), 0);
  // Unsorted arguments are sorted in place first.
  EXPECT_TRUE(a.rep().sorted);
  EXPECT_EQ(rows_of(a.rep()), (Rows{{0, 0, 1}, {1, 1, 0}, {1, 0, 1}}));
}

TEST_F(PolyMatrix, InPlaceMergeCountsDistinctRows) {
  // Five rows are allocated but only two are live: `{1, 0, 1}` and `{1, 1, 0}`. The three unused
  // rows give room for `m2`'s rows to be added.
  auto m1 = matrix_alloc(5, 3, false);
  m1->nbrows = 2;
  mpz_set_ui(m1->p[0], 1);
  mpz_set_ui(m1->p[0] + 2, 1);
  mpz_set_ui(m1->p[1], 1);
  mpz_set_ui(m1->p[1] + 1, 1);
  Matrix m2 = mat({{1, 0, 1}, {0, 4, 4}, {1, 2, 3}});
  matrix_add_rows_sort(*m1, m2.rep());
  EXPECT_EQ(rows_of(*m1), (Rows{{0, 4, 4}, {1, 1, 0}, {1, 0, 1}, {1, 2, 3}}));
  EXPECT_TRUE(m1->sorted);
  // `m2`'s `{1, 0, 1}` duplicates a row of `m1`. It is counted once and left in the spare row 4.
  EXPECT_EQ(row_of(m1->p[4], 3), (std::vector<long>{1, 0, 1}));
}

TEST_F(PolyMatrix, MergesOfMismatchedMatricesStop) {
  Matrix a = mat({{1, 0, 1}});
  Matrix b = mat({{1, 0, 1, 0}});
  Matrix c = mat({{1, 1, 1}});
  EXPECT_EQ(stop_of([&] { Matrix::merge(a, b); }),
            (Stop{2, "matrix_merge_sort called with incompatible dimensions !\n"}));
  // `a` and `b` differ in column count (3 against 4), so the call stops with status 2.
  EXPECT_EQ(stop_of([&] { matrix_add_rows_sort(a.rep(), b.rep()); }),
            (Stop{2, "matrix_add_rows_sort called with incompatible dimensions !\n"}));
  // The columns match here, but `a` has no free row to take `c`'s distinct row.
  EXPECT_EQ(stop_of([&] { matrix_add_rows_sort(a.rep(), c.rep()); }),
            (Stop{2, "matrix_add_rows_sort called with a too small matrix"}));
}

// `compare` and `hash` treat the rows as a set, while `raw_compare` also depends on their order.
TEST_F(PolyMatrix, CompareAndHashIgnoreRowOrderWithoutReordering) {
  Matrix a = mat({{1, 0, 1}, {1, 1, 0}, {0, 0, 1}});
  Matrix b = mat({{0, 0, 1}, {1, 0, 1}, {1, 1, 0}});
  EXPECT_EQ(Matrix::compare(a, b), 0);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_NE(Matrix::raw_compare(a, b), 0);
  // The matrices, possibly held elsewhere, keep their order and flags.
  EXPECT_EQ(rows_of(a.rep()), (Rows{{1, 0, 1}, {1, 1, 0}, {0, 0, 1}}));
  EXPECT_FALSE(a.rep().sorted);
  EXPECT_FALSE(b.rep().sorted);

  struct Case {
    Rows a, b;
    int sign;
  };
  const Case cases[] = {
      {{{1, 0, 1}}, {{1, 0, 1}, {1, 1, 0}}, -1},  // fewer rows
      {{{1, 0, 1}}, {{1, 0, 1, 0}}, -1},          // fewer columns
      {{{1, 0, 1}, {1, 0, 1}}, {{1, 0, 1}}, 0},   // duplicates dropped by the sort
      {{{1, 0, 2}}, {{1, 0, 1}}, 1},
  };
  for (const Case& c : cases) {
    int r = Matrix::compare(mat(c.a), mat(c.b));
    // Only the sign of `compare` is specified, so it is reduced to -1, 0 or 1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
  // A matrix with no rows hashes to 0.
  EXPECT_EQ(matrix_hash(Matrix::make(0, 5).rep()), 0u);
  // rows 0 and 1 of a 2-row matrix: h = hash(row 0) + (hash(row 1) << 1)
  Matrix h = mat({{1, 2, 3}, {0, 1, 1}});
  EXPECT_EQ(Matrix::raw_compare(h, h), 0);
  // The expected value is 768 plus the coefficients weighted 1, 2 and 4. Row 0 gives 768 + 1 + 4 +
  // 12 = 785 and row 1 gives 768 + 0 + 2 + 4 = 774, so the total is 785 + (774 << 1) = 2333.
  EXPECT_EQ(h.raw_hash(), (768u + 1 + 4 + 12) + ((768u + 0 + 2 + 4) << 1));
}

TEST_F(PolyMatrix, AccessorsCheckTheirArguments) {
  Matrix z = Matrix::make(0, 5);
  EXPECT_EQ(z.nbrows(), 0);
  EXPECT_EQ(z.nbcolumns(), 5);
  // A matrix with no rows has no coefficient block at all.
  EXPECT_TRUE(z.rep().block == nullptr);
  Matrix m = mat({{1, 2, 3}, {4, 5, 6}});
  struct Case {
    const char* text;
    std::function<void()> op;
  };
  const Case cases[] = {
      {"Matrix.make: at least one argument is negative !", [] { Matrix::make(-1, 2); }},
      {"Matrix.make: at least one argument is negative !", [] { Matrix::make(2, -1); }},
      {"Matrix.get: indices", [&] { z.get(0, 0); }},
      {"Matrix.get: indices", [&] { m.get(2, 0); }},
      {"Matrix.get: indices", [&] { m.get(0, 3); }},
      {"Matrix.get: indices", [&] { m.get(-1, 0); }},
      {"Matrix.set: indices", [&] { m.set(0, -1, 0); }},
      {"Matrix.get_row: index or incompatible dimensions", [&] { m.get_row(2); }},
      {"Matrix.set_row: index or incompatible dimensions",
       [&] {
         m.set_row(2, vec({1, 2, 3}));
       }},
      {"Matrix.set_row: index or incompatible dimensions",
       [&] {
         m.set_row(0, vec({1, 2}));
       }},
  };
  // Every bad call must throw `InvalidArgument` carrying exactly the case's text. A call that
  // returns normally is reported as a failure.
  for (const Case& c : cases) {
    try {
      c.op();
      ADD_FAILURE() << "no failure for " << c.text;
    } catch (const numeric::InvalidArgument& e) {
      EXPECT_EQ(e.text(), c.text);
    }
  }
  // `get_row` returns an independent vector, `copy` a deep copy, and plain assignment shares
  // storage, as the three writes below show.
  Vector r = m.get_row(1);
  r.set(0, 9);
  EXPECT_EQ(m.get(1, 0), 4);
  m.set_row(0, r);
  EXPECT_EQ(m.get(0, 0), 9);
  Matrix c = m.copy();
  c.set(0, 0, 7);
  EXPECT_EQ(m.get(0, 0), 9);
  Matrix alias = m;
  alias.set(1, 2, 8);
  EXPECT_EQ(m.get(1, 2), 8);
}

TEST_F(PolyMatrix, AssignmentAndSubstitutionTransforms) {
  struct Case {
    const char* what;
    Rows m;
    std::vector<long> e;
    bool assign;
    Rows out;
  };
  const Case cases[] = {
      // the vertices x = 0 and x = 1 under x := 2x + 1
      {"assign 2x+1", {{1, 1, 0}, {1, 1, 1}}, {1, 1, 2}, true, {{1, 1, 1}, {1, 1, 3}}},
      // x := (x + 1)/2 on the vertex x = 1; the denominator column is scaled too
      {"assign (x+1)/2", {{1, 1, 1}}, {2, 1, 1}, true, {{2, 1, 1}}},
      // x >= 1 with x replaced by x + 1 is x >= 0
      {"substitute x+1", {{1, -1, 1}}, {1, 1, 1}, false, {{1, 0, 1}}},
      // a row without the variable only has column 0 scaled
      {"substitute, no variable", {{1, 4, 0}}, {3, 1, 1}, false, {{3, 4, 0}}},
      // x <= 3 with x replaced by (2x + 1)/3: 9 - 2x - 1 >= 0
      {"substitute (2x+1)/3", {{1, 3, -1}}, {3, 1, 2}, false, {{3, 4, -1}}},
  };
  // The transforms act on variable column 2 and return a new matrix that is not flagged sorted.
  for (const Case& c : cases) {
    Matrix m = mat(c.m);
    Vector e = vec(c.e);
    auto r = c.assign ? matrix_assign_variable(m.rep(), 2, e.data()) : matrix_substitute_variable(m.rep(), 2, e.data());
    EXPECT_EQ(rows_of(*r), c.out) << c.what;
    EXPECT_FALSE(r->sorted);
  }
}

TEST_F(PolyMatrix, RawPrinter) {
  Matrix m = mat({{1, -12, 3}, {0, 1234, 0}});
  // Each coefficient is right-aligned in three characters and followed by a space; 1234 simply
  // widens its field. A matrix with no rows prints only its "rows columns" header.
  EXPECT_EQ(printed([&](std::FILE* f) { m.print(f); }), "2 3\n  1 -12   3 \n  0 1234   0 \n");
  EXPECT_EQ(printed([&](std::FILE* f) { Matrix::make(0, 4).print(f); }), "0 4\n");
}

}  // namespace
