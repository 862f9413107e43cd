// The automaton of locations: the location counter, the labels and their
// printers, making and refining arcs on small programs, the statistics line
// and the constraint rows prepared for limited widening.
#include "engine_fixture.h"
#include "numeric/engine/auto.h"

using namespace engine_test;
namespace pl = numeric::polyhedra;

namespace {

// A record as the verification loop hands it over: `ass` and all the
// constraints in the cube.
Auto::Arc fresh_arc(const Bdd::t& ass) {
  // The default arc has an empty sequence and bottom pre and post, so only the assertion and the
  // cube are set here; make fills in the rest.
  Auto::Arc a = Auto::default_arc();
  a->ass = ass;
  a->cube = CCorresp::table.cont_cube;
  return a;
}

// All other fields keep their defaults: a true assertion and cube, and an empty mcont that
// prepare_widening may fill.
Auto::Location location(const Etat& def) {
  Auto::Location l = Auto::default_location();
  l->def = def;
  return l;
}

// A sequence of n actions and, when `test` is set, one test around them.
Seq::t actions(int n, bool test = false, bool variable = false) {
  // Each action is external action 0. Only the counts matter, because the statistics line counts
  // actions and tests, not what they do.
  Seq::t s;
  for (int i = 0; i < n; ++i) s.push_back(Seq::action(Seq::Action::ext(0)));
  if (!test) return s;
  // The statistics line counts a variable condition and a constant true condition as two separate
  // kinds of test.
  Seq::Condition c = variable ? Seq::Condition::variable(0) : Seq::Condition::cond(Bdd::dtrue());
  // The actions become the first branch of a single test, and the second branch is empty.
  return {Seq::test(c, s, {})};
}

Auto::Automaton with_vertices(std::initializer_list<int> vertices) {
  Auto::Automaton g;
  // Each vertex gets two empty collections and its own default location, so nothing is shared
  // between vertices.
  for (int v : vertices) g.vertex_map = g.vertex_map.add(v, {{}, {}, Auto::default_location()});
  return g;
}

TEST(Automaton, LocationCounter) {
  // The counter is global: reset makes the next call return 0, and each later call returns one
  // more than the last.
  Auto::reset_locations();
  EXPECT_EQ(Auto::next_location(), 0);
  EXPECT_EQ(Auto::next_location(), 1);
  EXPECT_EQ(Auto::next_location(), 2);
  Auto::reset_locations();
  EXPECT_EQ(Auto::next_location(), 0);
}

TEST(Automaton, DefaultsAndCopies) {
  compile("state x : int; transition x' = x + 1;");
  const Auto::Location l = Auto::default_location();
  EXPECT_TRUE(Etat::is_bottom(l->def));
  EXPECT_TRUE(Bdd::is_true(l->ass));
  EXPECT_TRUE(Bdd::is_true(l->cube));
  EXPECT_EQ(l->mcont.nbrows(), 0);
  EXPECT_EQ(l->mcont.nbcolumns(), 0);
  const Auto::Arc a = Auto::default_arc();
  EXPECT_TRUE(Bdd::is_true(a->ass));
  EXPECT_TRUE(Bdd::is_true(a->cube));
  EXPECT_TRUE(a->seq.empty());
  EXPECT_TRUE(Etat::is_bottom(a->pre));
  EXPECT_TRUE(Etat::is_bottom(a->post));
  EXPECT_TRUE(Bdd::is_false(a->fpost));

  // A copy has points of its own; actions stay shared.
  const Auto::Arc made = fresh_arc(Bdd::dtrue());
  // Making an arc from a top source and target gives it a sequence holding points and actions,
  // which the copy check below compares.
  Auto::make(Etat::top(1), *made, Etat::top(1));
  const Auto::Arc c = Auto::copy_arc(made);
  ASSERT_EQ(c->seq.size(), made->seq.size());
  // copy_arc gives a new arc object, not another handle to the same one.
  EXPECT_NE(c.get(), made.get());
  for (std::size_t i = 0; i < c->seq.size(); ++i) {
    if (Seq::as_point(c->seq[i])) {
      EXPECT_NE(Seq::as_point(c->seq[i]), Seq::as_point(made->seq[i]));
    }
    if (Seq::as_action(c->seq[i])) {
      EXPECT_EQ(Seq::as_action(c->seq[i]), Seq::as_action(made->seq[i]));
    }
  }
  // Writing bottom into the copy's first point leaves the original's accumulated value unchanged,
  // which shows the points are not shared.
  Seq::as_point(c->seq[0])->acc = Etat::bottom(1);
  EXPECT_FALSE(Etat::is_bottom(Seq::as_point(made->seq[0])->acc));
}

TEST(Automaton, MakeComputesPostAndPre) {
  const std::string program = "state x : int; transition x' = x + 1;";
  compile(program + " initial x >= 0 and x <= 2; invariant x >= 1 and x <= 10;");
  const Etat source = value(cond(program, "x >= 0 and x <= 2"));
  const Etat target = value(cond(program, "x >= 2 and x <= 10"));
  const Auto::Arc a = fresh_arc(Bdd::dtrue());
  Auto::make(source, *a, target);
  // The post is the source image alone: x in 0..2 stepped by one gives 1..3, not cut to the
  // target's lower bound 2.
  EXPECT_TRUE(same(a->post, value(cond(program, "x >= 1 and x <= 3")))) << text(a->post);
  // The precondition stays within the values the sequence's points hold.
  EXPECT_TRUE(same(a->pre, value(cond(program, "x >= 1 and x <= 2")))) << text(a->pre);
  // Besides pre and post, make leaves a non-empty sequence on the arc.
  EXPECT_FALSE(a->seq.empty());

  // A target the Boolean successors cannot reach, and a false condition.
  const std::string booleans = "state b : bool; transition b' = true;";
  compile(booleans);
  boolean_transitions();
  const Auto::Arc none = fresh_arc(Bdd::dtrue());
  // Every transition sets b to true, so no successor satisfies not b and make throws Empty.
  EXPECT_THROW(Auto::make(Etat::top(0), *none, value(cond(booleans, "not b"))), Auto::Empty);
  const Auto::Arc dead = fresh_arc(Bdd::dfalse());
  // A false assertion leaves no path at all, so make throws Empty whatever the states are.
  EXPECT_THROW(Auto::make(Etat::top(0), *dead, Etat::top(0)), Auto::Empty);
  const Auto::Arc some = fresh_arc(Bdd::dtrue());
  EXPECT_NO_THROW(Auto::make(Etat::top(0), *some, value(cond(booleans, "b"))));
  // The exception renders under a fixed name, which the caller may print.
  EXPECT_EQ(Auto::Empty().rendered(), "Auto.Arc.Empty");
}

TEST(Automaton, RefinementDirectionsAndTraces) {
  const std::string program = "state x : int; transition x' = x + 1;";
  compile(program);
  const Etat source = value(cond(program, "x >= 0 and x <= 2"));
  const Etat target = value(cond(program, "x >= 2 and x <= 10"));
  settings.show_refinement = true;
  const Auto::Arc a = fresh_arc(Bdd::dtrue());
  // With show_refinement set, make itself prints its letters followed by a space.
  EXPECT_EQ(printed([&] { Auto::make(source, *a, target); }), "sfb ");

  struct Case {
    Auto::Direction d;
    const char* trace;
    bool post_changes, pre_changes;
  };
  // Each direction prints only the letters of the passes it runs. In this table a forward request
  // changes pre, a backward one changes post, and both change both.
  const std::vector<Case> cases = {
      {Auto::Direction::forward, "b ", false, true},
      {Auto::Direction::backward, "f ", true, false},
      {Auto::Direction::both, "fb ", true, true},
  };
  const Etat narrow_source = value(cond(program, "x = 1"));
  const Etat narrow_target = value(cond(program, "x = 2"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    // Each case refines its own copy, so a keeps what make gave it and each comparison measures
    // only that case.
    const Auto::Arc r = Auto::copy_arc(a);
    const double before = Auto::arc_time;
    EXPECT_EQ(printed([&] { Auto::raffine_seq(c.d, narrow_source, *r, narrow_target); }), c.trace);
    // Refinement adds to arc_time and never lowers it.
    EXPECT_GE(Auto::arc_time, before);
    EXPECT_EQ(same(r->post, a->post), !c.post_changes) << text(r->post);
    EXPECT_EQ(same(r->pre, a->pre), !c.pre_changes) << text(r->pre);
    if (c.post_changes) {
      // With x = 1 stepped by one to x = 2, the post narrows to x = 2 and the pre to x = 1.
      EXPECT_TRUE(same(r->post, value(cond(program, "x = 2"))));
    }
    if (c.pre_changes) {
      EXPECT_TRUE(same(r->pre, value(cond(program, "x = 1"))));
    }
  }

  // Nothing printed without the option.
  settings.show_refinement = false;
  const Auto::Arc quiet = Auto::copy_arc(a);
  // With the option off, only the trailing space is printed.
  EXPECT_EQ(printed([&] { Auto::raffine_seq(Auto::Direction::both, source, *quiet, target); }), " ");
}

TEST(Automaton, DeadConditions) {
  const std::string program = "state x, y : int; transition x' = x + 1;";
  compile(program + " initial x >= 0 or y >= 0;");
  settings.show_refinement = true;
  const Bdd::t either = cond(program, "x >= 0 or y >= 0");

  // The source is empty on every path: the arc disappears.
  Auto::Arc a = fresh_arc(either);
  Auto::make(Etat::top(2), *a, Etat::top(2));
  const Etat empty{Bdd::dtrue(), pl::Poly::empty(2)};
  EXPECT_EQ(printed([&] {
              // The throw leaves the call before the trailing space, so the trace ends with f-.
              EXPECT_THROW(Auto::raffine_seq(Auto::Direction::backward, empty, *a, Etat::top(2)), Auto::Empty);
            }),
            "f-");

  // Only where y >= 0 fails is the source empty: that path is cut off and
  // the arc is sequentialised again.
  a = fresh_arc(either);
  Auto::make(Etat::top(2), *a, Etat::top(2));
  // This source requires y >= 0, so the part of the assertion where only x >= 0 holds, with y < 0,
  // has an empty source.
  const Etat source = value(cond(program, "y >= 0 and x >= 0 and x <= 5"));
  const std::string trace = printed([&] { Auto::raffine_seq(Auto::Direction::backward, source, *a, Etat::top(2)); });
  // The trace first names the dead condition !y>=0, then prints sfb as make runs again.
  EXPECT_EQ(trace, "finsat = !y>=0,sfb ");
  // Within the careset, the narrowed assertion now implies y >= 0.
  EXPECT_TRUE(Bdd::is_leq(Bdd::dand(a->ass, Semantique::cells.careset), cond(program, "y >= 0"))) << trace;
  // The post is the new source stepped by one: x in 0..5 becomes 1..6, and y >= 0 is kept.
  EXPECT_TRUE(same(a->post, value(cond(program, "y >= 0 and x >= 1 and x <= 6")))) << text(a->post);
  // After the arc is made again, its sequence has no dead condition left.
  EXPECT_TRUE(Bdd::is_false(Postpre::dead_condition(a->seq)));
  settings.show_refinement = false;
}

TEST(Automaton, Printers) {
  const std::string program = "state x : int; transition x' = x + 1;";
  compile(program);
  const Auto::Arc a = fresh_arc(Bdd::dtrue());
  Auto::make(value(cond(program, "x = 0")), *a, Etat::top(1));
  const std::string pre = text(a->pre), post = text(a->post);
  // With no options set, only pre and post are printed, each after a comma, so the line starts
  // with one.
  EXPECT_EQ(show(Auto::print_arc, a), ", pre = " + pre + ", post = " + post);
  settings.show_assertion = true;
  EXPECT_EQ(show(Auto::print_arc, a).substr(0, 6), "ass = ");
  settings.show_assertion = false;
  settings.show_sequence = true;
  // show_sequence inserts the sequence, with its leading comma, before pre.
  EXPECT_EQ(show(Auto::print_arc, a), ", seq = " + seq_text(a->seq) + ", pre = " + pre + ", post = " + post);
  settings.show_sequence = false;
  EXPECT_EQ(show(Auto::print_arc_name, std::pair<int, int>(3, 12)), "(3,12)");

  const Auto::Location l = location(value(cond(program, "x = 0")));
  // A location prints its def in parentheses, then its assertion and its mcont, which is empty
  // here.
  EXPECT_EQ(show(Auto::print_location, l), "def = (" + text(l->def) + "), ass = true, mcont = {}");
}

TEST(Automaton, StatisticsAndAutomatonPrinter) {
  compile("state x : int; transition x' = x + 1;");
  Auto::Automaton g = with_vertices({0, 1, 2});
  const std::vector<std::pair<std::pair<int, int>, Seq::t>> arcs = {
      {{0, 1}, actions(1)}, {{1, 2}, actions(1, true)}, {{2, 2}, actions(2, true, true)}};
  for (const auto& [e, s] : arcs) {
    Auto::Arc a = Auto::default_arc();
    a->seq = s;
    g = g.add_edge(e, a);
  }
  // Worked numbers for these three arcs: 3 edges over 3 vertices give a mean of 1. Vertex 2 has
  // two predecessors, 1 and itself. The sequences hold 1, 1 and 2 actions, a mean of 4/3, shown as
  // 1.3. There is one test of each kind among three arcs, 0.3 each.
  const std::string stats =
      "3 vertices, 3 edges, predecessors: mean 1, max 2, successors: mean 1, max 1, size of sequences: mean (1.3 "
      "actions, 0.3+0.3 tests, 0.0 f/o), max (2 actions, 1+1 tests, 0 f/o)";
  EXPECT_EQ(show(Auto::print_stats, g), stats);
  const std::string full =
      show([](fmt::Formatter& f,
              const Auto::Automaton& a) { print_graph(f, a, fmt::print_int, Auto::print_location, Auto::print_arc); },
           g);
  // Without auto_struct the printer gives the graph, a newline and the statistics; with it, only
  // the statistics.
  EXPECT_EQ(show(Auto::print, g), full + "\n" + stats);
  settings.auto_struct = true;
  EXPECT_EQ(show(Auto::print, g), stats);

  // Without arcs: the graph alone, with its line ended unless -auto_struct.
  const Auto::Automaton bare = with_vertices({0, 1});
  const std::string graph_only =
      show([](fmt::Formatter& f,
              const Auto::Automaton& a) { print_graph(f, a, fmt::print_int, Auto::print_location, Auto::print_arc); },
           bare);
  // With no edges the statistics are left out, and auto_struct only decides whether the line is
  // ended.
  EXPECT_EQ(show(Auto::print, bare), graph_only);
  settings.auto_struct = false;
  EXPECT_EQ(show(Auto::print, bare), graph_only + "\n");
  // The means over zero arcs or zero vertices divide by zero, so the statistics throw for both
  // automata.
  EXPECT_THROW(show(Auto::print_stats, bare), DivisionByZero);
  EXPECT_THROW(show(Auto::print_stats, Auto::Automaton{}), DivisionByZero);
}

TEST(Automaton, PrepareWidening) {
  const std::string program =
      "state x, y : int; transition x' = if x >= 0 then x else y; y' = if y <= 3 then y else x;";
  compile(program);
  // The two conditionals give two continuous constraints, x >= 0 and y <= 3.
  ASSERT_EQ(CCorresp::table.nb_cont, 2);
  const Bdd::t all = CCorresp::table.cont_cube;
  Auto::Automaton g = with_vertices({});
  // The cube flag picks all constraints or true. A true cube leaves this location no constraint to
  // prepare rows for.
  auto add = [&g, &all](int v, const Etat& def, bool cube) {
    Auto::Location l = location(def);
    l->cube = cube ? all : Bdd::dtrue();
    g.vertex_map = g.vertex_map.add(v, {{}, {}, l});
    return l;
  };
  const Auto::Location final_loc = add(0, Etat::top(2), true);
  const Auto::Location initial_loc = add(1, Etat::top(2), true);
  const Auto::Location open = add(2, Etat::top(2), true);
  const Auto::Location half = add(3, value(cond(program, "x = 5")), true);
  const Auto::Location decided = add(4, Etat::top(2), false);
  // Vertices 0 and 1 are marked final and initial. These and the true-cube location keep an empty
  // mcont.
  Auto::final_ = SetList<int>().add(0);
  Auto::initial = SetList<int>().add(1);
  Auto::prepare_widening(g);

  for (const Auto::Location& l : {final_loc, initial_loc, decided}) {
    EXPECT_EQ(l->mcont.nbrows(), 0);
    EXPECT_EQ(l->mcont.nbcolumns(), 0);
  }
  EXPECT_TRUE(Dd::is_equal(final_loc->cube, all));
  EXPECT_TRUE(Dd::is_equal(initial_loc->cube, all));
  // Two constraints, each with two rows, give 4 rows, and there is one column per numeric
  // dimension.
  EXPECT_EQ(open->mcont.nbrows(), 4);
  EXPECT_EQ(open->mcont.nbcolumns(), NCorresp::table.dim);
  EXPECT_TRUE(Dd::is_equal(open->cube, all));
  // x = 5 decides x >= 0: only the constraint on y stays, turned around.
  ASSERT_EQ(half->mcont.nbrows(), 2);
  EXPECT_FALSE(Dd::is_equal(half->cube, all));
  // The one variable left in the cube's support is the y constraint. Its rows are its positive
  // then negative forms, with every coefficient after column 0 negated.
  const int y = Bdd::int_of_support(half->cube).at(0);
  const auto& forms = CCorresp::table.constraints.at(y);
  for (int r = 0; r < 2; ++r) {
    const pl::Vector& form = r == 0 ? forms.positive : forms.negative;
    const pl::Vector row = half->mcont.get_row(r);
    EXPECT_EQ(row.get(0), form.get(0));
    for (int j = 1; j < row.length(); ++j) EXPECT_EQ(row.get(j), -form.get(j));
  }

  // Prepared rows are kept while the value decides nothing more.
  const pl::Matrix before = open->mcont;
  // A second call on unchanged locations leaves the prepared matrix equal to the first.
  Auto::prepare_widening(g);
  EXPECT_EQ(pl::Matrix::compare(open->mcont, before), 0);
  // The global initial and final sets are cleared so later tests see no marked vertices.
  Auto::initial = {};
  Auto::final_ = {};
}

}  // namespace
