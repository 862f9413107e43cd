// The heuristics of the choice of divisions on small automata whose labels
// are filled by hand.
#include <memory>

#include <iostream>

#include "engine_fixture.h"
#include "numeric/containers/scfc.h"
#include "numeric/engine/heuristique.h"

using namespace engine_test;
namespace H = numeric::Heuristique;

namespace {

const std::string kProgram =
    "state b, c : bool; x, y : int; input i : bool;"
    " transition b' = x >= 3; c' = y <= 2 or i; x' = x; y' = y;";

class Heuristics : public testing::Test {
 protected:
  void SetUp() override { compile(kProgram); }
  Bdd::t c(const std::string& text) { return cond(kProgram, text); }
  std::string bdd(const Bdd::t& f) { return show(Impression::print_bdd, f); }

  void location(int v, const std::string& def, const std::string& ass = "true") {
    auto l = std::make_shared<Auto::LocationLabel>(
        Auto::LocationLabel{value(c(def)), c(ass), Bdd::dtrue(), Common::empty_matrix()});
    g.vertex_map = g.vertex_map.add(v, {{}, {}, l});
  }
  void arc(int s, int t, const std::string& ass, const std::string& fpost = "false", Seq::t seq = {}) {
    auto a = std::make_shared<Auto::ArcLabel>(Auto::ArcLabel{
        c(ass), Bdd::dtrue(), std::move(seq), Etat::bottom_constant(), Etat::bottom_constant(), c(fpost)});
    g = g.add_edge({s, t}, a);
  }
  std::string divisions() {
    std::string out;
    for (const auto& [v, f] : divs) out += std::to_string(v) + ":" + bdd(f) + " ";
    return out;
  }
  std::string selected(int v, const std::string& f) {
    return "- Sommet " + std::to_string(v) + ", cond = " + bdd(c(f)) + "\n";
  }

