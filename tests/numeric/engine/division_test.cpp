// Division of locations on a small automaton: a final, an initial and a good
// location with a self-loop, split along Boolean and numeric conditions.
#include <regex>

#include "engine_fixture.h"
#include "numeric/engine/division.h"

using namespace engine_test;

namespace {

const std::string kProgram = "state b : bool; x : int; input i : bool; transition b' = i; x' = x + 1;";

// The arcs "(s,t)" named in a trace, in order.
std::vector<std::string> arcs_named(const std::string& trace) {
  std::vector<std::string> out;
  const std::regex arc("\\(\\d+,\\d+\\)");
  for (auto it = std::sregex_iterator(trace.begin(), trace.end(), arc); it != std::sregex_iterator(); ++it)
    out.push_back(it->str());
  return out;
}

std::vector<std::pair<int, int>> edges(const Auto::Automaton& a) {
  std::vector<std::pair<int, int>> out;
  a.edge_map.iter([&out](const Auto::Automaton::Edge& e, const Auto::Arc&) { out.push_back(e); });
  return out;
}

const Auto::Arc& arc(const Auto::Automaton& a, int s, int t) { return a.edge_map.find({s, t}); }
const Etat& def(const Auto::Automaton& a, int v) { return a.vertex_map.find(v).label->def; }

// Final 0 (x >= 5), initial 1 (x >= 0) and good 2 (everything), with the arcs
// the verification loop would make between them.
struct Fixture {
  Auto::Automaton a;
  Fixture() {
    // Every constraint the tests name is a constraint of the program.
    compile(kProgram + " initial x = 0 or x >= 4; invariant x <= 4;");
    boolean_transitions();
    Auto::reset_locations();
    const std::vector<std::pair<Etat, Bdd::t>> locations = {
        {value(cond(kProgram, "x >= 5")), Bdd::dtrue()},
        {value(cond(kProgram, "x >= 0")), Bdd::dtrue()},
        {Etat::top(1), CCorresp::table.state_cont_cube},
    };
    for (const auto& [def, cube] : locations) {
      Auto::Location l = Auto::default_location();
      l->def = def;
      l->cube = cube;
      a.vertex_map = a.vertex_map.add(Auto::next_location(), {{}, {}, l});
    }
    Auto::final_ = SetList<int>().add(0);
    Auto::initial = SetList<int>().add(1);
    for (const auto& [s, t] : std::vector<std::pair<int, int>>{{1, 0}, {1, 2}, {2, 0}, {2, 2}}) {
      Auto::Arc arc = Auto::default_arc();
      arc->cube = CCorresp::table.cont_cube;
      try {
        Auto::make(def(a, s), *arc, def(a, t));
        a = a.add_edge({s, t}, arc);
      } catch (const Auto::Empty&) {
      }
    }
    fmt::flush_standard_output();
  }
  ~Fixture() {
    Auto::initial = {};
    Auto::final_ = {};
    settings.show_division = false;
  }
};

TEST(Division, BooleanSplitOfALoopingLocation) {
  Fixture f;
  ASSERT_EQ(edges(f.a), (std::vector<std::pair<int, int>>{{1, 0}, {1, 2}, {2, 0}, {2, 2}}));
  const Auto::Arc incoming = arc(f.a, 1, 2);
  const Seq::Point* first_point = Seq::as_point(incoming->seq.at(0));
  const int bools = Division::nb_bool, nums = Division::nb_num;
  settings.show_division = true;
  std::pair<int, int> halves;
  const std::string trace = printed([&] { halves = Division::divise_sommet(f.a, 2, cond(kProgram, "b")); });
  EXPECT_EQ(halves, std::make_pair(3, 4));
  EXPECT_EQ(Division::nb_bool, bools + 1);
  EXPECT_EQ(Division::nb_num, nums);
  EXPECT_EQ(arcs_named(trace),
            (std::vector<std::string>{"(3,0)", "(4,0)", "(1,3)", "(1,4)", "(3,3)", "(3,4)", "(4,3)", "(4,4)"}));
  // The old number is gone with its arcs; the loop became four arcs.
  EXPECT_EQ(f.a.vertices().elements(), (std::vector<int>{0, 1, 3, 4}));
  EXPECT_EQ(edges(f.a),
            (std::vector<std::pair<int, int>>{{1, 0}, {1, 3}, {1, 4}, {3, 0}, {3, 3}, {3, 4}, {4, 0}, {4, 3}, {4, 4}}));
  EXPECT_TRUE(same(def(f.a, 3), value(cond(kProgram, "b"))));
  EXPECT_TRUE(same(def(f.a, 4), value(cond(kProgram, "not b"))));
  EXPECT_TRUE(Dd::is_equal(f.a.vertex_map.find(3).label->cube, CCorresp::table.state_cont_cube));
  // A Boolean condition remakes the incoming arcs: the second half keeps the
  // old record with a new sequence, the first gets a copy.
  EXPECT_EQ(arc(f.a, 1, 4), incoming);
  EXPECT_NE(arc(f.a, 1, 3), incoming);
  EXPECT_NE(Seq::as_point(arc(f.a, 1, 4)->seq.at(0)), first_point);
  EXPECT_EQ(Auto::initial.elements(), std::vector<int>{1});
  EXPECT_EQ(Auto::final_.elements(), std::vector<int>{0});
}

TEST(Division, NumericSplitRefinesTheOldSequences) {
  Fixture f;
  const Auto::Arc incoming = arc(f.a, 1, 2);
  const Seq::Point* first_point = Seq::as_point(incoming->seq.at(0));
  const Seq::Action* first_action = nullptr;
  for (const Seq::Item& i : incoming->seq)
    if (!first_action) first_action = Seq::as_action(i);
  ASSERT_NE(first_action, nullptr);
  const int bools = Division::nb_bool, nums = Division::nb_num;
  const Bdd::t high = cond(kProgram, "x >= 5");
  ASSERT_LT(Dd::topvar(high), CCorresp::table.nb_cont);
  settings.show_division = true;
  std::pair<int, int> halves;
  const std::string trace = printed([&] { halves = Division::divise_sommet(f.a, 2, high); });
  const auto [l1, l2] = halves;
  // Arcs that make rejects are listed too.
  EXPECT_EQ(arcs_named(trace),
            (std::vector<std::string>{"(3,0)", "(4,0)", "(1,3)", "(1,4)", "(3,3)", "(3,4)", "(4,3)", "(4,4)"}));
  EXPECT_EQ(Division::nb_num, nums + 1);
  EXPECT_EQ(Division::nb_bool, bools);
  EXPECT_TRUE(same(def(f.a, l1), value(cond(kProgram, "x >= 5"))));
  EXPECT_TRUE(same(def(f.a, l2), value(cond(kProgram, "x <= 4"))));
  // The second half keeps the old record and its sequence; the first has
  // points of its own and shares the actions.
  EXPECT_EQ(arc(f.a, 1, l2), incoming);
  EXPECT_EQ(Seq::as_point(incoming->seq.at(0)), first_point);
  const Auto::Arc copy = arc(f.a, 1, l1);
  EXPECT_NE(copy, incoming);
  EXPECT_NE(Seq::as_point(copy->seq.at(0)), first_point);
  bool shared = false;
  for (const Seq::Item& i : copy->seq) shared = shared || Seq::as_action(i) == first_action;
  EXPECT_TRUE(shared);
  // The refinement narrows the arcs to their targets.
  EXPECT_TRUE(same(copy->pre, value(cond(kProgram, "x >= 4")))) << text(copy->pre);
  EXPECT_TRUE(same(incoming->pre, value(cond(kProgram, "x >= 0 and x <= 3")))) << text(incoming->pre);
  EXPECT_TRUE(f.a.edge_map.lookup({l1, l1}));
  EXPECT_TRUE(f.a.edge_map.lookup({l2, l2}));
  EXPECT_TRUE(f.a.edge_map.lookup({l2, l1}));
  // From x >= 5 the counter never comes back below 5.
  EXPECT_FALSE(f.a.edge_map.lookup({l1, l2}));
}

TEST(Division, MembershipPassesToBothHalves) {
  Fixture f;
  const auto [i1, i2] = Division::divise_sommet(f.a, 1, cond(kProgram, "b"));
  EXPECT_EQ(Auto::initial.elements(), (std::vector<int>{i1, i2}));
  EXPECT_EQ(Auto::final_.elements(), std::vector<int>{0});
  const auto [f1, f2] = Division::divise_sommet(f.a, 0, cond(kProgram, "x >= 5"));
  EXPECT_EQ(Auto::final_.elements(), (std::vector<int>{f1, f2}));
  EXPECT_EQ(Auto::initial.elements(), (std::vector<int>{i1, i2}));
  // Both halves of the initial location still reach the good one.
  EXPECT_TRUE(f.a.edge_map.lookup({i1, 2}));
  EXPECT_TRUE(f.a.edge_map.lookup({i2, 2}));
  // A condition that does not cut the region still makes two locations.
  EXPECT_TRUE(Etat::is_bottom(def(f.a, f2)));
  EXPECT_FALSE(Etat::is_bottom(def(f.a, f1)));
  // Nor does a constant one: the side where it never holds is empty.
  const int bools = Division::nb_bool;
  const auto [t1, t2] = Division::divise_sommet(f.a, 2, Bdd::dtrue());
  EXPECT_EQ(Division::nb_bool, bools + 1);
  EXPECT_TRUE(same(def(f.a, t1), Etat::top(1)));
  EXPECT_TRUE(Etat::is_bottom(def(f.a, t2)));
  EXPECT_TRUE(f.a.edge_map.lookup({t1, t1}));
  EXPECT_FALSE(f.a.edge_map.lookup({t2, t2}));
}

}  // namespace

