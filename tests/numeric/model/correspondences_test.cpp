// The numeric, Boolean and constraint correspondences.
#include "model_fixture.h"

#include <algorithm>
#include <vector>

using namespace model_test;

namespace {

// The positive form of every registered constraint, in id order; `vector_of_id` with false gives
// the negative form instead, as in "2x+2r<1".
std::vector<std::string> positives() {
  std::vector<std::string> out;
  for (int id = 0; id < CCorresp::table.nb_cont; ++id)
    out.push_back(polyhedra::to_constraint(CCorresp::vector_of_id(id, true)));
  return out;
}

TEST(Correspondences, ColumnsAndNamesInBothModes) {
  for (bool strict : {false, true}) {
    // In strict mode the first variable column moves from 2 to 3; the seven numeric variables
    // follow in declaration order, so the dimension is the first column plus 7.
    load(kDecls, strict);
    const int d = strict ? 3 : 2;
    const NCorresp::Table& t = NCorresp::table;
    EXPECT_EQ(t.first_dim, d);
    EXPECT_EQ(t.dim, d + 7);
    EXPECT_EQ(NCorresp::dim_of_name("x"), d);
    EXPECT_EQ(NCorresp::dim_of_name("k"), d + 4);
    EXPECT_EQ(NCorresp::dim_of_name("v"), d + 6);
    EXPECT_EQ(NCorresp::name_of_dim(0), "unknown");
    // By offset from the first column, 1 and 5 are integer, 2 is real, 4 a clock and 5 an input; 5
    // is not a state column and the column before the first is not numeric.
    EXPECT_TRUE(NCorresp::is_int_dim(d + 1) && NCorresp::is_int_dim(d + 5));
    EXPECT_TRUE(NCorresp::is_real_dim(d + 2) && NCorresp::is_clock_dim(d + 4) && NCorresp::is_input_dim(d + 5));
    EXPECT_FALSE(NCorresp::is_state_dim(d + 5) || NCorresp::is_numeric_dim(d - 1));
    EXPECT_THROW(NCorresp::dim_of_name("b"), NotFound);
    // There is one row per numeric input, with a 1 in that input's column and 0 in the other.
    ASSERT_EQ(t.input_lines.nbrows(), 2);
    EXPECT_EQ(t.input_lines.get(0, d + 5), 1);
    EXPECT_EQ(t.input_lines.get(1, d + 6), 1);
    EXPECT_EQ(t.input_lines.get(1, d + 5), 0);
    EXPECT_EQ(show(NCorresp::print), strict ? "Numeric corresp [(3,x); (4,y); (5,r); (6,s); (7,k); (8,u); (9,v)] "
                                            : "Numeric corresp [(2,x); (3,y); (4,r); (5,s); (6,k); (7,u); (8,v)] ");
  }
}

TEST(Correspondences, BooleanIndices) {
  load(kDecls);
  // Boolean variables take even indices from 300 in declaration order; the odd index after b holds
  // the next-value name Tb.
  EXPECT_EQ(BCorresp::index_of_name("b"), 300);
  EXPECT_EQ(BCorresp::index_of_name("c"), 302);
  EXPECT_EQ(BCorresp::index_of_name("i"), 304);
  EXPECT_EQ(BCorresp::name_of_index(301), "Tb");
  EXPECT_TRUE(BCorresp::is_state_index(302) && !BCorresp::is_state_index(301) && !BCorresp::is_state_index(304));
  EXPECT_TRUE(BCorresp::is_input_index(304) && !BCorresp::is_input_index(303));
  // The next-value names are for printing only.
  EXPECT_THROW(BCorresp::index_of_name("Tb"), NotFound);
  EXPECT_EQ(failure_of([] { cond("Tb"); }),
            "Tb: referenced variable undeclared or not yet defined or used in a bad typed context");
  // The state support lists b and c, the variable support adds the input i, and the input cube is
  // i alone.
  EXPECT_EQ(BCorresp::table.state_support, (std::vector<int>{300, 302}));
  EXPECT_EQ(BCorresp::table.var_support, (std::vector<int>{300, 302, 304}));
  EXPECT_TRUE(Dd::is_equal(BCorresp::table.input_cube, Bdd::ithvar(304)));
}

// Each row: a condition, then the positive forms registered and whether the
// condition is the negative form of the last one; in both modes unless noted.
struct Registration {
  const char* condition;
  std::vector<std::string> registered;
  bool negative;
};

TEST(Correspondences, IntegerComparisonsAreExactInBothModes) {
  // 2x >= 1 is x >= 1/2, which on integers is x >= 1; 3x + 6y <= 4 divides by 3 into x + 2y <= 1,
  // the negation of x + 2y >= 2; 4x - 2y >= -3 divides by 2 into 2x - y >= -1, printed 2x+1>=y; 0
  // - x > 0 - 3 is x < 3, the negation of x >= 3.
  const std::vector<Registration> cases = {
      {"x > 0", {"x>=1"}, false},
      {"x >= 1", {"x>=1"}, false},
      {"x <= 0", {"x>=1"}, true},
      {"x < 1", {"x>=1"}, true},
      {"2 * x - 2 >= 0", {"x>=1"}, false},
      {"0 - x > 0 - 3", {"x>=3"}, true},
      {"x > y", {"x>=y+1"}, false},
      {"2 * x > 1", {"x>=1"}, false},
      {"x + u >= 4", {"x+u>=4"}, false},
      // The variable coefficients lose their gcd and the constant is rounded
      // down: the same integer points, none between a row and its complement.
      {"2 * x >= 1", {"x>=1"}, false},
      {"2 * x <= 1", {"x>=1"}, true},
      {"0 - 2 * x >= 0 - 1", {"x>=1"}, true},
      {"2 * x + 2 * u >= 3", {"x+u>=2"}, false},
      {"3 * x + 6 * y <= 4", {"x+2y>=2"}, true},
      {"4 * x - 2 * y >= 0 - 3", {"2x+1>=y"}, false},
  };
  for (bool strict : {false, true}) {
    for (const Registration& c : cases) {
      SCOPED_TRACE(std::string(c.condition) + (strict ? " strict" : ""));
      // Each case reloads, so its condition registers into an empty table and the last id is its
      // own row.
      load(kDecls, strict);
      const Bdd::t f = cond(c.condition);
      EXPECT_EQ(positives(), c.registered);
      const int id = CCorresp::table.nb_cont - 1;
      // A negative case must be that row's BDD variable negated, not a new row.
      EXPECT_TRUE(Dd::is_equal(f, c.negative ? Bdd::nithvar(id) : Bdd::ithvar(id)));
    }
  }
}

TEST(Correspondences, IntegerRowsWithTheSameIntegerPointsAreOneConstraint) {
  for (bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "strict" : "");
    load(kDecls, strict);
    // 2x = 1 has no integer solution, so 2x <> 1 is the constant true and registers nothing.
    EXPECT_TRUE(Dd::is_equal(cond("2 * x <> 1"), Bdd::dtrue()));
    EXPECT_TRUE(Dd::is_equal(cond("x + x >= 1"), cond("x > 0")));
    // 3y < 2 holds on integers exactly when y <= 0, the negation of y >= 1, so only two rows exist
    // at the end.
    EXPECT_TRUE(Dd::is_equal(cond("3 * y < 2"), cond("y <= 0")));
    EXPECT_EQ(positives(), (std::vector<std::string>{"x>=1", "y>=1"}));
  }
}

