// Polyhedra of monomials, partitions of formulas and their normalisation.
#include "model_fixture.h"

#include <random>
#include <set>

using namespace model_test;

namespace {

// Reads each row through polyhedra::to_constraint. An absent constraint matrix gives an empty set.
std::set<std::string> constraint_texts(const polyhedra::Poly& p) {
  std::set<std::string> out;
  auto m = p.constraints();
  if (!m) return out;
  for (int i = 0; i < m->nbrows(); ++i) out.insert(polyhedra::to_constraint(m->get_row(i)));
  return out;
}

TEST(Formulas, PolyhedronOfAMonomial) {
  for (bool strict : {false, true}) {
    // Run under both settings of the strict flag.
    load(kDecls, strict);
    const Bdd::t m = cond("x >= 1 and not (x >= 3)");
    const polyhedra::Poly p = Formule::poly_of_monome(0, m);
    EXPECT_FALSE(p.is_empty());
    EXPECT_EQ(p.dim(), 7);
    const auto texts = constraint_texts(p);
    EXPECT_TRUE(texts.count("x>=1") && texts.count("x<=2"));
    EXPECT_TRUE(Formule::poly_of_monome(0, cond("x >= 1 and x + y <= 0 and y >= 0")).is_empty());
    EXPECT_EQ(Formule::poly_of_monome(2, m).dim(), 9);
    EXPECT_TRUE(Formule::poly_of_monome(0, Bdd::dtrue()).is_universe());
    // Only a non-false conjunction of literals has a polyhedron, and anything else fails.
    EXPECT_EQ(failure_of([] { Formule::poly_of_monome(0, Bdd::dfalse()); }), "formule: poly_of_monome appele sur faux");
    EXPECT_EQ(failure_of([&] { Formule::poly_of_monome(0, Bdd::dor(m, cond("y >= 0"))); }),
              "formule: poly_of_monome: argument incoorect");
  }
}

TEST(Formulas, NormalisationCutsEmptyPathsAndExtendsTheCareSet) {
  load(kDecls);
  const Bdd::t ge3 = cond("x >= 3"), ge1 = cond("x >= 1");
  // The cut path's implication x >= 3 implies x >= 1 is added to the care set, which is no longer
  // true.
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
    // Each case reloads, so care-set entries from the earlier cases do not carry over.
    load(kDecls);
    const Bdd::t f = cond(formula);
    const Bdd::t expected = cond(normal);
    const Bdd::t n = Formule::normalise_bdd(f);
    // Outside the care set the two forms may disagree, so both are restricted before comparing.
    EXPECT_TRUE(
        Dd::is_equal(Bdd::restrict(n, Semantique::cells.careset), Bdd::restrict(expected, Semantique::cells.careset)));
    // The normal form agrees with the formula wherever the care set holds.
    EXPECT_TRUE(Bdd::is_leq(Bdd::dand(Semantique::cells.careset, n), f));
    EXPECT_TRUE(Bdd::is_leq(Bdd::dand(Semantique::cells.careset, f), n));
  }
}

TEST(Formulas, NormalisationOfValueDiagrams) {
  load(kDecls);
  // The inner else leaf y lies under x >= 3 and not x >= 1, an empty path that normalisation
  // removes.
  const Idd::t d = value("if x >= 3 then (if x >= 1 then x else y) else x + 1");
  EXPECT_EQ(Idd::nbleaves(d), 3);
  const Idd::t n = Formule::normalise_vdd(d);
  EXPECT_EQ(Idd::nbleaves(n), 2);
  EXPECT_EQ(show(Impression::print_vdd, n), "{ x IF x>=1^x>=3,\n  x+1 IF !x>=1 + x>=1^!x>=3 }");
}

