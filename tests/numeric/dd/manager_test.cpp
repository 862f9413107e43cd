// The manager, handles and the operations common to every kind of diagram.
#include <map>
#include <unordered_set>

#include "dd_fixture.h"
#include "numeric/base/failure.h"

namespace ddtest {
namespace {

using ManagerLayer = Layer;

// Constants of either kind report 65535 as their top variable. size counts nodes including the
// constant, so one variable gives 2 and a two-variable conjunction gives 3.
TEST_F(ManagerLayer, ConstantsAndTopVariables) {
  EXPECT_EQ(Dd::topvar(Bdd::dtrue()), 65535);
  EXPECT_EQ(Dd::topvar(Bdd::dfalse()), 65535);
  EXPECT_EQ(Dd::topvar(Idd::cst(7)), 65535);
  EXPECT_TRUE(Dd::is_cst(Bdd::dfalse()));
  EXPECT_TRUE(Dd::is_cst(Idd::cst(-2)));
  EXPECT_FALSE(Dd::is_cst(Bdd::nithvar(3)));
  EXPECT_EQ(Dd::topvar(Bdd::nithvar(3)), 3);
  EXPECT_EQ(Dd::level_of_var(5), 5);
  EXPECT_EQ(Dd::size(Bdd::ithvar(2)), 2);
  EXPECT_EQ(Dd::size(Bdd::dand(Bdd::ithvar(1), Bdd::nithvar(2))), 3);
}

// The then child of not-f must be the complement of f's then child. f's then child is f with
// variable 0 set, that is x1 or x2.
TEST_F(ManagerLayer, ThenChildOfAComplementedHandleIsComplemented) {
  const Bdd::t f = Bdd::dor(Bdd::dand(Bdd::ithvar(0), Bdd::ithvar(1)), Bdd::ithvar(2));
  const Bdd::t nf = Bdd::dnot(f);
  EXPECT_TRUE(Dd::is_equal(Dd::dthen(nf), Bdd::dnot(Dd::dthen(f))));
  EXPECT_EQ(table(Dd::dthen(f), 3), table(Bdd::dor(Bdd::ithvar(1), Bdd::ithvar(2)), 3));
}

// compare tells a handle from its complement, is antisymmetric, and returns 0 for the same
// function built with its operands swapped. So both containers merge f with not(not f), leaving
// two keys.
TEST_F(ManagerLayer, HandlesAsKeys) {
  const Bdd::t f = Bdd::dand(Bdd::ithvar(0), Bdd::ithvar(4));
  const Bdd::t nf = Bdd::dnot(f);
  EXPECT_NE(Dd::compare(f, nf), 0);
  EXPECT_EQ(Dd::compare(f, nf), -Dd::compare(nf, f));
  EXPECT_EQ(Dd::compare(f, Bdd::dand(Bdd::ithvar(4), Bdd::ithvar(0))), 0);
  std::map<Bdd::t, int> ordered{{f, 1}, {nf, 2}};
  std::unordered_set<Bdd::t, Dd::Hash> hashed{f, nf, Bdd::dnot(nf)};
  EXPECT_EQ(ordered.size(), 2u);
  EXPECT_EQ(hashed.size(), 2u);
  EXPECT_EQ(ordered.at(Bdd::dnot(nf)), 1);
}

TEST_F(ManagerLayer, CofactorsSupportAndOccurrence) {
  const int n = 6;
  for (int round = 0; round < 30; ++round) {
    const TT tf = random_table(rng, n);
    const Bdd::t f = from_table(tf, n);
    unsigned dep = 0;
    // The expected cofactors are read from the table with bit v forced to 1 or to 0. Variable v is
    // in the support exactly when they differ, and dep collects those bits for the support cube.
    for (int v = 0; v < n; ++v) {
      const auto [f1, f0] = Dd::cofactors(v, f);
      TT e1, e0;
      for (unsigned a = 0; a < (1u << n); ++a) {
        e1[a] = tf[a | 1u << v];
        e0[a] = tf[a & ~(1u << v)];
      }
      EXPECT_EQ(table(f1, n), e1);
      EXPECT_EQ(table(f0, n), e0);
      if (e1 != e0) dep |= 1u << v;
      EXPECT_EQ(Dd::is_var_in(v, f), e1 != e0) << "variable " << v;
    }
    Bdd::t cube = Bdd::dtrue();
    for (int v = n - 1; v >= 0; --v)
      if (dep >> v & 1) cube = Bdd::dand(Bdd::ithvar(v), cube);
    EXPECT_TRUE(Dd::is_equal(Dd::support(f), cube));
  }
  // Indices the function does not use answer false, even one far past the declared variables.
  EXPECT_FALSE(Dd::is_var_in(7, Bdd::ithvar(2)));
  EXPECT_FALSE(Dd::is_var_in(60000, Bdd::ithvar(2)));
  EXPECT_TRUE(Dd::is_var_in(2, Bdd::nithvar(2)));
}

TEST_F(ManagerLayer, EmptyRenamingsReturnTheSameHandleAndBadIndicesFail) {
  const Bdd::t f = Bdd::dor(Bdd::ithvar(1), Bdd::nithvar(3));
  EXPECT_TRUE(Dd::is_equal(Bdd::permute({}, f), f));
  EXPECT_TRUE(Dd::is_equal(Bdd::vectorsubstitute({}, f), f));
  EXPECT_TRUE(Dd::is_equal(Idd::permute({}, Idd::cst(3)), Idd::cst(3)));
  // num_vars is the first index out of range. Negative indices fail as well, in either position,
  // and also in a later pair.
  const int nvars = static_cast<int>(Dd::manager().num_vars());
  struct Bad {
    std::vector<std::pair<int, int>> pairs;
  };
  for (const Bad& bad : {Bad{{{nvars, 0}}}, Bad{{{0, nvars}}}, Bad{{{-1, 2}}}, Bad{{{1, 2}, {2, -3}}}}) {
    try {
      Bdd::permute(bad.pairs, f);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& e) {
      EXPECT_EQ(e.text(), "dd: permute: wrong variable index in array");
    }
  }
  try {
    Bdd::vectorsubstitute({{nvars, Bdd::dtrue()}}, f);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    EXPECT_EQ(e.text(), "dd: vectorsubstitute: wrong variable index in array");
  }
}

TEST_F(ManagerLayer, GroupsNestOrFail) {
  Dd::group(0, 8, true);
  Dd::group(2, 2, false);
  Dd::group(10, 4, false);
  try {
    Dd::group(3, 4, false);  // straddles the group 2..3
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    EXPECT_EQ(e.rendered(), "Failure(\"dd: _vorn_dd_group\")");
  }
  Dd::reduce_heap(4);
  EXPECT_EQ(Dd::level_of_var(3), 3);
}

TEST_F(ManagerLayer, DroppedHandlesAreReleasedAtTheNextCollection) {
  // Collecting first leaves only reachable nodes in the baseline. The copies keep the nodes alive
  // after kept is cleared, and once they leave scope the next collection returns to the baseline.
  Dd::manager().collect();
  const std::size_t before = Dd::manager().live_nodes();
  {
    std::vector<Bdd::t> kept;
    for (int round = 0; round < 50; ++round) kept.push_back(from_table(random_table(rng, kMax), kMax));
    std::vector<Bdd::t> copies = kept;  // copies share the nodes
    kept.clear();
    Dd::manager().collect();
    EXPECT_GT(Dd::manager().live_nodes(), before);
    for (const Bdd::t& f : copies) EXPECT_NE(Dd::size(f), 0);
  }
  Dd::manager().collect();
  EXPECT_EQ(Dd::manager().live_nodes(), before);
}

TEST_F(ManagerLayer, NullResultsRaiseTheFailure) {
  try {
    Dd::vnode_make(ddcore::kNull);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    EXPECT_EQ(e.text(), "vorn_dd_vnode_make: some function returned NULL");
  }
}

}  // namespace
}  // namespace ddtest
