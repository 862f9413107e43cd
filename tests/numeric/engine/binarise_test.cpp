// Binarisation of formulas into one split condition, over a small program
// with two Boolean state variables, a Boolean input and two state
// constraints.
#include <optional>
#include <random>

#include <iostream>

#include "engine_fixture.h"
#include "numeric/engine/heuristique.h"

using namespace engine_test;
namespace H = numeric::Heuristique;

namespace {

const std::string kProgram =
    "state b, c : bool; x, y : int; input i : bool;"
    " transition b' = x >= 3; c' = y <= 2 or i; x' = x; y' = y;";

// The condition raised by `body`, if any, and what it printed.
struct Outcome {
  std::optional<Bdd::t> cond;
  std::string out;
};

Outcome run(const std::function<void()>& body) {
  Outcome o;
  o.out = printed([&] {
    try {
      body();
    } catch (const H::Bin& b) {
      o.cond = b.cond;
    }
  });
  return o;
}

class Binarise : public testing::Test {
 protected:
  void SetUp() override { compile(kProgram); }
  Bdd::t c(const std::string& text) { return cond(kProgram, text); }
  Etat d(const std::string& text) { return value(c(text)); }
  std::string bdd(const Bdd::t& f) { return show(Impression::print_bdd, f); }
  std::string cond_text(const Outcome& o) { return o.cond ? bdd(*o.cond) : "none"; }
  // The warning laid out in the right margin of 80: the formula goes to a
  // line of its own, under the region, when the two do not fit.
  std::string warning(const char* n, const Etat& e, const Bdd::t& f) {
    const std::string head = std::string("WARNING ") + n + " in binarise_formule ";
    const std::string etat = "etat=" + text(e), formula = "f=" + bdd(f);
    const bool fits = head.size() + etat.size() + 1 + formula.size() <= 80;
    return head + etat + (fits ? " " : "\n" + std::string(head.size(), ' ')) + formula + "\n";
  }
};

TEST_F(Binarise, CategoriesOfVariables) {
  const int x3 = Dd::topvar(c("x >= 3"));
  EXPECT_LT(x3, seuil);
  EXPECT_EQ(Dd::topvar(c("b")), seuil);
  EXPECT_EQ(Dd::topvar(c("i")), seuil + 4);
  EXPECT_TRUE(Bdd::is_leq(CCorresp::table.state_cont_cube, Bdd::ithvar(x3)));
}

TEST_F(Binarise, ChoiceOfAVariable) {
  struct Case {
    const char* settings;
    const char* cube;
    const char* region;
    const char* chosen;
  };
  const std::vector<Case> cases = {
      // State constraints first, Boolean state variables first with "-div" b.
      {"", "b and x >= 3", "x >= 0 and x <= 5", "x >= 3"},
      {"b", "b and x >= 3", "x >= 0 and x <= 5", "b"},
      // Only the variables that cut the region count.
      {"", "b and x >= 3", "x >= 4", "b"},
      {"b", "b and x >= 3", "b and x >= 0 and x <= 5", "x >= 3"},
      {"", "b and c and x >= 3", "b and x >= 4", "c"},
      {"", "b and x >= 3", "b and x >= 4", "none"},
      // Inputs are neither state constraints nor state variables.
      {"", "i", "true", "none"},
      {"", "true", "true", "none"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.cube) + " in " + k.region + " -div " + k.settings);
    settings = Settings{};
    option::parse_div(settings, k.settings);
    const Outcome o = run([&] { H::choix_variable(d(k.region), Dd::support(c(k.cube))); });
    EXPECT_EQ(cond_text(o), std::string(k.chosen) == "none" ? "none" : bdd(c(k.chosen)));
    EXPECT_EQ(o.out, "");
  }
}

