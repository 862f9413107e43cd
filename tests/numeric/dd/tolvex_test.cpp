// Simplification under care sets (restrict, top-down restrict for BDDs and
// ADDs), the ADD if-then-else under a BDD, guards of leaves and leaf lists.
#include <set>

#include "dd_fixture.h"
#include "numeric/dd/tolvex.h"
#include "numeric/base/failure.h"

namespace ddtest {
namespace {

using TolvexLayer = Layer;

// Builds the ADD by recursion over the variables 0 to n-1, taking variable i as the top of each
// level. The then-branch sets bit i of the index a, so values[a] is the value at the assignment
// whose set bits are the true variables. For example, with n = 2 the path x0 true, x1 false ends
// at values[1]. values needs at least 2^n entries.
Idd::t idd_from(const std::vector<int>& values, int n, int i = 0, unsigned a = 0) {
  if (i == n) return Idd::cst(values[a]);
  return Idd::ite(Bdd::ithvar(i), idd_from(values, n, i + 1, a | 1u << i), idd_from(values, n, i + 1, a));
}

// Each value depends only on the bits of a kept by a random mask, so variables outside the mask
// drop out of the function's support. Values lie in [0, spread), shifted down by one when spread >
// 2. Spread 4 gives -1 to 2, and spread 1 gives all zeros.
std::vector<int> random_values(std::mt19937& rng, int n) {
  std::vector<int> v(1u << n);
  const int spread = 1 + static_cast<int>(rng() % 4);
  const unsigned mask = static_cast<unsigned>(rng()) & ((1u << n) - 1);
  for (unsigned a = 0; a < v.size(); ++a) {
    // Seeding with a & mask gives equal values to every assignment that agrees on the masked bits.
    std::mt19937 local((a & mask) * 2654435761u + static_cast<unsigned>(spread));
    v[a] = static_cast<int>(local() % static_cast<unsigned>(spread)) - (spread > 2);
  }
  return v;
}

// True when the support of r is contained in that of f, that is, when their intersection is r's
// own support.
bool within_support(const Dd::vnode& r, const Dd::vnode& f) {
  return Dd::is_equal(Bdd::cube_inter(Dd::support(r), Dd::support(f)), Dd::support(r));
}

TEST_F(TolvexLayer, BddRestrictsStayInTheirInterval) {
  const int n = 7;
  for (int round = 0; round < 60; ++round) {
    const TT tf = random_table(rng, n), tc = random_table(rng, n);
    const Bdd::t f = from_table(tf, n), c = from_table(tc, n);
    for (const Bdd::t& r : {Bdd::restrict(f, c), Bdd::tdrestrict(f, c)}) {
      const TT tr = table(r, n);
      // r must hold wherever both f and the care set hold.
      EXPECT_TRUE(((tf & tc) & ~tr).none());
      // r may hold only where f holds or the care set does not.
      EXPECT_TRUE((tr & ~(tf | (~tc & all(n)))).none());
      EXPECT_TRUE(within_support(r, f));
    }
  }
}

TEST_F(TolvexLayer, BddRestrictTerminalCases) {
  const Bdd::t x = Bdd::ithvar(0), y = Bdd::ithvar(1), z = Bdd::ithvar(2);
  const Bdd::t f = Bdd::dor(x, y);
  struct Case {
    const char* what;
    Bdd::t got, expect;
  };
  const std::vector<Case> cases = {
      {"no common variable: f itself", Bdd::restrict(f, z), f},
      {"no common variable, top-down", Bdd::tdrestrict(f, Bdd::dnot(z)), f},
      {"f equals c", Bdd::restrict(f, f), Bdd::dtrue()},
      {"f equals not c", Bdd::restrict(f, Bdd::dnot(f)), Bdd::dfalse()},
      {"top-down: x under not x", Bdd::tdrestrict(x, Bdd::dnot(x)), Bdd::dfalse()},
      {"empty care set", Bdd::restrict(f, Bdd::dfalse()), Bdd::dfalse()},
      {"full care set, top-down", Bdd::tdrestrict(f, Bdd::dtrue()), f},
      {"care fixes x", Bdd::restrict(f, x), Bdd::dtrue()},
      {"care x and z: z quantified", Bdd::restrict(Bdd::dand(f, y), Bdd::dand(Bdd::dnot(x), z)), y},
      {"top-down drops a variable the interval allows", Bdd::tdrestrict(Bdd::dand(x, y), Bdd::dor(x, Bdd::dnot(y))), y},
  };
  // The label names the case that fails.
  for (const Case& c : cases) EXPECT_TRUE(Dd::is_equal(c.got, c.expect)) << c.what;
}

TEST_F(TolvexLayer, AddRestrictsAgreeOnTheCareSet) {
  const int n = 6;
  for (int round = 0; round < 60; ++round) {
    const std::vector<int> vf = random_values(rng, n);
    const TT tc = random_table(rng, n);
    // An empty care set makes the ADD restricts fail (see AddRestrictCases), so it is skipped
    // here.
    if (tc.none()) continue;
    const Idd::t f = idd_from(vf, n);
    const Bdd::t c = from_table(tc, n);
    // Both simplifications must agree with f on every care assignment. They must use no variable
    // outside f and bring in no leaf value that f lacks.
    for (const Idd::t& r : {Idd::restrict(f, c), Idd::tdrestrict(f, c)}) {
      for (unsigned a = 0; a < (1u << n); ++a) {
        if (tc[a]) {
          EXPECT_EQ(eval(r, a), vf[a]);
        }
      }
      EXPECT_TRUE(within_support(r, f));
      const std::vector<int> lf = Idd::leaves(f), lr = Idd::leaves(r);
      for (int v : lr) EXPECT_NE(std::find(lf.begin(), lf.end(), v), lf.end()) << "new leaf " << v;
    }
  }
}

TEST_F(TolvexLayer, AddRestrictCases) {
  const Bdd::t x = Bdd::ithvar(0), y = Bdd::ithvar(1);
  const Idd::t f = Idd::ite(x, Idd::cst(3), Idd::cst(5));
  EXPECT_TRUE(Dd::is_equal(Idd::tdrestrict(f, x), Idd::cst(3)));
  EXPECT_TRUE(Dd::is_equal(Idd::restrict(f, Bdd::dnot(x)), Idd::cst(5)));
  EXPECT_TRUE(Dd::is_equal(Idd::restrict(f, y), f));
  EXPECT_TRUE(Dd::is_equal(Idd::tdrestrict(f, y), f));
  // Top-down merges the branches of y that agree wherever the care set holds.
  const Idd::t g = Idd::ite(y, Idd::ite(x, Idd::cst(1), Idd::cst(2)), Idd::ite(x, Idd::cst(1), Idd::cst(4)));
  // Under x both branches give 1. Where x is false, the care set x or y leaves only y true, so the
  // else-branch of y is free there and merges into the then-branch, giving ite(x, 1, 2).
  EXPECT_TRUE(Dd::is_equal(Idd::tdrestrict(g, Bdd::dor(x, y)), Idd::ite(x, Idd::cst(1), Idd::cst(2))));
  struct Case {
    Idd::t (*op)(const Idd::t&, const Bdd::t&);
    const char* text;
  };
  for (const Case& c :
       {Case{&Idd::restrict, "The function Tolvex_addRestrict = extern _vorn_add_restrict returned NULL"},
        Case{&Idd::tdrestrict, "The function Tolvex_addTDRestrict = extern _vorn_add_tdrestrict returned NULL"}}) {
    try {
      // A false care set must throw a Failure whose text names the failing function. Returning
      // normally counts as a test failure.
      c.op(f, Bdd::dfalse());
      ADD_FAILURE() << "no failure";
    } catch (const Failure& e) {
      EXPECT_EQ(e.text(), c.text);
    }
  }
}

TEST_F(TolvexLayer, MergeRemembersIncompatiblePairs) {
  ddcore::Manager& m = Dd::manager();
  const Bdd::t x0 = Bdd::ithvar(0), x1 = Bdd::ithvar(1);
  const Idd::t f = Idd::ite(x0, Idd::ite(x1, Idd::cst(3), Idd::cst(5)), Idd::ite(x1, Idd::cst(5), Idd::cst(3)));
  // The care set x0 or x1 leaves the else-branch of x0 cared for only where x1 holds. There it
  // gives 5, while the then-branch gives 3, so the two cannot merge.
  const Idd::t r = Idd::tdrestrict(f, Bdd::dor(x0, x1));
  // The branches disagree where x1 holds; the else-branch collapses to 5.
  EXPECT_TRUE(Dd::is_equal(r, Idd::ite(x0, Idd::ite(x1, Idd::cst(3), Idd::cst(5)), Idd::cst(5))));
  // Outside the care set the else-branch is a wildcard; merging it with the
  // then-branch fails below x1, and that answer is kept in the computed table.
  const Idd::t a = Idd::ite(x1, Idd::cst(3), Idd::cst(5));
  // The else-branch with its don't-care half written as plus infinity: 5 where x1 holds, the
  // wildcard elsewhere.
  const Idd::t b = Idd::ite(x1, Idd::cst(5), Dd::vnode(m.plus_infinity()));
  // The pair is looked up with the smaller edge first, which is the order the computed table is
  // queried with here.
  const ddcore::Edge lo = std::min(a.edge(), b.edge()), hi = std::max(a.edge(), b.edge());
  EXPECT_EQ(m.cache_lookup(Tolvex::kTagMerge, lo, hi, 0), ddcore::kIncompatible);
}

TEST_F(TolvexLayer, AddIteUnderABddCondition) {
  const int n = 6;
  for (int round = 0; round < 40; ++round) {
    const std::vector<int> vf = random_values(rng, n), vg = random_values(rng, n);
    const TT tc = random_table(rng, n);
    const Idd::t f = idd_from(vf, n), g = idd_from(vg, n);
    const Bdd::t c = from_table(tc, n);
    // The second and third forms express the same function: f under c and 0 elsewhere. The third
    // reaches it through the negated condition with the branches swapped. with_g tells whether g
    // or 0 is expected outside c.
    for (const auto& [r, with_g] : {std::pair{Idd::ite(c, f, g), true}, std::pair{Idd::ite(c, f, Idd::cst(0)), false},
                                    std::pair{Idd::ite(Bdd::dnot(c), Idd::cst(0), f), false}}) {
      for (unsigned a = 0; a < (1u << n); ++a) EXPECT_EQ(eval(r, a), tc[a] ? vf[a] : with_g ? vg[a] : 0);
      // The result's edge must never be complemented.
      EXPECT_FALSE(ddcore::is_complemented(r.edge()));
    }
  }
  // A single variable above both branches builds one node.
  Dd::manager().collect();
  const Idd::t three = Idd::cst(3), five = Idd::cst(5);
  const Idd::t r = Idd::ite(Bdd::ithvar(2), three, five);
  // Three nodes: one node on variable 2 and the two leaves.
  EXPECT_EQ(Dd::size(r), 3);
  // The negated variable with swapped branches must give the very same node.
  EXPECT_TRUE(Dd::is_equal(Idd::ite(Bdd::nithvar(2), five, three), r));
}

TEST_F(TolvexLayer, GuardsLeavesAndOccurrence) {
  const int n = 6;
  for (int round = 0; round < 40; ++round) {
    const std::vector<int> vf = random_values(rng, n);
    const Idd::t f = idd_from(vf, n);
    // Leaves in the order of a depth-first walk, then-child first.
    std::vector<int> expect;
    std::set<int> seen;
    auto walk = [&](auto&& self, const Idd::t& g) -> void {
      const Idd::Inspect x = Idd::inspect(g);
      if (x.is_leaf) {
        // Zero leaves are left out, and a repeated value keeps only its first place in the walk.
        if (x.value != 0 && seen.insert(x.value).second) expect.push_back(x.value);
        return;
      }
      self(self, x.dthen);
      self(self, x.delse);
    };
    walk(walk, f);
    EXPECT_EQ(Idd::leaves(f), expect);
    // random_values yields only -1 to 2, so the guard of 7 must be the empty table. Leaf 0 is
    // checked as well, although leaves() omits it.
    for (int leaf : {-1, 0, 1, 2, 7}) {
      TT te;
      for (unsigned a = 0; a < (1u << n); ++a) te[a] = vf[a] == leaf;
      EXPECT_EQ(table(Idd::guard_of_int(f, leaf), n), te) << "leaf " << leaf;
    }
  }
  EXPECT_TRUE(Idd::leaves(Idd::cst(0)).empty());
  // Only nonzero leaves are listed.
  EXPECT_EQ(Idd::leaves(Idd::ite(Bdd::ithvar(0), Idd::cst(3), Idd::cst(0))), std::vector<int>{3});
}

}  // namespace
}  // namespace ddtest