// A row that reads a real, a clock or a real input keeps its rational points.
TEST(Correspondences, MixedRowsAreNotTightened) {
  load(kDecls, true);
  const Bdd::t f = cond("2 * x + 2 * r >= 1");
  // In strict mode a row reading the real r keeps its coefficients, and its negative form is
  // strict.
  EXPECT_EQ(positives(), (std::vector<std::string>{"2x+2r>=1"}));
  EXPECT_EQ(polyhedra::to_constraint(CCorresp::vector_of_id(0, false)), "2x+2r<1");
  // x + r >= 1 differs from 2x + 2r >= 1, that is x + r >= 1/2, on rationals, so it registers a
  // second row.
  EXPECT_FALSE(Dd::is_equal(f, cond("x + r >= 1")));
  EXPECT_EQ(positives(), (std::vector<std::string>{"2x+2r>=1", "x+r>=1"}));
}

TEST(Correspondences, ConstantComparisonsRegisterNothing) {
  const std::vector<std::pair<const char*, bool>> cases = {{"3 > 2", true},  {"2 > 3", false},     {"0 >= 0", true},
                                                           {"0 > 0", false}, {"x - x >= 0", true}, {"1 = 1", true}};
  for (bool strict : {false, true}) {
    for (const auto& [condition, expected] : cases) {
      SCOPED_TRACE(condition);
      load(kDecls, strict);
      // Comparisons without variables, including x - x >= 0 whose terms cancel, fold to true or
      // false and leave the table empty.
      EXPECT_TRUE(Dd::is_equal(cond(condition), expected ? Bdd::dtrue() : Bdd::dfalse()));
      EXPECT_EQ(CCorresp::table.nb_cont, 0);
    }
  }
}

