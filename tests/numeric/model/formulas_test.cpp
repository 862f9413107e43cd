// Polyhedra of monomials, partitions of formulas and their normalisation.
#include "model_fixture.h"

#include <set>

using namespace model_test;

namespace {

// Collects the printed form of each constraint row. A polyhedron without a constraint matrix gives
// an empty set.
std::set<std::string> constraint_texts(const polyhedra::Poly& p) {
  std::set<std::string> out;
  auto m = p.constraints();
  if (!m) return out;
  for (int i = 0; i < m->nbrows(); ++i) out.insert(Impression::constraint_text(m->get_row(i)));
  return out;
}

TEST(Formulas, PolyhedronOfAMonomial) {
  // The second argument of load switches the strict mode, and each assertion is checked in both
  // modes.
  for (bool strict : {false, true}) {
    load(kDecls, strict);
    const Bdd::t m = cond("x >= 1 and not (x >= 3)");
    const polyhedra::Poly p = Formule::poly_of_monome(0, m);
    EXPECT_FALSE(p.is_empty());
    EXPECT_EQ(p.dim(), 7);
    const auto texts = constraint_texts(p);
    EXPECT_TRUE(texts.count("x>=1") && texts.count("x<=2"));
    EXPECT_TRUE(Formule::poly_of_monome(0, cond("x >= 1 and x + y <= 0 and y >= 0")).is_empty());
    // Two extra dimensions raise the kDecls dimension 7 to 9.
    EXPECT_EQ(Formule::poly_of_monome(2, m).dim(), 9);
    EXPECT_TRUE(Formule::poly_of_monome(0, Bdd::dtrue()).is_universe());
    // A false BDD, and a BDD that is not a single conjunction of literals, are both rejected with
    // their own messages.
    EXPECT_EQ(failure_of([] { Formule::poly_of_monome(0, Bdd::dfalse()); }), "formule: poly_of_monome appele sur faux");
    EXPECT_EQ(failure_of([&] { Formule::poly_of_monome(0, Bdd::dor(m, cond("y >= 0"))); }),
              "formule: poly_of_monome: argument incoorect");
  }
}

TEST(Formulas, NormalisationCutsEmptyPathsAndExtendsTheCareSet) {
  load(kDecls);
  const Bdd::t ge3 = cond("x >= 3"), ge1 = cond("x >= 1");
  // x >= 3 without x >= 1 has an empty polyhedron, so normalisation removes that path and records
  // x >= 3 implies x >= 1 in the care set.
  EXPECT_TRUE(Bdd::is_false(Formule::normalise_bdd(Bdd::dand(ge3, Bdd::dnot(ge1)))));
  EXPECT_TRUE(Bdd::is_leq(Semantique::cells.careset, Bdd::imply(ge3, ge1)));
  EXPECT_FALSE(Bdd::is_true(Semantique::cells.careset));

  // Each row: a formula and its normal form.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"x >= 3 and x >= 1", "x >= 3 and x >= 1"},
      {"x >= 3 or x >= 1", "x >= 1"},
      {"(x >= 1 and b) or (not (x >= 1) and c)", "(x >= 1 and b) or (not (x >= 1) and c)"},
      {"x >= 1 and y >= 2 and x + y <= 2", "false"},
      {"b and (x > y or y > x or x = y)", "b"},
  };
  for (const auto& [formula, normal] : cases) {
    SCOPED_TRACE(formula);
    // Reloading for each case starts it from a fresh care set.
    load(kDecls);
    const Bdd::t f = cond(formula);
    const Bdd::t expected = cond(normal);
    const Bdd::t n = Formule::normalise_bdd(f);
    // Normal forms are compared only where the care set holds, since outside it they may differ.
    EXPECT_TRUE(
        Dd::is_equal(Bdd::restrict(n, Semantique::cells.careset), Bdd::restrict(expected, Semantique::cells.careset)));
    // The normal form agrees with the formula wherever the care set holds.
    EXPECT_TRUE(Bdd::is_leq(Bdd::dand(Semantique::cells.careset, n), f));
    EXPECT_TRUE(Bdd::is_leq(Bdd::dand(Semantique::cells.careset, f), n));
  }
}

TEST(Formulas, NormalisationOfValueDiagrams) {
  load(kDecls);
  // x >= 3 implies x >= 1, so the leaf y cannot be reached.
  const Idd::t d = value("if x >= 3 then (if x >= 1 then x else y) else x + 1");
  EXPECT_EQ(Idd::nbleaves(d), 3);
  const Idd::t n = Formule::normalise_vdd(d);
  EXPECT_EQ(Idd::nbleaves(n), 2);
  EXPECT_EQ(show(Impression::print_vdd, n), "{ x IF x>=1^x>=3,\n  x+1 IF !x>=1 + x>=1^!x>=3 }");
}

TEST(Formulas, PartitionOfAFormula) {
  load(kDecls);
  // A formula with no numeric constraint gives a single part with a universe polyhedron.
  const auto none = Formule::partition_of_bdd(cond("b or c"));
  ASSERT_EQ(none.size(), 1u);
  EXPECT_TRUE(none[0].poly.is_universe());
  EXPECT_TRUE(Dd::is_equal(none[0].boolean, cond("b or c")));

  const Bdd::t f = cond("(x >= 1 and b) or (not (x >= 1) and c and y >= 0)");
  const auto parts = Formule::partition_of_bdd(f);
  // Split on y >= 0 (registered first), then on x >= 1 on its positive side.
  ASSERT_EQ(parts.size(), 3u);
  Bdd::t all = Bdd::dfalse();
  for (const auto& e : parts) {
    all = Bdd::dor(all, e.bdd);
    EXPECT_FALSE(e.poly.is_empty());
  }
  // The parts cover f exactly, and none has an empty polyhedron.
  EXPECT_TRUE(Dd::is_equal(all, f));
  // The last side walked comes first.
  const std::vector<std::pair<const char*, std::vector<std::string>>> expected = {
      {"b", {"y+1<=0", "x>=1"}}, {"c", {"y>=0", "x<=0"}}, {"b", {"y>=0", "x>=1"}}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_TRUE(Dd::is_equal(parts[k].boolean, cond(expected[k].first))) << k;
    const auto texts = constraint_texts(parts[k].poly);
    for (const std::string& t : expected[k].second) EXPECT_TRUE(texts.count(t)) << k << " " << t;
  }
}

}  // namespace