TEST_F(Binarise, OneFormula) {
  struct Case {
    const char* settings;
    const char* formula;
    const char* region;
    const char* raised;                 // "none" when the function returns
    std::vector<const char*> warnings;  // besides the final one
  };
  const std::vector<Case> cases = {
      // A literal that cuts is raised as it is, negative or positive.
      {"", "b", "true", "b", {}},
      {"a", "not b", "true", "not b", {}},
      {"a", "not (x >= 3)", "x >= 0 and x <= 5", "not (x >= 3)", {}},
      // A Boolean-topped formula is raised whole when it cuts.
      {"", "b or c", "true", "b or c", {}},
      {"", "b and not c", "true", "b and not c", {}},
      // A literal that does not cut is never raised.
      {"", "b", "b", "none", {"2"}},
      // Nor is a whole formula that does not cut: its support is scanned.
      {"", "b or c", "b", "c", {}},
      {"", "b or c", "b and c", "none", {}},
      // With "-div" a the Boolean essentials are scanned.
      {"a", "b and c", "b and c", "none", {"2"}},
      {"a", "b and c", "b", "c", {}},
      // Only constraint literals among the essentials: scanned for a
      // constraint, also without "-div" n.
      {"", "x >= 3 and (y <= 2 or b)", "x >= 0 and x <= 5", "x >= 3", {}},
      {"", "x >= 3 and (y <= 2 or b)", "x >= 4", "none", {"1"}},
      // "-div" n prefers the constraint essentials to the Boolean ones.
      {"n", "x >= 3 and (y <= 2 or b) and c", "x >= 0 and x <= 5", "x >= 3", {}},
      {"n", "x >= 3 and (y <= 2 or b) and c", "x >= 4", "none", {"1"}},
      // Without it the Boolean essentials are raised, unless they or their
      // negation imply the Boolean part of the region, or they do not cut it.
      {"", "x >= 3 and (y <= 2 or b) and c", "b and x >= 0 and x <= 5", "c", {}},
      {"", "x >= 3 and (y <= 2 or b) and c", "x >= 0 and x <= 5", "none", {"2"}},
      {"", "x >= 3 and (y <= 2 or b) and c", "not c and x >= 0 and x <= 5", "none", {"2"}},
      {"", "x >= 3 and (y <= 2 or b) and c", "b and c", "none", {"2"}},
      // No essential literal: a variable of the support that cuts.
      {"", "(x >= 3 and not b) or (not (x >= 3) and b)", "x >= 0 and x <= 5", "x >= 3", {}},
      {"b", "(x >= 3 and not b) or (not (x >= 3) and b)", "x >= 0 and x <= 5", "b", {}},
      {"", "(x >= 3 and not b) or (not (x >= 3) and b)", "b and x >= 4", "none", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.formula) + " in " + k.region + " -div " + k.settings);
    settings = Settings{};
    option::parse_div(settings, k.settings);
    const Etat region = d(k.region);
    const Bdd::t f = c(k.formula);
    const Outcome o = run([&] { H::binarise_formule(region, f); });
    const bool none = std::string(k.raised) == "none";
    EXPECT_EQ(cond_text(o), none ? "none" : bdd(c(k.raised)));
    std::string expected;
    for (const char* n : k.warnings) expected += warning(n, region, f);
    if (none) expected += warning("N", region, f);
    EXPECT_EQ(o.out, expected);
  }
}