TEST(Correspondences, RealComparisonsNeedTheStrictMode) {
  load(kDecls, false);
  // Without strict mode a comparison reading the real r or the clock k is refused.
  EXPECT_EQ(failure_of([] { cond("r >= s + 1"); }),
            "CCorresp.bdd_of_ineq: non integer vectors requires strict inequalities");
  EXPECT_EQ(failure_of([] { cond("k > 1"); }),
            "CCorresp.bdd_of_ineq: non integer vectors requires strict inequalities");

  load(kDecls, true);
  const Bdd::t gt = cond("r > 0");
  const Bdd::t le = cond("r <= 0");
  // r <= 0 reuses the row of r > 0 through its negation.
  EXPECT_EQ(positives(), (std::vector<std::string>{"r>0"}));
  EXPECT_TRUE(Dd::is_equal(le, Bdd::dnot(gt)));
  const Bdd::t ge = cond("r >= s");
  // The second row, from r >= s, has r<s as its negative form, and r < s gives that negation.
  EXPECT_EQ(polyhedra::to_constraint(CCorresp::vector_of_id(1, false)), "r<s");
  EXPECT_TRUE(Dd::is_equal(cond("r < s"), Bdd::dnot(ge)));
}

TEST(Correspondences, DivisionByANegativeConstantKeepsTheDirection) {
  load(kDecls);
  // -x/2 >= 1 is x <= -2.
  EXPECT_TRUE(Dd::is_equal(cond("x / (0 - 2) >= 1"), cond("x <= 0 - 2")));
  EXPECT_TRUE(Dd::is_equal(cond("x / (0 - 2) >= 1"), cond("0 - x >= 2")));
  EXPECT_EQ(positives(), (std::vector<std::string>{"x+1>=0"}));
}

TEST(Correspondences, CapacityIsCheckedAfterTheSearch) {
  load(kDecls);
  for (int n = 0; n < seuil; ++n) cond("x >= " + std::to_string(n));
  EXPECT_EQ(CCorresp::table.nb_cont, seuil);
  // x < 5 is the negation of the existing row x>=5 at id 5, found by the search, so it succeeds
  // with a full table; a new row for y fails.
  EXPECT_TRUE(Dd::is_equal(cond("x < 5"), Bdd::nithvar(5)));
  EXPECT_EQ(failure_of([] { cond("y >= 0"); }), "!CCorresp.nb_cont >= !seuil");
}

