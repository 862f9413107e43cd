// The fixpoint engine on small automata whose arcs are built by hand from the
// sequences of a program's transition under chosen guards.
#include <functional>
#include <random>
#include <regex>

#include "engine_fixture.h"
#include "numeric/engine/analyse.h"
#include "numeric/engine/verification.h"

using namespace engine_test;
namespace A = numeric::Analyse;

namespace {

// An automaton over the compiled program `program`; arcs run the program's
// transition under a guard.
struct Builder {
  std::string program;
  Auto::Automaton g;

  Etat etat(const std::string& c) const { return value(cond(program, c)); }
  Auto::LocationLabel& location(int v, const std::string& def) {
    auto l = std::make_shared<Auto::LocationLabel>(
        Auto::LocationLabel{etat(def), Bdd::dtrue(), Bdd::dtrue(), polyhedra::Matrix::make(0, 0)});
    g.vertex_map = g.vertex_map.add(v, Auto::Automaton::Vertex{{}, {}, l});
    return *l;
  }
  void arc(int s, int t, const std::string& guard) {
    const Seq::t seq =
        Sequentialisation::sequentialise(Calcul::etat_top(), cond(program, guard), Semantique::cells.transition);
    const Etat bottom = Calcul::etat_bottom();
    g = g.add_edge({s, t}, std::make_shared<Auto::ArcLabel>(
                               Auto::ArcLabel{Bdd::dtrue(), Bdd::dtrue(), seq, bottom, bottom, Bdd::dfalse()}));
  }
  const Etat& def(int v) const { return g.vertex_map.find(v).label->def; }
  const Auto::ArcLabel& label(int s, int t) const { return *g.edge_map.find({s, t}); }
};

SetList<int> set_of(std::initializer_list<int> elements) {
  SetList<int> s;
  for (int v : elements) s = s.add(v);
  return s;
}

A::AnalysisParams forward(const SetList<int>& starts) {
  return {starts, {}, [](const Etat& e, const Seq::t& q) { return Postpre::post_transfer(e, q); }};
}

const Etat& acc(const A::ValueGraph& values, int v) { return values.vertex_map.find(v).label->acc; }

const char* const kCounter = "state x : int; transition x' = x + 1;";

// 0 (x = 0) -> 1, and 1 -> 1 while x <= 9.
Builder counter() {
  compile(kCounter);
  Builder b{kCounter, {}};
  b.location(0, "x = 0");
  b.location(1, "true");
  b.arc(0, 1, "true");
  b.arc(1, 1, "x <= 9");
  return b;
}

// The ascending passes as "i:kind" for each update of a location, kind 'e'
// for a widening pass and 'n' otherwise, followed by the word of each
// widening done.
std::string passes(const std::string& trace) {
  static const std::regex line(
      "\\*\\*\\* compteur=\\d+ step=(\\d+)|  traitement (elargi|normal) (\\d+):|"
      "    elargissement (partiel|normal) = ");
  std::string out, step;
  for (std::sregex_iterator it(trace.begin(), trace.end(), line), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) step = m[1];
    if (m[2].matched) out += (out.empty() ? "" : " ") + step + ":" + m[3].str() + (m[2] == "elargi" ? "e" : "n");
    if (m[4].matched) out += m[4] == "partiel" ? "P" : "W";
  }
  return out;
}