TEST(Formulas, PartitionOfAFormula) {
  load(kDecls);
  // No numeric literal means one part, keeping the whole formula with a universe polyhedron.
  const auto none = Formule::partition_of_bdd(cond("b or c"));
  ASSERT_EQ(none.size(), 1u);
  EXPECT_TRUE(none[0].poly.is_universe());
  EXPECT_TRUE(Dd::is_equal(none[0].boolean, cond("b or c")));

  const Bdd::t f = cond("(x >= 1 and b) or (not (x >= 1) and c and y >= 0)");
  const auto parts = Formule::partition_of_bdd(f);
  // Split on y >= 0 (registered first), then on x >= 1 on its positive side.
  ASSERT_EQ(parts.size(), 3u);
  // The disjunction of the parts' BDDs rebuilds f.
  Bdd::t all = Bdd::dfalse();
  for (const auto& e : parts) {
    all = Bdd::dor(all, e.bdd);
    EXPECT_FALSE(e.poly.is_empty());
  }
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

namespace {

TEST(Formulas, MonomialOfAPolyhedron) {
  load(kDecls);
  const Bdd::t ge1 = cond("x >= 1"), ge3 = cond("x >= 3"), b = cond("b");
  // The support lists which constraints monome_of_poly may decide. It must be a conjunction of
  // positive constraint variables.
  const Bdd::t support = Bdd::dand(ge1, ge3);
  // Each row: the polyhedron's constraints and the monomial.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"x = 2", "x >= 1 and not (x >= 3)"},
      {"x >= 0 and x <= 5", "true"},
      {"x >= 1", "x >= 1"},
      {"x <= 0", "not (x >= 1) and not (x >= 3)"},
      {"x >= 4 and y >= 0", "x >= 1 and x >= 3"},
      {"true", "true"},
  };
  // Each supported constraint becomes a literal of the polyhedron's side when the whole polyhedron
  // lies on that side, and is left out otherwise. For example, x = 2 gives x >= 1 and not x >= 3,
  // while [0,5] decides neither, giving true.
  for (const auto& [constraints, monomial] : cases) {
    SCOPED_TRACE(constraints);
    const polyhedra::Poly p = Formule::poly_of_monome(0, cond(constraints));
    EXPECT_TRUE(Dd::is_equal(Formule::monome_of_poly(support, p), cond(monomial)));
  }
  // An empty polyhedron gives false, and a true support gives true.
  EXPECT_TRUE(Bdd::is_false(Formule::monome_of_poly(support, polyhedra::Poly::empty(7))));
  EXPECT_TRUE(Bdd::is_true(Formule::monome_of_poly(Bdd::dtrue(), polyhedra::Poly::universe(7))));
  // A support variable that is not a constraint, here b, fails.
  EXPECT_EQ(failure_of([&] { Formule::monome_of_poly(Bdd::dand(ge1, b), polyhedra::Poly::universe(7)); }),
            "Formule.monome_of_poly: constraint not found");
  // A polyhedron whose dimension differs from the table's 7 fails inside the position test.
  EXPECT_EQ(failure_of([&] { Formule::monome_of_poly(ge1, polyhedra::Poly::universe(8)); }),
            "Invalid_argument Formule.monome_of_poly: Poly.poly_versus_constraint: incompatible dimensions");
}

TEST(Formulas, ConditionSimplifiedUnderAValue) {
  load(kDecls);
  // The value is b with 0 <= x <= 1.
  const Etat e{cond("b"), Formule::poly_of_monome(0, cond("x >= 0 and not (x >= 2)"))};
  // Each row: a condition and its simplification under b and 0 <= x <= 1.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"x >= 2 or c", "c"},
      {"x >= 0 and b", "true"},
      {"x >= 1 and (b or c)", "x >= 1"},
      {"y >= 0 and not b", "false"},
      {"(x >= 1 and c) or (not (x >= 1) and i)", "(x >= 1 and c) or (not (x >= 1) and i)"},
      {"x >= 3 and c", "false"},
  };
  // Literals decided by the value are replaced by their constants. For example, x >= 2 is false on
  // [0,1], so "x >= 2 or c" becomes c, and b is true, so "y >= 0 and not b" becomes false.
  // Undecided literals such as x >= 1 stay.
  for (const auto& [condition, simplified] : cases) {
    SCOPED_TRACE(condition);
    EXPECT_TRUE(Dd::is_equal(Formule::simplifie_cond_etat(e, cond(condition)), cond(simplified)));
  }
  // A bottom value leaves the condition as it is.
  const Bdd::t f = cond("x >= 2 or c");
  EXPECT_TRUE(Dd::is_equal(Formule::simplifie_cond_etat(Etat::bottom_constant(), f), f));
  const Etat hidden{cond("b"), Formule::poly_of_monome(0, cond("x >= 1 and y >= 1 and x + y <= 1"))};
  // A value that is bottom only by computation also leaves the condition unchanged, and is itself
  // rewritten to a false BDD.
  EXPECT_TRUE(Dd::is_equal(Formule::simplifie_cond_etat(hidden, f), f));
  EXPECT_TRUE(Bdd::is_false(hidden.bdd));
  // Variable 250 is neither a registered constraint nor a declared Boolean, and it fails.
  EXPECT_EQ(failure_of([&] { Formule::simplifie_cond_etat(e, Bdd::ithvar(250)); }),
            "Formule.simplifie_bdd_par_etat: 2");
}