TEST(Correspondences, ChecksOfTheRegistration) {
  load(kDecls, true);
  // In strict mode the first variable column is 3; with 0 in column 0 the vector is refused as not
  // an inequality.
  polyhedra::Vector v = polyhedra::Vector::make(NCorresp::table.dim);
  v.set(0, 0);
  v.set(3, 1);
  EXPECT_EQ(failure_of([&] { CCorresp::bdd_if_ineq(v); }), "CCorresp.bdd_if_ineq: not an inequality !");
  v.set(0, 1);
  v.set(2, 1);
  // With 1 in column 0, a nonzero column 2 is refused with the epsilon message.
  EXPECT_EQ(failure_of([&] { CCorresp::bdd_if_ineq(v); }), "CCorresp.bdd_if_ineq: bad epsilon coefficient !");
  polyhedra::Vector zero = polyhedra::Vector::make(NCorresp::table.dim);
  zero.set(0, 1);
  // A vector whose only nonzero column is 0 has no variable part and is refused as null.
  EXPECT_EQ(failure_of([&] { CCorresp::id_of_ineq(zero); }), "CCorresp.id_of_ineq: parameter is null vector");
  v.set(2, 0);
  // With column 2 cleared the row reading x is well formed but was never registered, and
  // `id_of_ineq` reports NotFound rather than adding it.
  EXPECT_THROW(CCorresp::id_of_ineq(v), NotFound);
}

TEST(Correspondences, PartitionSortsAndGroupsParallelConstraints) {
  load(kDecls);
  cond("x >= 2 and x >= 0 and y >= 0 and x >= 1 and x + u >= 0");
  // The rows are renumbered: y first, then the three parallel rows on x with the larger constant
  // first, then x + u; the result pairs each old id with its new id, ordered by new id.
  const auto renaming = CCorresp::construit_partition();
  EXPECT_EQ(positives(), (std::vector<std::string>{"y>=0", "x>=2", "x>=1", "x>=0", "x+u>=0"}));
  std::vector<int> old_ids;
  for (int id = 0; id < 5; ++id) {
    EXPECT_EQ(renaming[static_cast<std::size_t>(id)].second, id);
    old_ids.push_back(renaming[static_cast<std::size_t>(id)].first);
  }
  std::sort(old_ids.begin(), old_ids.end());
  // The old ids form a permutation of 0 to 4, so no row is lost or duplicated.
  EXPECT_EQ(old_ids, (std::vector<int>{0, 1, 2, 3, 4}));
  // Each id's group runs from first_parallel to last_parallel: ids 1 to 3 share the group on x,
  // the others stand alone.
  EXPECT_EQ(CCorresp::table.first_parallel, (std::vector<int>{0, 1, 1, 1, 4}));
  EXPECT_EQ(CCorresp::table.last_parallel, (std::vector<int>{0, 3, 3, 3, 4}));
  // A group member's support is the conjunction of the group's variables 1, 2 and 3.
  EXPECT_TRUE(Dd::is_equal(CCorresp::table.supp_of_id[2],
                           Bdd::dand(Bdd::ithvar(1), Bdd::dand(Bdd::ithvar(2), Bdd::ithvar(3)))));
  // `finalise` splits the ids: row 4 reads the input u, rows 0 to 3 only state variables.
  CCorresp::finalise();
  EXPECT_EQ(CCorresp::table.input_cont_support, (std::vector<int>{4}));
  EXPECT_EQ(CCorresp::table.state_cont_support, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(CCorresp::is_input_constraint(4) && CCorresp::is_state_constraint(0) &&
              !CCorresp::is_constraint_index(5));
  // The printout lists each id with its positive and negative forms, then the group bounds, then
  // the supports.
  EXPECT_EQ(show(CCorresp::print),
            "- Contraintes:\n    Liste: [(0,y>=0,y+1<=0); (1,x>=2,x<=1); (2,x>=1,x<=0); (3,x>=0,x+1<=0); "
            "(4,x+u>=0,x+u+1<=0)\n    Partition: [(0,0,0); (1,1,3); (2,1,3); (3,1,3); (4,4,4)\n"
            "    supp_of_id: [id(0) -> 0; id(1) -> 1^2^3; id(2) -> 1^2^3; id(3) -> 1^2^3; id(4) -> 4\n");
}

}  // namespace
