// The choice of divisions over whole automata whose labels are filled by
// hand: which heuristics run, and the order of the selections.
#include <iostream>
#include <memory>

#include "engine_fixture.h"
#include "numeric/engine/heuristique.h"

using namespace engine_test;
namespace H = numeric::Heuristique;

namespace {

const std::string kProgram =
    "state b, c : bool; x, y : int; input i : bool;"
    " transition b' = x >= 3; c' = y <= 2 or i; x' = x; y' = y;";

class ChoiceOfDivisions : public testing::Test {
 protected:
  // The two globals hold the initial and final sets that a test sets by hand; clearing them here
  // keeps one test's sets from carrying into the next.
  void SetUp() override { compile(kProgram); }
  void TearDown() override {
    Auto::initial = {};
    Auto::final_ = {};
  }
  Bdd::t c(const std::string& text) { return cond(kProgram, text); }
  std::string bdd(const Bdd::t& f) { return show(Impression::print_bdd, f); }

  // Adds location v with region def and assertion ass; its other label fields are true and an
  // empty matrix. The add on vertex_map yields a new map, so the result is stored back.
  void location(int v, const std::string& def, const std::string& ass = "true") {
    auto l = std::make_shared<Auto::LocationLabel>(
        Auto::LocationLabel{value(c(def)), c(ass), Bdd::dtrue(), Common::empty_matrix()});
    g.vertex_map = g.vertex_map.add(v, {{}, {}, l});
  }
  // Adds the arc s to t with assertion ass and fpost as its last field (false by default), leaving
  // the two Etat fields at bottom. add_edge yields a new automaton, so g is reassigned.
  void arc(int s, int t, const std::string& ass, const std::string& fpost = "false") {
    auto a = std::make_shared<Auto::ArcLabel>(
        Auto::ArcLabel{c(ass), Bdd::dtrue(), {}, Etat::bottom_constant(), Etat::bottom_constant(), c(fpost)});
    g = g.add_edge({s, t}, a);
  }
  // Renders the divisions in the order returned, as "vertex:formula " with a trailing space, which
  // the expectations below repeat.
  std::string text_of(const std::vector<std::pair<int, Bdd::t>>& divs) {
    std::string out;
    for (const auto& [v, f] : divs) out += std::to_string(v) + ":" + bdd(f) + " ";
    return out;
  }

  // 0 initial -> 1 <-> 2 -> 3 final; 1 -> 4 and 1 -> 5, 4 loops on itself.
  // 1 and 2 leave their component under x >= 3 and b; the loop on 4 depends
  // on c only through an input, so only its non-convex assertion tells; 5
  // offers nothing.
  void build() {
    // Every location gets the same region, 0 <= x <= 5, so the heuristics can only tell the
    // locations apart by their arcs.
    for (int v : {0, 1, 2, 3, 4, 5}) location(v, "x >= 0 and x <= 5");
    arc(0, 1, "true");
    arc(1, 2, "true");
    arc(2, 1, "true");
    arc(2, 3, "b and i");
    arc(1, 4, "x >= 3");
    arc(1, 5, "x >= 3");
    // Holds when c equals i, so c appears here only together with the input.
    arc(4, 4, "(c and i) or (not c and not i)");
    Auto::initial = SetList<int>::of_ascending({0});
    Auto::final_ = SetList<int>::of_ascending({3});
  }

  Auto::Automaton g;
};

// With just an initial and a final location, only the backward convex-union heuristic reports, and
// no division is chosen.
TEST_F(ChoiceOfDivisions, OnlyInitialAndFinalLocations) {
  for (int v : {0, 1}) location(v, "true");
  arc(0, 1, "b");
  Auto::initial = SetList<int>::of_ascending({0});
  Auto::final_ = SetList<int>::of_ascending({1});
  std::vector<std::pair<int, Bdd::t>> divs;
  EXPECT_EQ(printed([&] { divs = H::choix_divisions(g); }), "- Mauvaises unions convexes de sequence en arriere\n");
  EXPECT_TRUE(divs.empty());
}

TEST_F(ChoiceOfDivisions, RescueHeuristicsRunOnlyWhenAskedOrNeeded) {
  build();
  std::vector<std::pair<int, Bdd::t>> divs;
  const std::string found =
      "- Mauvaises unions convexes de sequence en arriere\n- Formules discrimantes\n"
      "- Sommet 1, niv 0  avant " +
      bdd(c("x >= 3")) + " donne " + bdd(c("x >= 3")) + " \n- Sommet 2, niv 0  avant " + bdd(c("b")) + " donne " +
      bdd(c("b")) + " \n";
  // Default settings run the backward convex unions and the discriminating formulas, which pick x
  // >= 3 at location 1 and b at location 2.
  EXPECT_EQ(printed([&] { divs = H::choix_divisions(g); }), found);
  // The list holds the later selection first: 2 before 1.
  EXPECT_EQ(text_of(divs), "2:" + bdd(c("b")) + " 1:" + bdd(c("x >= 3")) + " ");

  // The "s" letter adds the non-convex assertion and bpost heuristics. Turning show_division off
  // keeps the output to these trace lines alone.
  option::parse_div(settings, "s");
  settings.show_division = false;
  EXPECT_EQ(printed([&] { divs = H::choix_divisions(g); }),
            found + "- Assertions non convexes\n- Sommet 4, cond = " + bdd(c("c")) + "\n- Bposts non convexes\n");
  // The last selection first.
  EXPECT_EQ(text_of(divs), "4:" + bdd(c("c")) + " 2:" + bdd(c("b")) + " 1:" + bdd(c("x >= 3")) + " ");
}

TEST_F(ChoiceOfDivisions, TheOrderIsShownWithTheDivisions) {
  build();
  settings.show_division = true;
  const std::string out = printed([&] { H::choix_divisions(g); });
  // With show_division on, the components order is printed before the heuristics. Bracketed
  // entries such as [1; 2] and [4] are the cycles of the automaton.
  EXPECT_NE(out.find("\nscfc = [0; [1; 2]; 5; [4]; 3]\n- Formules discrimantes\n- profondeur 0\n"), std::string::npos)
      << out;
}

}  // namespace