  Auto::Automaton g;
  H::Candidates cand;
  H::Divisions divs;
};

// A test on the decision variable v with the given backward measure.
Seq::Item var_test(int v, int backward, Seq::t then_ = {}, int forward = 0) {
  Seq::Item t = Seq::test(Seq::Condition::variable(v), std::move(then_), {});
  Seq::as_test(t)->measures = {forward, backward};
  return t;
}

TEST_F(Heuristics, BadConvexUnions) {
  const int vb = Dd::topvar(c("b")), vc = Dd::topvar(c("c"));
  for (int v : {1, 2, 4}) location(v, "true");
  location(3, "b");
  // 1: b raised to 2 (the largest measure of its sequence), c 1 + 2; c wins.
  arc(1, 2, "true", "false", {var_test(vb, 2, {var_test(vc, 1)}), var_test(vb, 1)});
  arc(1, 4, "true", "false",
      {var_test(vc, 2), var_test(vb, 0, {}, 5), Seq::test(Seq::Condition::cond(c("b")), {}, {})});
  // 2: a tie between b and c goes to the smaller index.
  arc(2, 4, "true", "false", {var_test(vc, 2), var_test(vb, 2)});
  // 3: b does not cut its region.
  arc(3, 4, "true", "false", {var_test(vb, 3)});
  cand = H::Candidates::of_ascending({1, 2, 3});
  const std::string out = printed([&] { H::mauvaises_unions(g, cand, divs); });
  EXPECT_EQ(out, "- Mauvaises unions convexes de sequence en arriere\n- Sommet 1, cond = " + bdd(c("c")) +
                     ", mult = 3\n- Sommet 2, cond = " + bdd(c("b")) + ", mult = 2\n");
  EXPECT_EQ(divisions(), "2:" + bdd(c("b")) + " 1:" + bdd(c("c")) + " ");
  EXPECT_EQ(cand.elements(), std::vector<int>{3});

  // Sequences built by the system have no measure: only the header.
  H::Divisions none;
  H::Candidates all = H::Candidates::of_ascending({1, 2});
  Auto::Automaton plain;
  for (int v : {1, 2}) plain.vertex_map = plain.vertex_map.add(v, {{}, {}, g.vertex_map.find(v).label});
  plain = plain.add_edge({1, 2}, std::make_shared<Auto::ArcLabel>(*g.edge_map.find({1, 4})));
  plain.edge_map.find({1, 2})->seq = {var_test(vb, 0), var_test(vc, 0, {var_test(vb, 0)})};
  EXPECT_EQ(printed([&] { H::mauvaises_unions(plain, all, none); }),
            "- Mauvaises unions convexes de sequence en arriere\n");
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(all.size(), 2u);
}

TEST_F(Heuristics, NonConvexAssertions) {
  location(2, "x >= 0 and x <= 5");
  location(3, "x >= 0 and x <= 5");
  location(5, "true", "b");
  location(6, "x >= 0 and x <= 5", "b");
  // 2: an arc on inputs only, and a constant one.
  arc(2, 3, "i");
  arc(2, 5, "true");
  // 3: the self-loop is examined before the arc to 2.
  arc(3, 2, "x >= 3");
  arc(3, 3, "b");
  // 5: the arc's condition is simplified by the location's: b and c gives c.
  arc(5, 2, "b and c");
  // 6: the location's condition implies the arc's.
  arc(6, 2, "b or c");
  cand = H::Candidates::of_ascending({2, 3, 5, 6});
  const std::string out = printed([&] { H::assertions_non_convexes(g, cand, divs); });
  EXPECT_EQ(out, "- Assertions non convexes\n" + selected(3, "b") + selected(5, "c"));
  EXPECT_EQ(divisions(), "5:" + bdd(c("c")) + " 3:" + bdd(c("b")) + " ");
  EXPECT_EQ(cand.elements(), (std::vector<int>{2, 6}));
}

TEST_F(Heuristics, NonConvexBooleanPosts) {
  location(2, "x >= 0 and x <= 5");
  location(3, "x >= 0 and x <= 5");
  location(5, "b");
  location(6, "b and x >= 0 and x <= 5");
  // 2: a post on the inputs (kept here, but no state variable to split on)
  // and a constant one.
  arc(3, 2, "true", "i");
  arc(5, 2, "true", "true");
  // 3: the self-loop first.
  arc(2, 3, "true", "x >= 3");
  arc(3, 3, "true", "b");
  // 5: simplified by the Boolean part of the region.
  arc(2, 5, "true", "b and c");
  // 6: the region implies the post.
  arc(2, 6, "true", "b or c");
  cand = H::Candidates::of_ascending({2, 3, 5, 6});
  const std::string out = printed([&] { H::bposts_non_convexes(g, cand, divs); });
  EXPECT_EQ(out, "- Bposts non convexes\n" + selected(3, "b") + selected(5, "c"));
  EXPECT_EQ(divisions(), "5:" + bdd(c("c")) + " 3:" + bdd(c("b")) + " ");
  EXPECT_EQ(cand.elements(), (std::vector<int>{2, 6}));

  // Without candidates only the headers.
  H::Candidates none;
  H::Divisions nothing;
  EXPECT_EQ(printed([&] {
              H::assertions_non_convexes(g, none, nothing);
              H::bposts_non_convexes(g, none, nothing);
              H::mauvaises_unions(g, none, nothing);
            }),
            "- Assertions non convexes\n- Bposts non convexes\n- Mauvaises unions convexes de sequence en arriere\n");
  EXPECT_TRUE(nothing.empty());
}

TEST_F(Heuristics, FormulasOfASelfLoop) {
  location(4, "x >= 0 and x <= 5", "true");
  location(5, "x >= 0 and x <= 5", "b");
  location(6, "x >= 0 and x <= 5", "true");
  arc(4, 4, "b and i", "c");
  // The location's condition implies the loop's: no forward formula.
  arc(5, 5, "b", "true");
  const H::FormulaPair f4 = H::formules_boucle(g, 4);
  ASSERT_TRUE(f4.avant && f4.arriere);
  EXPECT_EQ(bdd(*f4.avant), bdd(c("b")));
  EXPECT_EQ(bdd(*f4.arriere), bdd(c("c")));
  const H::FormulaPair f5 = H::formules_boucle(g, 5);
  EXPECT_FALSE(f5.avant || f5.arriere);
  const H::FormulaPair f6 = H::formules_boucle(g, 6);
  EXPECT_FALSE(f6.avant || f6.arriere);

  // The forward formula is simplified by the refinement mode: by the
  // location's value with "-simpl" r2, which decides x >= 3 here.
  location(7, "x >= 4", "true");
  arc(7, 7, "x >= 3 and b", "false");
  EXPECT_EQ(bdd(*H::formules_boucle(g, 7).avant), bdd(c("x >= 3 and b")));
  option::parse_simpl(settings, "r2");
  EXPECT_EQ(bdd(*H::formules_boucle(g, 7).avant), bdd(c("b")));
}

// 0 -> 1 <-> 2 -> 3, 0 initial and 3 final: the order [0; [1; 2]; 3].
class Discriminating : public Heuristics {
 protected:
  void build(const std::string& ass23) {
    g = {};
    for (int v : {0, 1, 2, 3}) location(v, "x >= 0 and x <= 5");
    arc(0, 1, "true", "c");
    arc(1, 2, "x >= 3", "x >= 3 and c");
    arc(2, 1, "not b", "false");
    arc(2, 3, ass23, "false");
    order = Scfc::composantes_scfc(g, scfc_multi(INT_MAX, g, std::vector<int>{0}));
    cand = H::Candidates::of_ascending({1, 2});
  }
  std::string pairs(const std::deque<std::pair<int, Bdd::t>>& l) {
    std::string out;
    for (const auto& [v, f] : l) out += std::to_string(v) + ":" + bdd(f) + " ";
    return out;
  }
  std::string trace(const char* direction, int x, const std::string& partial, const std::string& res) {
    const std::string head = "      " + std::string(direction) + " " + std::to_string(x) + " ";
    const std::string indent(head.size(), ' ');
    return head + "partiel=" + bdd(c(partial)) + "\n" + indent + "bassertion=" + bdd(Semantique::cells.careset) + "\n" +
           indent + "res=" + bdd(c(res)) + "\n";
  }
  Scfc::Order order;
};

TEST_F(Discriminating, FormulasLevelByLevel) {
  build("b and i");
  settings.show_division = true;
  H::Discriminantes f;
  const std::string out = printed([&] { f = H::formules_discriminantes(g, order, cand); });
  ASSERT_EQ(f.av.size(), 2u);
  ASSERT_EQ(f.ar.size(), 2u);
  EXPECT_EQ(pairs(f.av[0]), "2:" + bdd(c("b")) + " ");
  EXPECT_EQ(pairs(f.ar[0]), "1:" + bdd(c("c")) + " ");
  EXPECT_EQ(pairs(f.av[1]), "2:" + bdd(c("not b")) + " 1:" + bdd(c("x >= 3")) + " ");
  EXPECT_EQ(pairs(f.ar[1]), "2:" + bdd(c("x >= 3 and c")) + " ");
  EXPECT_EQ(out,
            "- Formules discrimantes\n- profondeur 0\n"
            "    [0; [1; 2]; 3] [0]\n"
            "    [0; [1; 2]; 3] [1; 2]\n" +
                trace("arriere", 1, "c", "c") + trace("avant", 2, "b", "b") +
                "    [0; [1; 2]; 3] [3]\n"
                "- profondeur 1\n"
                "    [1; 2] [1]\n" +
                trace("avant", 1, "x >= 3", "x >= 3") + "    [1; 2] [2]\n" + trace("avant", 2, "not b", "not b") +
                trace("arriere", 2, "x >= 3 and c", "x >= 3 and c"));

  // Depth 0 decides for both locations.
  const std::string chosen = printed([&] { H::divisions_discriminantes(g, f, cand, divs); });
  EXPECT_EQ(chosen, "- Sommet 1, niv 0  arriere " + bdd(c("c")) + " donne " + bdd(c("c")) +
                        " \n- Sommet 2, niv 0  avant " + bdd(c("b")) + " donne " + bdd(c("b")) + " \n");
  EXPECT_EQ(divisions(), "2:" + bdd(c("b")) + " 1:" + bdd(c("c")) + " ");
  EXPECT_TRUE(cand.empty());

  // Without the trace only the header.
  settings.show_division = false;
  cand = H::Candidates::of_ascending({1, 2});
  EXPECT_EQ(printed([&] { H::formules_discriminantes(g, order, cand); }), "- Formules discrimantes\n");
}

TEST_F(Discriminating, CombinedFormulas) {
  // Location 2 leaves its component on inputs only: its formulas come from
  // depth 1, both present.
  for (const char* letters : {"", "c"}) {
    SCOPED_TRACE(letters);
    build("i");
    divs.clear();
    option::parse_div(settings, letters);
    const H::Discriminantes f = H::formules_discriminantes(g, order, cand);
    EXPECT_EQ(pairs(f.av[0]), "");
    H::Candidates only2 = H::Candidates::of_ascending({2});
    const std::string chosen = printed([&] { H::divisions_discriminantes(g, f, only2, divs); });
    if (std::string(letters).empty()) {
      EXPECT_EQ(chosen, "- Sommet 2, niv 1  avant " + bdd(c("not b")) + " donne " + bdd(c("not b")) + " \n");
      EXPECT_EQ(divisions(), "2:" + bdd(c("not b")) + " ");
    } else {
      EXPECT_EQ(chosen, "- Sommet 2, niv 1  av " + bdd(c("not b")) + ", ar " + bdd(c("x >= 3 and c")) + " donne " +
                            bdd(c("c")) + " \n");
      EXPECT_EQ(divisions(), "2:" + bdd(c("c")) + " ");
    }
    EXPECT_TRUE(only2.empty());
  }
}

TEST_F(Discriminating, NoConditionLeavesTheLocationAlone) {
  // Every formula of location 1 concerns variables its region does not let
  // vary: warnings at each depth, no division.
  build("b and i");
  g.vertex_map.find(1).label->def = value(c("c and x >= 3 and x <= 5"));
  const H::Discriminantes f = H::formules_discriminantes(g, order, cand);
  H::Candidates only1 = H::Candidates::of_ascending({1});
  const std::string out = printed([&] { H::divisions_discriminantes(g, f, only1, divs); });
  const Etat& d = g.vertex_map.find(1).label->def;
  auto warning = [&](const char* n, const std::string& formula) {
    return std::string("WARNING ") + n + " in binarise_formule etat=" + text(d) + " f=" + bdd(c(formula)) + "\n";
  };
  EXPECT_EQ(out, warning("2", "c") + warning("N", "c") + warning("1", "x >= 3") + warning("N", "x >= 3"));
  EXPECT_TRUE(divs.empty());
  EXPECT_EQ(only1.size(), 1u);
}

}  // namespace