TEST(Fixpoint, CounterTraceAtFullVerbosity) {
  Builder b = counter();
  settings.verbose = 20;
  A::ValueGraph values;
  const std::string out = printed([&] { values = A::calcul(forward(set_of({0})), b.g); });
  EXPECT_EQ(out,
            "*** calcul ***\n"
            "[ v = 0, etiq = def = (true, {x=0,1>=0}), ass = true, mcont = {},\n"
            "         succ = [1],\n"
            "         pred = [],\n"
            "  v = 1, etiq = def = (true, {1>=0}), ass = true, mcont = {},\n"
            "         succ = [1],\n"
            "         pred = [0; 1],\n"
            "  ]\n"
            "[ {(0,1),, pre = empty, post = empty}; {(1,1),, pre = empty, post = empty}; ]\n"
            "2 vertices, 2 edges, predecessors: mean 1, max 2, successors: mean 1, max 1,\n"
            "size of sequences: mean (1.0 actions, 0.0+0.0 tests, 0.0 f/o),\n"
            "                   max (1 actions, 0+0 tests, 0 f/o)\n"
            "evaluation order: [0; [1]]\n"
            "*** compteur=0 step=1\n"
            "  widening set: []\n"
            "  traitement normal 1:\n"
            "    contrib de 0 = true, {x=1,1>=0}\n"
            "    nacc=true, {x=1,1>=0}\n"
            "    ajout de (1,1)    postpre:\n"
            "      (1,1)=true, {x=2,1>=0}\n"
            "  Resume de l'etape\n"
            "    acc(0)=true, {x=0,1>=0}\n"
            "    acc(1)=true, {x=1,1>=0}\n"
            "    rseq(0,1)=true, {x=1,1>=0}\n"
            "    rseq(1,1)=true, {x=2,1>=0}\n"
            "*** compteur=0 step=2\n"
            "  widening set: [1]\n"
            "  traitement elargi 1:\n"
            "    contrib de 0 = true, {x=1,1>=0}\n"
            "    contrib de 1 = true, {x=2,1>=0}\n"
            "    nacc=true, {x>=1,x<=2}\n"
            "    elargissement partiel = true, {x<=2,x>=1}\n"
            "    postpre:\n"
            "      (1,1)=true, {x<=3,x>=2}\n"
            "  Resume de l'etape\n"
            "    acc(0)=true, {x=0,1>=0}\n"
            "    acc(1)=true, {x<=2,x>=1}\n"
            "    rseq(0,1)=true, {x=1,1>=0}\n"
            "    rseq(1,1)=true, {x<=3,x>=2}\n"
            "*** compteur=0 step=3\n"
            "  widening set: [1]\n"
            "  traitement elargi 1:\n"
            "    contrib de 0 = true, {x=1,1>=0}\n"
            "    contrib de 1 = true, {x<=3,x>=2}\n"
            "    nacc=true, {x>=1,x<=3}\n"
            "    elargissement normal = true, {1>=0,x>=1}\n"
            "    postpre:\n"
            "      (1,1)=true, {x<=10,x>=2}\n"
            "  Resume de l'etape\n"
            "    acc(0)=true, {x=0,1>=0}\n"
            "    acc(1)=true, {1>=0,x>=1}\n"
            "    rseq(0,1)=true, {x=1,1>=0}\n"
            "    rseq(1,1)=true, {x<=10,x>=2}\n"
            "*** compteur=0 step=4\n"
            "  widening set: [1]\n"
            "  traitement elargi 1:\n"
            "    contrib de 0 = true, {x=1,1>=0}\n"
            "    contrib de 1 = true, {x<=10,x>=2}\n"
            "    nacc=true, {1>=0,x>=1}\n"
            "  Resume de l'etape\n"
            "    acc(0)=true, {x=0,1>=0}\n"
            "    acc(1)=true, {1>=0,x>=1}\n"
            "    rseq(0,1)=true, {x=1,1>=0}\n"
            "    rseq(1,1)=true, {x<=10,x>=2}\n"
            "*** fin calcul en 4 iterations ***\n"
            "*** retrecissement ***\n"
            "  retrecissement 1:\n"
            "    contrib de 0 = true, {x=1,1>=0}\n"
            "    contrib de 1 = true, {x<=10,x>=2}\n"
            "    nacc=true, {x<=10,x>=1}\n"
            "    postpre:\n"
            "      (1,1)=true, {x<=10,x>=2}\n"
            "    rseq(0,1)=true, {x=1,1>=0}\n"
            "    rseq(1,1)=true, {x<=10,x>=2}\n"
            "*** fin r\xe9tr\xe9"
            "cissement en 1 iterations sans stabilisation ***\n");
  EXPECT_TRUE(same(acc(values, 1), b.etat("x >= 1 and x <= 10")));
  EXPECT_TRUE(same(acc(values, 0), b.etat("x = 0")));
}

// With the default settings only the summary lines and the contributions
// after the descending pass are printed.
TEST(Fixpoint, CounterTraceWithDefaultSettings) {
  Builder b = counter();
  const std::string out = printed([&] { A::calcul(forward(set_of({0})), b.g); });
  EXPECT_EQ(out,
            "*** calcul ***\n"
            "*** fin calcul en 4 iterations ***\n"
            "*** retrecissement ***\n"
            "    rseq(0,1)=true, {x=1,1>=0}\n"
            "    rseq(1,1)=true, {x<=10,x>=2}\n"
            "*** fin r\xe9tr\xe9"
            "cissement en 1 iterations sans stabilisation ***\n");
}