namespace {

// Whatever the condition: the old number disappears, every arc leaving a
// half is taken only where its condition holds (within the care set), the
// right counter grows, and the two halves cover the old region's Boolean
// part.
TEST(Division, EveryConditionKeepsTheArcsOnTheirSide) {
  struct Case {
    const char* condition;
    bool numeric;
  };
  const std::vector<Case> cases = {
      {"b", false}, {"not b", false}, {"x >= 5", true}, {"x >= 5 and b", true}, {"b or x >= 4", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.condition);
    Fixture f;
    const Bdd::t c = cond(kProgram, k.condition);
    const Etat old = def(f.a, 2);
    const int bools = Division::nb_bool, nums = Division::nb_num;
    const auto [l1, l2] = Division::divise_sommet(f.a, 2, c);
    EXPECT_EQ(Division::nb_num - nums, k.numeric ? 1 : 0);
    EXPECT_EQ(Division::nb_bool - bools, k.numeric ? 0 : 1);
    EXPECT_FALSE(f.a.vertex_map.lookup(2));
    const Bdd::t care = Semantique::cells.careset;
    f.a.edge_map.iter([&](const Auto::Automaton::Edge& e, const Auto::Arc& a) {
      EXPECT_NE(e.first, 2);
      EXPECT_NE(e.second, 2);
      if (e.first == l1) {
        EXPECT_TRUE(Bdd::is_leq(Bdd::dand(a->ass, care), c));
      }
      if (e.first == l2) {
        EXPECT_TRUE(Bdd::is_leq(Bdd::dand(a->ass, care), Bdd::dnot(c)));
      }
    });
    const Bdd::t both = Bdd::dor(def(f.a, l1).bdd, def(f.a, l2).bdd);
    if (!k.numeric) {
      EXPECT_TRUE(Dd::is_equal(both, old.bdd));
    }
    EXPECT_TRUE(Bdd::is_leq(both, old.bdd));
  }
}

}  // namespace
