// Transitions, the identity test and the care set built from the parallel
// sets of constraints.
#include "model_fixture.h"

using namespace model_test;

namespace {

// A value counts as the identity when it simplifies to the target itself. "2 * x / 2" and an if
// with equal branches do; "x / 2" and another variable do not. BDD variable 300 is b, so "b and
// true" and "b or (c and not c)" are identities of b.
TEST(Transitions, IdentityTests) {
  const std::vector<std::pair<const char*, bool>> numeric = {{"x", true},
                                                             {"x + 0", true},
                                                             {"2 * x / 2", true},
                                                             {"x / 2", false},
                                                             {"2 * x", false},
                                                             {"x + 1", false},
                                                             {"y", false},
                                                             {"if b then x else x", true},
                                                             {"if b then x else x + 1", false}};
  for (const auto& [expression, identity] : numeric) {
    SCOPED_TRACE(expression);
    load(kDecls);
    const int x = NCorresp::dim_of_name("x");
    EXPECT_EQ(Transition::is_affectation_identity({false, x}, {false, value(expression)}), identity);
  }
  const std::vector<std::pair<const char*, bool>> boolean = {
      {"b", true}, {"not b", false}, {"c", false}, {"b and true", true}, {"b or (c and not c)", true}};
  for (const auto& [expression, identity] : boolean) {
    SCOPED_TRACE(expression);
    load(kDecls);
    EXPECT_EQ(Transition::is_affectation_identity({true, 300}, {true, cond(expression)}), identity);
  }
  // A target and a value of different kinds, boolean against numeric in either direction, cause a
  // failure.
  EXPECT_EQ(failure_of([] {
              Transition::is_affectation_identity({true, 300}, {false, value("x")});
            }),
            "commun: Transition.is_affectation_identity");
  EXPECT_EQ(failure_of([] {
              Transition::is_affectation_identity({false, 2}, {true, Bdd::dtrue()});
            }),
            "commun: Transition.is_affectation_identity");
}

TEST(Transitions, LookupCofactorAndRestriction) {
  // Here b's value is c and i, that is variables 302 and 304, and x's value has two leaves, x + 1
  // and y. No assignment targets c, so looking up 302 fails.
  ta::Program p = load(std::string(kDecls) + " transition b' = c and i; x' = if c then x + 1 else y;");
  substitute(p);
  const auto& assigns = Semantique::cells.transition.assigns;
  ASSERT_EQ(assigns.size(), 2u);
  const int x = NCorresp::dim_of_name("x");
  EXPECT_TRUE(Dd::is_equal(Transition::affectation_of_id({true, 300}, assigns).diagram,
                           Bdd::dand(Bdd::ithvar(302), Bdd::ithvar(304))));
  EXPECT_EQ(Idd::nbleaves(Transition::affectation_of_id({false, x}, assigns).diagram), 2);
  EXPECT_EQ(failure_of([&] {
              Transition::affectation_of_id({true, 302}, assigns);
            }),
            "commun: Transition.affectation_of_id");
  // Cofactoring by c true leaves i as b's value and keeps only the x + 1 leaf in x's value.
  // Restricting to not c instead makes b's value false and x's value y, and restricting to the
  // empty set fails.
  const auto cofactored = Transition::cofactor(assigns, Bdd::ithvar(302));
  EXPECT_TRUE(Dd::is_equal(cofactored[0].value.diagram, Bdd::ithvar(304)));
  EXPECT_EQ(Idd::nbleaves(cofactored[1].value.diagram), 1);
  const Transition restricted = Transition::restrict(Semantique::cells.transition, Bdd::nithvar(302));
  EXPECT_TRUE(Bdd::is_false(restricted.assigns[0].value.diagram));
  EXPECT_EQ(show(Transition::print, restricted.assigns[1]), "x':={ y IF true }");
  EXPECT_EQ(failure_of([&] { Transition::restrict(Semantique::cells.transition, Bdd::dfalse()); }),
            "commun: Transition.restrict sur un ensemble vide");
  EXPECT_EQ(show(Transition::print_var, Target{false, x}), "Num(2)");
  EXPECT_EQ(show(Transition::print_var, Target{true, 300}), "Bool(300)");
  EXPECT_EQ(show(Transition::print_continu, std::optional<ContinuousPart>{}), "none");
}

// The initial condition only supplies the constraints. The care set links constraints on one
// variable where one implies another, as "x >= 2" implies "x >= 1", and is true when no constraint
// implies another.
TEST(Semantics, CareSetOfParallelConstraints) {
  // Each row: an initial condition and the care set over the sorted
  // constraints, as a condition over the same declarations.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"x >= 0 and x >= 1 and x >= 2", "(x >= 2 => x >= 1) and (x >= 1 => x >= 0)"},
      {"x >= 0 and y >= 1 and x + y >= 2", "true"},
      {"x >= 1 or x >= 3", "x >= 3 => x >= 1"},
  };
  for (const auto& [initial, careset] : cases) {
    SCOPED_TRACE(initial);
    ta::Program p = load(std::string(kDecls) + " transition b' = b; initial " + initial + ";");
    substitute(p);
    Semantique::ordonne_careset(CCorresp::construit_partition());
    const Bdd::t built = Semantique::cells.careset;
    // The constraint count is read before the expected BDD is built and compared afterwards. This
    // shows that cond reuses the constraints already registered, so both BDDs range over the same
    // variables.
    const int before = CCorresp::table.nb_cont;
    const Bdd::t expected = cond(careset);
    EXPECT_EQ(CCorresp::table.nb_cont, before);
    EXPECT_TRUE(Dd::is_equal(built, expected));
  }
}

// After the sort the BDD variables are renumbered in sorted order. The initial BDD, the guard at
// the top of x's value and the care set "x >= 7 => x >= 5" are all read through the new indices 0,
// 1 and 2.
TEST(Semantics, RenamingFollowsTheSortedConstraints) {
  ta::Program p = load(std::string(kDecls) + " transition x' = if x >= 5 then x else y; initial x >= 7 and y >= 0;");
  substitute(p);
  Semantique::ordonne_careset(CCorresp::construit_partition());
  // Sorted: y >= 0 (0), x >= 7 (1), x >= 5 (2).
  EXPECT_TRUE(Dd::is_equal(Semantique::cells.initial, Bdd::dand(Bdd::ithvar(0), Bdd::ithvar(1))));
  const Idd::t d = Semantique::cells.transition.assigns.at(0).value.diagram;
  EXPECT_EQ(Dd::topvar(d), 2);
  EXPECT_TRUE(Dd::is_equal(Semantique::cells.careset, Bdd::imply(Bdd::ithvar(1), Bdd::ithvar(2))));
}

}  // namespace