// Which passes widen, the words of the widenings and the values before and
// after the descending passes.
TEST(Fixpoint, WideningPassesAndDescendingPasses) {
  struct Case {
    const char* widening;  // letters of "-widening"
    int freq, limit;
    const char* passes;
    const char* ascending;  // the value of location 1 after the ascending passes
    const char* tail;       // the end of the trace
  };
  const char* const sans =
      "*** fin r\xe9tr\xe9"
      "cissement en 1 iterations sans stabilisation ***\n";
  const char* const avec =
      "*** fin r\xe9tr\xe9"
      "cissement en 2 iterations avec stabilisation ***\n";
  const std::vector<Case> cases = {
      // The first reach of 1 takes its contribution unwidened.
      {"dpf1r1", 1, kSettingMax, "1:1n 2:1eP 3:1eW 4:1e", "x >= 1", sans},
      {"dpf1r1", 0, kSettingMax, "1:1n 2:1eP 3:1eW 4:1e", "x >= 1", sans},
      {"dpf1r1", -3, kSettingMax, "1:1n 2:1eP 3:1eW 4:1e", "x >= 1", sans},
      {"dpf1r1", 2, kSettingMax, "1:1n 2:1eP 3:1n 4:1eW 5:1n", "x >= 1", sans},
      {"dpf1r1", 3, kSettingMax, "1:1n 2:1n 3:1eW 4:1n", "x >= 1", sans},
      // Without the dynamic set the heads of the components widen, the
      // first pass included.
      {"pf1r1", 1, kSettingMax, "1:1e 2:1eP 3:1eW 4:1e", "x >= 1", sans},
      {"dpf0r1", 1, kSettingMax, "1:1n 2:1eW 3:1eW 4:1e", "x >= 1", sans},
      {"dpf2r1", 1, kSettingMax, "1:1n 2:1eP 3:1eW 4:1e", "x >= 1", sans},
      {"dpf1r1", 1, 0, "1:1n 2:1eW 3:1eW 4:1e", "x >= 1", sans},
      {"df1r2", 1, kSettingMax, "1:1n 2:1eP 3:1eW 4:1e", "x >= 1", avec},
      {"dpf1r0", 1, kSettingMax, "1:1n 2:1eP 3:1eW 4:1e", "x >= 1", "*** fin calcul en 4 iterations ***\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.widening) + " freq " + std::to_string(c.freq));
    Builder b = counter();
    option::parse_widening(settings, c.widening);
    settings.widening_freq = c.freq;
    settings.widening_limit = c.limit;
    settings.verbose = 20;
    A::ValueGraph values;
    const std::string out = printed([&] { values = A::calcul(forward(set_of({0})), b.g); });
    EXPECT_EQ(passes(out.substr(0, out.find("*** fin calcul"))), c.passes);
    ASSERT_GE(out.size(), std::string(c.tail).size());
    EXPECT_EQ(out.substr(out.size() - std::string(c.tail).size()), c.tail);
    EXPECT_EQ(out.find("*** retrecissement ***") != std::string::npos, settings.widening_descend > 0);
    const Etat ascending = b.etat(c.ascending);
    EXPECT_TRUE(same(acc(values, 1), settings.widening_descend > 0 ? b.etat("x >= 1 and x <= 10") : ascending))
        << text(acc(values, 1));
  }
}

// The rows handed to limited widening bound the widened value.
TEST(Fixpoint, LimitedWideningKeepsTheLocationRows) {
  Builder b = counter();
  const Bdd::t le = cond(kCounter, "x <= 10");
  const Bdd::Inspect x = Bdd::bddinspect(le);
  polyhedra::Matrix rows = polyhedra::Matrix::make(1, NCorresp::table.dim);
  rows.set_row(0, CCorresp::vector_of_id(x.index, Bdd::is_true(x.dthen)));
  b.g.vertex_map.find(1).label->mcont = rows;
  option::parse_widening(settings, "dpf1r0");
  A::ValueGraph values;
  printed([&] { values = A::calcul(forward(set_of({0})), b.g); });
  EXPECT_TRUE(same(acc(values, 1), b.etat("x >= 1 and x <= 10"))) << text(acc(values, 1));
  settings.widening_param = false;
  printed([&] { values = A::calcul(forward(set_of({0})), b.g); });
  EXPECT_TRUE(same(acc(values, 1), b.etat("x >= 1"))) << text(acc(values, 1));
}

// Start locations keep their definitions, are never updated, and still send
// their definitions along their arcs; a chain stabilises at once when
// descending.
TEST(Fixpoint, StartsAreFixedAndChainsStabilise) {
  compile(kCounter);
  Builder b{kCounter, {}};
  b.location(0, "x = 0");
  b.location(1, "x = 5");
  b.location(2, "true");
  b.location(3, "true");
  b.arc(0, 0, "x <= 9");
  b.arc(0, 2, "true");
  b.arc(2, 1, "true");
  b.arc(1, 3, "true");
  b.arc(2, 3, "true");
  settings.verbose = 20;
  A::ValueGraph values;
  const std::string out = printed([&] { values = A::calcul(forward(set_of({0, 1})), b.g); });
  EXPECT_EQ(out.find("traitement elargi 0"), std::string::npos);
  EXPECT_EQ(out.find("traitement normal 0"), std::string::npos);
  EXPECT_EQ(out.find("traitement normal 1"), std::string::npos);
  EXPECT_EQ(out.find("retrecissement 0"), std::string::npos);
  EXPECT_EQ(out.find("retrecissement 1"), std::string::npos);
  EXPECT_NE(out.find("evaluation order: [[0]; 2; 1; 3]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("*** fin r\xe9tr\xe9"
                     "cissement en 1 iterations avec stabilisation ***\n"),
            std::string::npos);
  EXPECT_TRUE(same(acc(values, 0), b.etat("x = 0")));
  EXPECT_TRUE(same(acc(values, 1), b.etat("x = 5")));
  EXPECT_TRUE(same(acc(values, 2), b.etat("x = 1")));
  EXPECT_TRUE(same(acc(values, 3), b.etat("x >= 2 and x <= 6"))) << text(acc(values, 3));
}

// A location that no contribution reaches stays out of the value graph, and
// so does an arc whose contribution is empty.
TEST(Fixpoint, EmptyContributionsAddNothing) {
  compile(kCounter);
  Builder b{kCounter, {}};
  b.location(0, "x = 0");
  b.location(1, "true");
  b.location(2, "true");
  b.location(3, "true");
  b.arc(0, 1, "true");
  b.arc(1, 1, "x <= 9");
  b.arc(1, 2, "x <= -1");
  b.arc(3, 1, "true");
  A::ValueGraph values;
  printed([&] { values = A::calcul(forward(set_of({0})), b.g); });
  EXPECT_EQ(show(set_printer(fmt::print_int), values.vertices()), "[0; 1]");
  EXPECT_EQ(values.edge_map.lookup({1, 2}), nullptr);
  EXPECT_NE(values.edge_map.lookup({1, 1}), nullptr);
}

// The states met during a time elapse: on each path the meet of the points
// around its first elapse; a path without one gives bottom.
TEST(Fixpoint, ElapsedStatesOfSequences) {
  compile(kCounter);
  auto point = [](const std::string& c) { return Seq::point(Calcul::etat_top(), value(cond(kCounter, c))); };
  const polyhedra::Matrix none = polyhedra::Matrix::make(0, 0);
  const Seq::Item elapse = Seq::action(Seq::Action::elapse(none, none));
  const Seq::Item ext = Seq::action(Seq::Action::ext(0));
  const auto elapsed = [](const Seq::t& s) { return A::collect_elapsedmicro_in_seq(s); };
  EXPECT_TRUE(Etat::is_bottom(elapsed({})));
  EXPECT_TRUE(Etat::is_bottom(elapsed({point("x >= 0"), ext, point("x >= 0")})));
  EXPECT_TRUE(same(elapsed({point("x >= 0"), elapse, point("x <= 3")}), value(cond(kCounter, "x >= 0 and x <= 3"))));
  EXPECT_TRUE(same(elapsed({ext, point("x >= 1"), elapse, point("x <= 3"), elapse, point("x <= 2")}),
                   value(cond(kCounter, "x >= 1 and x <= 3"))));
  EXPECT_TRUE(Etat::is_bottom(elapsed({point("x >= 4"), elapse, point("x <= 3")})));
  // The urgent branch of a test has no elapse.
  const Seq::t urgent = {point("x = 7"), ext};
  const Seq::t evolving = {point("x >= 0"), elapse, point("x <= 3")};
  EXPECT_TRUE(same(elapsed({Seq::test(Seq::Condition::cond(Bdd::dtrue()), urgent, evolving)}),
                   value(cond(kCounter, "x >= 0 and x <= 3"))));
  const Seq::t other = {point("x >= 5"), elapse, point("x <= 6")};
  EXPECT_TRUE(same(elapsed({Seq::test(Seq::Condition::variable(0), other, evolving), point("x = 100")}),
                   value(cond(kCounter, "x >= 0 and x <= 6"))));
}

// On acyclic automata whose arcs only assign (their guards bear on inputs),
// every post distributes over joins, so the value of a location is exactly
// the join, over the paths from a start that pass no other start, of the
// posts along the path.
TEST(Fixpoint, AcyclicValuesAreJoinsOverPaths) {
  const std::string program =
      "state b : bool; x, y : int; input i, j : bool;"
      " transition b' = if i then not b else b; x' = if i then x + y else 2 * x - y;"
      " y' = if j then y + 1 else x;";
  const std::vector<std::string> guards = {"i and j", "i and not j", "not i and j", "not i and not j", "i", "true"};
  const std::vector<std::string> defs = {"b and x >= 0 and x <= 2 and y = 1", "not b and x = 3 and y >= x"};
  std::mt19937 random(20261215);
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    compile(program);
    Builder b{program, {}};
    const int n = 3 + static_cast<int>(random() % 4);
    const int nstarts = 1 + static_cast<int>(random() % 2);
    for (int v = 0; v < n; ++v) b.location(v, v < nstarts ? defs[static_cast<std::size_t>(v)] : "true");
    std::vector<std::vector<std::pair<int, Seq::t>>> succ(static_cast<std::size_t>(n));
    for (int s = 0; s < n; ++s)
      for (int t = s + 1; t < n; ++t)
        if (random() % 2) {
          b.arc(s, t, guards[random() % guards.size()]);
          succ[static_cast<std::size_t>(s)].push_back({t, b.label(s, t).seq});
        }
    SetList<int> starts;
    for (int v = 0; v < nstarts; ++v) starts = starts.add(v);
    A::ValueGraph values;
    printed([&] { values = A::calcul(forward(starts), b.g); });

    // The join over paths, walked with an explicit stack.
    std::vector<Etat> expected(static_cast<std::size_t>(n), Calcul::etat_bottom());
    std::vector<bool> reached(static_cast<std::size_t>(n), false);
    std::vector<std::pair<int, Etat>> stack;
    for (int v = 0; v < nstarts; ++v) stack.push_back({v, b.def(v)});
    while (!stack.empty()) {
      const auto [v, e] = stack.back();
      stack.pop_back();
      reached[static_cast<std::size_t>(v)] = true;
      if (v >= nstarts) expected[static_cast<std::size_t>(v)] = Etat::join(expected[static_cast<std::size_t>(v)], e);
      for (const auto& [t, seq] : succ[static_cast<std::size_t>(v)])
        if (t >= nstarts) stack.push_back({t, Etat::forget_inputs(Postpre::post_seq(e, seq))});
    }
    for (int v = 0; v < n; ++v) {
      SCOPED_TRACE("location " + std::to_string(v));
      ASSERT_EQ(values.vertex_map.lookup(v) != nullptr, reached[static_cast<std::size_t>(v)]);
      if (!reached[static_cast<std::size_t>(v)]) continue;
      const Etat& want = v < nstarts ? b.def(v) : expected[static_cast<std::size_t>(v)];
      EXPECT_TRUE(Etat::is_leq(acc(values, v), want) && Etat::is_leq(want, acc(values, v)))
          << text(acc(values, v)) << " instead of " << text(want);
    }
  }
}