TEST_F(Binarise, TwoFormulas) {
  struct Case {
    const char* settings;
    const char* avant;
    const char* arriere;
    const char* region;
    const char* raised;
    const char* out;
  };
  const std::vector<Case> cases = {
      // Essentials all constraints, without "-div" n: nothing is tried.
      {"", "x >= 3 and (b or c)", "y <= 2 and (b or c)", "x >= 0 and x <= 5 and y >= 0 and y <= 5", "none",
       "WARNING N in binarise_formules\n"},
      // With it the backward constraints come first.
      {"n", "x >= 3 and (b or c)", "y <= 2 and (b or c)", "x >= 0 and x <= 5 and y >= 0 and y <= 5", "y >= 3", ""},
      {"n", "x >= 3 and (b or c)", "b and (x >= 3 or c)", "x >= 0 and x <= 5", "x >= 3", ""},
      {"n", "x >= 3 and (b or c)", "y <= 2 and (b or c)", "x >= 4 and y >= 3", "none",
       "WARNING 1 in binarise_formules\nWARNING N in binarise_formules\n"},
      // Boolean essentials, backward first.
      {"", "b and (x >= 3 or c)", "c and (x >= 3 or b)", "true", "c", ""},
      {"", "b and (x >= 3 or c)", "x >= 3 and (y <= 2 or c)", "true", "b", ""},
      {"", "b and (x >= 3 or c)", "c and (x >= 3 or b)", "b and c", "none",
       "WARNING 2 in binarise_formules\nWARNING N in binarise_formules\n"},
      // No essential on either side: a variable of the two supports.
      {"", "(b and not c) or (not b and c)", "(x >= 3 and not b) or (not (x >= 3) and b)", "b and x >= 0 and x <= 5",
       "x >= 3", ""},
      {"", "(b and not c) or (not b and c)", "(x >= 3 and not b) or (not (x >= 3) and b)", "b and c and x >= 4", "none",
       "WARNING N in binarise_formules\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.avant) + " / " + k.arriere + " in " + k.region + " -div " + k.settings);
    settings = Settings{};
    option::parse_div(settings, k.settings);
    const Outcome o = run([&] { H::binarise_formules(d(k.region), c(k.avant), c(k.arriere)); });
    EXPECT_EQ(cond_text(o), std::string(k.raised) == "none" ? "none" : bdd(c(k.raised)));
    EXPECT_EQ(o.out, k.out);
  }

  // One side without essential literal: the other is binarised alone.
  settings = Settings{};
  const Etat region = d("b and c");
  const Bdd::t fa = c("b and c"), fr = c("(b and not c) or (not b and c)");
  const Outcome o = run([&] { H::binarise_formules(region, fa, fr); });
  EXPECT_EQ(cond_text(o), "none");
  EXPECT_EQ(o.out, warning("2", region, fa) + warning("N", region, fa) + "WARNING N in binarise_formules\n");
}

// Whatever the formula, the region and the settings, a raised condition cuts
// the region, and it is built from the variables of the formulas.
TEST_F(Binarise, RaisedConditionsCutTheRegion) {
  const std::vector<Bdd::t> atoms = {c("b"), c("c"), c("i"), c("x >= 3"), c("y >= 3")};
  const std::vector<const char*> regions = {
      "true", "b", "not b and c", "x >= 0 and x <= 5", "x >= 4", "b and x <= 2", "c and y >= 0 and y <= 5 and x >= 3"};
  std::mt19937 random(7);
  auto formula = [&](auto& self, int depth) -> Bdd::t {
    const Bdd::t a = atoms[random() % atoms.size()];
    if (depth == 0) return random() % 2 ? a : Bdd::dnot(a);
    const Bdd::t l = self(self, depth - 1), r = self(self, depth - 1);
    switch (random() % 3) {
      case 0:
        return Bdd::dand(l, r);
      case 1:
        return Bdd::dor(l, r);
      default:
        return Bdd::dnot(Bdd::dand(l, Bdd::dnot(r)));
    }
  };
  auto cuts = [](const Etat& d, const Bdd::t& f) {
    const Bdd::Inspect top = Bdd::bddinspect(f);
    const bool literal = !top.is_bool && Dd::is_cst(top.dthen) && Dd::is_cst(top.delse);
    if (literal && top.index < seuil) return Etat::etat_versus_cond(d, NumCond{top.index, true}) == Etat::both_sides;
    return Etat::etat_versus_cond(d, BoolCond{f}) == Etat::both_sides;
  };
  int raised = 0, tried = 0;
  for (const char* letters : {"", "a", "b", "n", "abn"}) {
    settings = Settings{};
    option::parse_div(settings, letters);
    for (const char* region : regions) {
      const Etat r = d(region);
      for (int k = 0; k < 40; ++k) {
        const Bdd::t fa = formula(formula, 1 + k % 3), fr = formula(formula, 1 + k % 2);
        if (Dd::is_cst(fa) || Dd::is_cst(fr)) continue;
        const Bdd::t support = Bdd::dand(Dd::support(fa), Dd::support(fr));
        for (bool both : {false, true}) {
          ++tried;
          const Outcome o = run([&] { both ? H::binarise_formules(r, fa, fr) : H::binarise_formule(r, fa); });
          if (!o.cond) continue;
          ++raised;
          SCOPED_TRACE(bdd(fa) + " / " + bdd(fr) + " in " + region + " -div " + letters);
          EXPECT_TRUE(cuts(r, *o.cond)) << bdd(*o.cond);
          EXPECT_TRUE(Bdd::is_leq(support, Dd::support(*o.cond))) << bdd(*o.cond);
          EXPECT_EQ(o.out, "");
        }
      }
    }
  }
  // Both outcomes occur.
  EXPECT_GT(raised, tried / 4);
  EXPECT_LT(raised, tried);
}

TEST_F(Binarise, ConstantFormulasAreRejected) {
  const Etat region = d("true");
  EXPECT_EQ(model_test::failure_of([&] { H::binarise_formule(region, Bdd::dtrue()); }),
            "heuristique: binarise_formule");
  EXPECT_EQ(model_test::failure_of([&] { H::binarise_formules(region, c("b"), Bdd::dfalse()); }),
            "heuristique: binarise_formules");
}

TEST_F(Binarise, SimplificationOfTheRefinementMode) {
  const Bdd::t f = c("b and c"), care = c("b");
  settings = Settings{};
  EXPECT_TRUE(Dd::is_equal(H::simplifie(f, care), Bdd::restrict(f, care)));
  option::parse_simpl(settings, "r1");
  EXPECT_TRUE(Dd::is_equal(H::simplifie(f, care), Bdd::tdrestrict(f, care)));
  option::parse_simpl(settings, "r2");
  EXPECT_TRUE(Dd::is_equal(H::simplifie(f, care), Bdd::tdrestrict(f, care)));
}

}  // namespace
