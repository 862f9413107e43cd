/*
 * Builds and refines the labels of the automaton's arcs and locations, then prints and measures
 * the finished graph. make narrows an arc's assertion by the Boolean pre-image of the target and
 * sequentialises it. raffine_seq then alternates update_post and update_pre, and cuts dead paths
 * until none is left. Any arc left without behaviour surfaces as Empty. Process-wide state is the
 * initial and final location sets, the location counter and arc_time; prepare_widening reads the
 * first two and fills mcont of the other locations.
 */
#include "numeric/engine/auto.h"

#include <sys/resource.h>

#include <algorithm>

#include "numeric/engine/banalyse.h"
#include "numeric/engine/postpre.h"
#include "numeric/engine/sequentialisation.h"
#include "numeric/format/format.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/formule.h"
#include "numeric/model/calcul.h"
#include "numeric/model/impression.h"
#include "numeric/model/semantique.h"
#include "numeric/model/option.h"
#include "numeric/polyhedra/text.h"

namespace numeric::Auto {

namespace pl = polyhedra;

SetList<int> initial;
SetList<int> final_;
double arc_time = 0.0;

namespace {

// Starts at -1 so that the first next_location after a reset returns 0.
int location_counter = -1;

// The BDD simplifier of the sequentialisation mode, under the care set.
Bdd::t simplify(const Bdd::t& f) {
  const Bdd::t& care = Semantique::cells.careset;
  // Any setting other than Restrict, Polyhedral included, falls to the top-down restrict.
  return settings.simpl_seq == SimplMode::Restrict ? Bdd::restrict(f, care) : Bdd::tdrestrict(f, care);
}

void trace(const char* text) {
  if (settings.show_refinement) fmt::printf("%s@?", text);
}

Seq::t sequentialise(const Etat& source, const Bdd::t& ass) {
  try {
    return Sequentialisation::sequentialise(source, ass, Semantique::cells.transition);
  } catch (const Sequentialisation::Assert&) {
    // Turns the sequentialiser's Assert into Empty, so make and raffine_seq report an arc without
    // behaviour through one exception.
    throw Empty();
  }
}

void print_matrix(fmt::Formatter& f, const pl::Matrix& m) { pl::print_constraints(f, m); }

// The constraint c >= 0 turned around: every column but the kind negated.
pl::Vector turned(const pl::Vector& v) {
  pl::Vector r = v.copy();
  // Column 0 stays, all others are negated: the row [1, 3, -2] becomes [1, -3, 2].
  for (int j = 1; j < r.length(); ++j) mpz_neg(&r.data()[j], &r.data()[j]);
  return r;
}

}  // namespace

double processor_time() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // tv_sec 2 and tv_usec 500000 give 2.5 seconds.
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

int next_location() { return ++location_counter; }
void reset_locations() { location_counter = -1; }

Location default_location() {
  // A 0 x 0 mcont marks the location as not yet prepared; prepare_widening tests for at least one
  // row.
  return std::make_shared<LocationLabel>(
      LocationLabel{Calcul::etat_bottom(), Bdd::dtrue(), Bdd::dtrue(), pl::Matrix::make(0, 0)});
}

void print_location(fmt::Formatter& f, const Location& l) {
  fmt::fprintf(f, "@[def = (%a),@ ass = %a,@ mcont = %a@]", Etat::print, l->def, Impression::print_bdd, l->ass,
               print_matrix, l->mcont);
}

Arc default_arc() {
  return std::make_shared<ArcLabel>(
      ArcLabel{Bdd::dtrue(), Bdd::dtrue(), Seq::t{}, Calcul::etat_bottom(), Calcul::etat_bottom(), Bdd::dfalse()});
}

Arc copy_arc(const Arc& a) {
  Arc c = std::make_shared<ArcLabel>(*a);
  // The sequence is replaced by its own copy because update_post and update_pre reset the sequence
  // in place, which would otherwise touch the original arc too.
  c->seq = Seq::copy(a->seq);
  return c;
}

void print_arc(fmt::Formatter& f, const Arc& a) {
  f.open_hvbox(0);
  if (settings.show_assertion) fmt::fprintf(f, "ass = %a", Impression::print_bdd, a->ass);
  if (settings.show_sequence) fmt::fprintf(f, ",@ seq = %a", Seq::print_seq, a->seq);
  fmt::fprintf(f, ",@ pre = %a", Etat::print, a->pre);
  fmt::fprintf(f, ",@ post = %a", Etat::print, a->post);
  f.close_box();
}

void print_arc_name(fmt::Formatter& f, const std::pair<int, int>& st) {
  fmt::fprintf(f, "(%i,%i)", st.first, st.second);
}

void update_post(const Etat& source, ArcLabel& arc) {
  Etat v = Postpre::post_seq(source, arc.seq);
  // A false Boolean part is kept as it is. An empty polyhedron under a non-false BDD is normalised
  // to a false BDD, so later is_false tests see bottom. Only a non-empty result has its inputs
  // forgotten.
  if (Bdd::is_false(v.bdd)) {
    arc.post = v;
  } else if (v.poly.is_empty()) {
    arc.post = Etat{Bdd::dfalse(), v.poly};
  } else {
    arc.post = Etat::forget_inputs(v);
  }
  Seq::reset(arc.seq);
}

Bdd::t at_step(const Bdd::t& x) {
  if (!Semantique::cells.transition.continuous) return x;
  // With a continuous part, the constraint variables of cont_cube are quantified away, keeping
  // only the Boolean part.
  return Bdd::exist(CCorresp::table.cont_cube, x);
}

Bdd::t step_condition(const Bdd::t& x) {
  if (!Semantique::cells.transition.continuous) return x;
  return Bdd::dand(at_step(x), Semantique::cells.step_assertion);
}

void update_pre(ArcLabel& arc, const Etat& target) {
  const Etat p = Postpre::pre_seq(arc.seq, target);
  arc.pre = p;
  Seq::reset(arc.seq);
  // m is the monome of the constraints in arc.cube that the pre polyhedron decides. They leave the
  // cube, and at_step(m) joins the assertion with the Boolean part of pre.
  const Bdd::t m = Formule::monome_of_poly(arc.cube, p.poly);
  arc.cube = Bdd::exist(Dd::support(m), arc.cube);
  arc.ass = Bdd::dand(arc.ass, Bdd::dand(at_step(m), p.bdd));
}

void raffine_seq(Direction d, const Etat& source, ArcLabel& arc, const Etat& target) {
  const double t0 = processor_time();
  // Conjoining the source first keeps each direction's passes inside the source region.
  arc.ass = Bdd::dand(arc.ass, source.bdd);
  switch (d) {
    case Direction::forward:
      // Forward recomputes only pre and backward only post, each on a reset sequence. Both runs
      // post before pre, so pre is taken on the sequence that update_post left.
      Seq::reset(arc.seq);
      trace("b");
      update_pre(arc, target);
      break;
    case Direction::backward:
      Seq::reset(arc.seq);
      trace("f");
      update_post(source, arc);
      break;
    case Direction::both:
      trace("f");
      update_post(source, arc);
      trace("b");
      update_pre(arc, target);
      break;
  }
  // An assertion already false after the passes means the arc has no behaviour.
  if (Bdd::is_false(arc.ass)) throw Empty();
  // Cut off the paths that reach an empty point, until none is left.
  Bdd::t prev = Bdd::dfalse();
  for (;;) {
    const Bdd::t x = Postpre::dead_condition(arc.seq);
    // True means every path dies, false means none does.
    if (Bdd::is_true(x)) {
      trace("-");
      throw Empty();
    }
    if (Bdd::is_false(x)) break;
    // The same dead condition twice means the last round removed nothing; the loop stops rather
    // than spin.
    if (Dd::is_equal(x, prev)) {
      fmt::printf("WARNING in Auto.Arc.raffine_seq@.");
      break;
    }
    prev = x;
    if (settings.show_refinement) fmt::printf("insat = %a,@?", Impression::print_bdd, x);
    // The dead states leave the assertion, which is simplified, sequentialised again, and passed
    // through post then pre.
    arc.ass = simplify(Bdd::dand(arc.ass, Bdd::dnot(x)));
    trace("s");
    arc.seq = sequentialise(source, arc.ass);
    trace("f");
    update_post(source, arc);
    trace("b");
    update_pre(arc, target);
  }
  fmt::printf("@ ");
  arc_time += processor_time() - t0;
}

void make(const Etat& source, ArcLabel& arc, const Etat& target) {
  // Keeps only the states whose Boolean image reaches the target's Boolean part.
  arc.ass = Bdd::dand(arc.ass, BAnalyse::bpre(target.bdd));
  // An assertion disjoint from the care set would be simplified to anything, so it counts as empty
  // here.
  if (Bdd::is_false(arc.ass) || Bdd::is_inter_empty(arc.ass, Semantique::cells.careset)) throw Empty();
  arc.ass = simplify(arc.ass);
  trace("s");
  const double t0 = processor_time();
  arc.seq = sequentialise(source, arc.ass);
  arc_time += processor_time() - t0;
  // Time in raffine_seq is added there, so arc_time covers both steps.
  raffine_seq(Direction::both, source, arc, target);
}

void print_stats(fmt::Formatter& f, const Automaton& a) {
  int n = 0, pred_sum = 0, pred_max = 0, succ_sum = 0, succ_max = 0;
  a.vertex_map.iter([&](const int&, const Automaton::Vertex& r) {
    ++n;
    const int p = static_cast<int>(r.pred.size()), s = static_cast<int>(r.succ.size());
    pred_sum += p;
    succ_sum += s;
    pred_max = std::max(pred_max, p);
    succ_max = std::max(succ_max, s);
  });
  // Thrown before any mean is taken; print catches it.
  if (n == 0) throw DivisionByZero();
  int e = 0;
  Seq::Counts sum, max;
  a.edge_map.iter([&](const Automaton::Edge&, const Arc& arc) {
    ++e;
    const Seq::Counts c = Seq::counts(arc->seq);
    sum.actions += c.actions;
    sum.cond_tests += c.cond_tests;
    sum.var_tests += c.var_tests;
    sum.extra_tests += c.extra_tests;
    max.actions = std::max(max.actions, c.actions);
    max.cond_tests = std::max(max.cond_tests, c.cond_tests);
    max.var_tests = std::max(max.var_tests, c.var_tests);
    max.extra_tests = std::max(max.extra_tests, c.extra_tests);
  });
  if (e == 0) throw DivisionByZero();
  // Truncates to one decimal: a total of 7 over 3 edges gives 10*7/3 = 23, printed as 2.3.
  auto mean = [e](int total) { return static_cast<double>(10 * total / e) / 10.0; };
  fmt::fprintf(f,
               "@[%i vertices,@ %i edges,@ predecessors: @[mean %i,@ max %i@],@ successors: @[mean %i,@ max %i@],@ "
               "size of sequences: @[mean (%.1f actions, %.1f+%.1f tests, %.1f f/o),@ max (%i actions, %i+%i tests, "
               "%i f/o)@]@]",
               n, e, pred_sum / n, pred_max, succ_sum / n, succ_max, mean(sum.actions), mean(sum.cond_tests),
               mean(sum.var_tests), mean(sum.extra_tests), max.actions, max.cond_tests, max.var_tests, max.extra_tests);
}

void print(fmt::Formatter& f, const Automaton& a) {
  auto graph = [&a](fmt::Formatter& g) { print_graph(g, a, fmt::print_int, print_location, print_arc); };
  // In auto_struct mode only the statistics are printed, or the full graph when there are no
  // vertices or edges.
  if (settings.auto_struct) {
    try {
      print_stats(f, a);
    } catch (const DivisionByZero&) {
      graph(f);
    }
    return;
  }
  graph(f);
  fmt::fprintf(f, "@.");
  // Statistics of an empty automaton are silently left out after the graph.
  try {
    print_stats(f, a);
  } catch (const DivisionByZero&) {
  }
}

void prepare_widening(const Automaton& a) {
  a.iter_vertex([](const int& v, const Location& l) {
    // Initial and final locations keep their mcont.
    if (initial.mem(v) || final_.mem(v)) return;
    const Bdd::t m = Formule::monome_of_poly(l->cube, l->def.poly);
    // Skipped when def.poly decides nothing in the cube and there is nothing to prepare: mcont
    // already has rows, or the cube is constant.
    if (Dd::is_cst(m) && (l->mcont.nbrows() >= 1 || Dd::is_cst(l->cube))) return;
    // Constraints already decided by def leave the cube; each one still open gives two rows.
    l->cube = Dd::cofactor(l->cube, Dd::support(m));
    const std::vector<int> ids = Bdd::int_of_support(l->cube);
    const auto& constraints = CCorresp::table.constraints;
    pl::Matrix mcont = pl::Matrix::make(2 * static_cast<int>(ids.size()), NCorresp::table.dim);
    int r = 0;
    for (int c : ids) {
      // An id past the continuous constraints or the table has no forms to take.
      if (c >= CCorresp::table.nb_cont || c >= static_cast<int>(constraints.size())) throw NotFound();
      for (const pl::Vector* form : {&constraints[c].positive, &constraints[c].negative})
        mcont.set_row(r++, turned(*form));
    }
    l->mcont = mcont;
  });
}

}  // namespace numeric::Auto