std::string vertices(const Auto::Automaton& g) { return show(set_printer(fmt::print_int), g.vertices()); }

std::string arcs(const Auto::Automaton& g) {
  std::string out;
  g.edge_map.iter([&out](const std::pair<int, int>& e, const Auto::Arc&) {
    out += "(" + std::to_string(e.first) + "," + std::to_string(e.second) + ")";
  });
  return out;
}

// 0 (initial, x = 0) -> 1 -> 1 while x <= 9; 1 -> 4 (final) never; 2
// reaches 1 and 3 but is reached from nowhere. With the exits: 1 -> 3 (final,
// x >= 5) when x >= 5, and 0 -> 4.
Builder forward_case(bool exits) {
  compile(kCounter);
  Builder b{kCounter, {}};
  b.location(0, "x = 0");
  b.location(1, "true");
  b.location(2, "true");
  b.location(3, "x >= 5");
  b.location(4, "true");
  b.arc(0, 1, "true");
  b.arc(1, 1, "x <= 9");
  b.arc(1, 4, "x <= -1");
  b.arc(2, 1, "true");
  b.arc(2, 3, "true");
  if (exits) {
    b.arc(1, 3, "x >= 5");
    b.arc(0, 4, "true");
  }
  Auto::initial = set_of({0});
  Auto::final_ = set_of({3, 4});
  return b;
}