// Random conditions and values over x, y, b and c: within the value, the
// simplified condition agrees with the condition at every integer point, and
// the monomial of the value's polyhedron holds at each of its points.
TEST(Formulas, SimplificationAgainstThePoints) {
  load("state b, c : bool; x, y : int;");
  const std::vector<const char*> atoms = {"x >= 1", "x + y <= 0", "y >= 2", "x >= y", "b", "c"};
  std::vector<Bdd::t> literals;
  for (const char* a : atoms) literals.push_back(cond(a));
  const int nb_cont = CCorresp::table.nb_cont;
  // The four numeric atoms register constraint identifiers 0 to 3, and b and c stay Boolean.
  ASSERT_EQ(nb_cont, 4);
  Bdd::t support = Bdd::dtrue();
  // The support conjoins every constraint variable so that monome_of_poly may decide any of them.
  for (int id = 0; id < nb_cont; ++id) support = Bdd::dand(support, Bdd::ithvar(id));
  std::mt19937 random(7);
  auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // The formula at the point (x, y) and the Boolean values of b and c.
  auto at = [&](const Bdd::t& f, int x, int y, bool vb, bool vc) {
    // The cube fixes b (300) and c (302), then each constraint's truth at the integer point (x,
    // y), using the constant in column 1 and the x and y coefficients in columns 2 and 3.
    Bdd::t cube = Bdd::dand(vb ? Bdd::ithvar(300) : Bdd::nithvar(300), vc ? Bdd::ithvar(302) : Bdd::nithvar(302));
    for (int id = 0; id < nb_cont; ++id) {
      const polyhedra::Vector& v = CCorresp::vector_of_id(id, true);
      const long value = mpz_get_si(v.coeff(1)) + mpz_get_si(v.coeff(2)) * x + mpz_get_si(v.coeff(3)) * y;
      cube = Bdd::dand(cube, value >= 0 ? Bdd::ithvar(id) : Bdd::nithvar(id));
    }
    return Bdd::is_true(Dd::cofactor(f, cube));
  };
  // Over the atoms from `first` on.
  auto random_formula = [&](int depth, int first, auto& self) -> Bdd::t {
    // A leaf is a literal drawn from index first to 5, negated half the time. With first = 4 only
    // b and c are drawn, which keeps the value's BDD purely Boolean.
    if (depth == 0 || pick(0, 3) == 0) {
      const Bdd::t& l = literals[static_cast<std::size_t>(pick(first, 5))];
      return pick(0, 1) ? l : Bdd::dnot(l);
    }
    // The lambda recurses by taking itself as a parameter, since a lambda cannot name itself.
    const Bdd::t a = self(depth - 1, first, self), b = self(depth - 1, first, self);
    return pick(0, 1) ? Bdd::dand(a, b) : Bdd::dor(a, b);
  };
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    Bdd::t monomial = Bdd::dtrue();
    for (int id = 0; id < nb_cont; ++id)
      if (const int k = pick(0, 2); k < 2) monomial = Bdd::dand(monomial, k ? Bdd::ithvar(id) : Bdd::nithvar(id));
    if (Bdd::is_false(monomial)) continue;
    const Etat e{random_formula(2, 4, random_formula), Formule::poly_of_monome(0, monomial)};
    const Bdd::t f = random_formula(3, 0, random_formula);
    // The literals decided from the value's polyhedron must hold at every point of the monomial.
    const Bdd::t decided = Formule::monome_of_poly(support, e.poly);
    const Bdd::t g = Formule::simplifie_cond_etat(e, f);
    for (int x = -4; x <= 4; ++x)
      for (int y = -4; y <= 4; ++y) {
        // Only integer points inside the value's polyhedron, that is where the monomial holds, are
        // checked.
        if (!at(monomial, x, y, false, false)) continue;
        EXPECT_TRUE(at(decided, x, y, false, false)) << x << " " << y;
        for (bool vb : {false, true})
          for (bool vc : {false, true})
            if (at(e.bdd, x, y, vb, vc)) {
              // The simplified condition needs to agree with the original only where the value's
              // BDD holds.
              EXPECT_EQ(at(g, x, y, vb, vc), at(f, x, y, vb, vc)) << x << " " << y << vb << vc;
            }
      }
  }
}

}  // namespace