// After a forward analysis only what the initial locations reach stays, with
// the computed values; an arc that sent nothing goes even between surviving
// locations; the property holds once no final location is left.
TEST(Fixpoint, ForwardAnalysisPrunesTheAutomaton) {
  Builder b = forward_case(true);
  const Auto::Arc kept = b.g.edge_map.find({1, 3});
  printed([&] { A::analyse_avant(b.g); });
  EXPECT_EQ(vertices(b.g), "[0; 1; 3; 4]");
  EXPECT_EQ(arcs(b.g), "(0,1)(0,4)(1,1)(1,3)");
  EXPECT_EQ(show(set_printer(fmt::print_int), Auto::final_), "[3; 4]");
  EXPECT_EQ(show(set_printer(fmt::print_int), Auto::initial), "[0]");
  EXPECT_TRUE(same(b.def(0), b.etat("x = 0")));
  EXPECT_TRUE(same(b.def(1), b.etat("x >= 1 and x <= 10")));
  EXPECT_TRUE(same(b.def(3), b.etat("x >= 6 and x <= 11")));
  EXPECT_TRUE(same(b.def(4), b.etat("x = 1")));
  EXPECT_EQ(b.g.edge_map.find({1, 3}).get(), kept.get());
  EXPECT_TRUE(same(kept->post, b.etat("x >= 6 and x <= 11")));
  EXPECT_TRUE(same(b.label(1, 1).post, b.etat("x >= 2 and x <= 10")));

  Builder c = forward_case(false);
  EXPECT_THROW(printed([&] { A::analyse_avant(c.g); }), A::Succes);
  EXPECT_TRUE(Auto::final_.empty());
  EXPECT_EQ(vertices(c.g), "[0; 1]");
}

// 0 (initial, x = 0) -> 1 -> 1 while x <= 9; 1 -> 2 when x <= 2; 2 -> 3
// (final, x >= 5). With the exits: 1 -> 3 and 0 -> 2.
Builder backward_case(bool exits) {
  compile(kCounter);
  Builder b{kCounter, {}};
  b.location(0, "x = 0");
  b.location(1, "true");
  b.location(2, "true");
  b.location(3, "x >= 5");
  b.arc(0, 1, "true");
  b.arc(1, 1, "x <= 9");
  b.arc(1, 2, "x <= 2");
  b.arc(2, 3, "true");
  if (exits) {
    b.arc(1, 3, "x >= 5");
    b.arc(0, 2, "true");
  }
  Auto::initial = set_of({0});
  Auto::final_ = set_of({3});
  return b;
}

// The backward analysis starts from the final locations and keeps what
// reaches them.
TEST(Fixpoint, BackwardAnalysisPrunesTheAutomaton) {
  Builder b = backward_case(true);
  printed([&] { A::analyse_arriere(b.g); });
  EXPECT_EQ(vertices(b.g), "[0; 1; 2; 3]");
  // From x = 0 the arc (0, 2) cannot reach the backward value of 2: the
  // refinement of its sequence drops it.
  EXPECT_EQ(arcs(b.g), "(0,1)(1,1)(1,3)(2,3)");
  EXPECT_EQ(show(set_printer(fmt::print_int), Auto::initial), "[0]");
  EXPECT_TRUE(same(b.def(3), b.etat("x >= 5")));
  EXPECT_TRUE(same(b.def(2), b.etat("x >= 4")));
  EXPECT_TRUE(same(b.label(2, 3).pre, b.etat("x >= 4")));
  EXPECT_TRUE(same(b.label(1, 3).pre, b.etat("x >= 5")));

  Builder c = backward_case(false);
  EXPECT_THROW(printed([&] { A::analyse_arriere(c.g); }), A::Succes);
  EXPECT_TRUE(Auto::initial.empty());
  EXPECT_EQ(vertices(c.g), "[2; 3]");
}

// With a continuous part the states met during the elapses join the values;
// the urgent branch, which does not let time pass, adds nothing.
TEST(Fixpoint, ElapsedStatesJoinTheValues) {
  const std::string program =
      "state Init : bool; x : clock; transition Init' = false; x' = x;"
      " continuous invariant x <= 10; derivative x = 1; urgent x >= 10;";
  compile(program + " initial true; invariant true;", true);
  Builder b{program, {}};
  b.location(0, "Init and x = 0");
  b.location(1, "not Init");
  b.arc(0, 1, "true");
  b.arc(1, 1, "true");
  Auto::initial = set_of({0});
  Auto::final_ = set_of({1});
  printed([&] { A::analyse_avant(b.g); });
  EXPECT_EQ(vertices(b.g), "[0; 1]");
  EXPECT_TRUE(same(b.def(0), b.etat("Init and x = 0"))) << text(b.def(0));
  EXPECT_TRUE(same(b.def(1), b.etat("not Init and x >= 0 and x <= 10"))) << text(b.def(1));
  const Etat elapsed = A::collect_elapsedmicro_in_seq(b.label(1, 1).seq);
  EXPECT_TRUE(same(elapsed, b.etat("not Init and x >= 0 and x <= 10"))) << text(elapsed);
}

// The first automaton of a ta program, built as the proof builds it.
Auto::Automaton first_automaton(const std::string& program) {
  compile(program);
  Semantique::Cells& s = Semantique::cells;
  const Bdd::t inputs = Calcul::cubes.input_vars;
  s.bad = Bdd::exist(inputs, Formule::normalise_bdd(Bdd::dand(s.assertion, Bdd::dnot(s.good))));
  s.assertion = Formule::normalise_bdd(Bdd::dand(s.assertion, s.good));
  s.good = Bdd::exist(inputs, s.assertion);
  Auto::Automaton a;
  printed([&] {
    Verification::debut_verification();
    a = Verification::creation_automate(Verification::partition_initiale());
  });
  return a;
}

// The analyses that prove the property, without any division: the first
// forward one, the first backward one, or none in two cycles, which a false
// property must always give.
TEST(Fixpoint, AnalysesOfSmallPrograms) {
  struct Case {
    const char* program;
    const char* proof;
  };
  const std::vector<Case> cases = {
      {"state x : int; transition x' = if x <= 9 then x + 1 else x; initial x = 0; invariant x <= 10;", "avant"},
      {"state x, y : int; transition x' = y; y' = x; initial x = 0 and y = 1; invariant x + y = 1;", "avant"},
      {"state a, b : bool; transition a' = b; b' = a; initial a and not b; invariant a or b;", "avant"},
      {"state x : int; input u : int; transition x' = if u >= 0 then x + u else x; initial x = 0;"
       " invariant x >= 0;",
       "avant"},
      {"state x : int; transition x' = if x <= 9 then x + 1 else x; initial x = 0; invariant x <= 5;", "none"},
      {"state x : int; transition x' = x + 1; initial x >= 0 and x <= 3; invariant x <= 100;", "none"},
      {"state x, y : int; transition x' = y; y' = x; initial x = 0 and y = 1; invariant x = 0;", "none"},
      {"state b : bool; x : int; transition b' = not b; x' = if b then x + 1 else x - 1;"
       " initial b and x = 0; invariant x <= 1;",
       "arriere"},
      {"state b : bool; x : int; transition b' = not b; x' = if b then x + 1 else x - 1;"
       " initial b and x = 0; invariant x <= 0;",
       "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Auto::Automaton a = first_automaton(c.program);
    std::string proof = "none";
    for (int cycle = 0; cycle < 2 && proof == "none"; ++cycle) {
      try {
        printed([&] { A::analyse_avant(a); });
      } catch (const A::Succes&) {
        proof = cycle == 0 ? "avant" : "later";
        break;
      }
      try {
        printed([&] { A::analyse_arriere(a); });
      } catch (const A::Succes&) {
        proof = cycle == 0 ? "arriere" : "later";
      }
    }
    EXPECT_EQ(proof, c.proof);
    if (proof == "none") {
      EXPECT_FALSE(Auto::initial.empty());
      EXPECT_FALSE(Auto::final_.empty());
    }
  }
}

}  // namespace
