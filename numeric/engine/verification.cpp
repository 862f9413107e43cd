/*
 * Drives the proof over the shared state in Semantique::cells. debut_verification checks the
 * initial states against bad, restricts the transition and may narrow good, the assertion and bad
 * with a Boolean forward analysis. partition_initiale then cuts initial, good and bad into
 * elements, and creation_automate makes one location per element and joins them with arcs.
 * boucle_raffinement alternates forward and backward analyses with location divisions until one of
 * them reports a verdict. Each verdict is printed and then Exit is thrown, which verification
 * catches.
 */
#include "numeric/engine/verification.h"

#include <map>
#include <vector>

#include "numeric/containers/listc.h"
#include "numeric/engine/analyse.h"
#include "numeric/engine/banalyse.h"
#include "numeric/engine/division.h"
#include "numeric/engine/heuristique.h"
#include "numeric/format/format.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/calcul.h"
#include "numeric/model/impression.h"
#include "numeric/model/semantique.h"
#include "numeric/model/option.h"

namespace numeric::Verification {

namespace {

using Auto::Automaton;

// Shorthands for the shared cells, the BDD printer and the cube used as state constraints
// throughout.
Semantique::Cells& cells() { return Semantique::cells; }

void print_bdd(fmt::Formatter& f, const Bdd::t& b) { Impression::print_bdd(f, b); }

Bdd::t state_constraints() { return CCorresp::table.state_cont_cube; }

// Reorders the decision-diagram variables now and prints the new order.
// Handles release their nodes as soon as they die, so nothing unreferenced is
// left to collect first.
void reordonne() {
  fmt::printf("- reordonnancement@ ");
  Dd::reduce_heap(settings.bdd_reorder_method);
  Semantique::print_ordre(fmt::std_formatter());
}

// The transition under the condition of a step, and the Boolean next-state
// functions read back from it.
void restreint_transition() {
  Semantique::Cells& s = cells();
  s.transition = Transition::restrict(s.transition, Auto::step_condition(s.assertion));
  // Must follow the restriction: the Boolean pairs are built from transition.assigns and would
  // otherwise describe the unrestricted transition.
  liste_transitions_bool();
}

void add_location(Automaton& g, int l, Auto::Location label) {
  // vertex_map.add returns the updated map, which replaces the old one.
  g.vertex_map = g.vertex_map.add(l, Automaton::Vertex{{}, {}, std::move(label)});
}

// l must already have been added by add_location, since the lookup result is dereferenced
// directly.
const Auto::Location& label_of(const Automaton& g, int l) { return g.vertex_map.lookup(l)->label; }

// The definition pairs the element's Boolean and polyhedral parts; mcont starts as an empty 0 by 0
// matrix.
Auto::Location new_location(const Formule::Element& e, const Bdd::t& ass, const Bdd::t& cube) {
  auto l = std::make_shared<Auto::LocationLabel>();
  l->def = Etat{e.boolean, e.poly};
  l->ass = ass;
  l->cube = cube;
  l->mcont = polyhedra::Matrix::make(0, 0);
  return l;
}

// The assertion of every location: the union of those of its outgoing arcs.
void ass_of_successors(const Automaton& g, const SetList<int>& locations) {
  // Starting from false, so a location with no successors gets false; with arcs to 3 and 5 it gets
  // ass(l,3) or ass(l,5). The label is a shared pointer, so the write goes through a const vertex.
  for (int l : locations) {
    const Automaton::Vertex* r = g.vertex_map.lookup(l);
    Bdd::t ass = Bdd::dfalse();
    for (int x : r->succ) ass = Bdd::dor(ass, (*g.edge_map.lookup({l, x}))->ass);
    r->label->ass = ass;
  }
}

void print_divisions() {
  fmt::printf(
      "%i bool + %i num divisions de sommets effectu\xe9"
      "es@.",
      Division::nb_bool, Division::nb_num);
}

// n is the number of refinement cycles run; Exit ends the run in verification.
[[noreturn]] void succes(const Automaton& g, int n) {
  fmt::printf("********** SUCCES ****************@.");
  fmt::printf("%a@.", Auto::print, g);
  fmt::printf("%i analyses avant/arriere@.", n);
  print_divisions();
  fmt::printf("%f secondes, dont %f secondes dans sequentialisation@.", Auto::processor_time(), Auto::arc_time);
  throw Exit{};
}

[[noreturn]] void echec(const Automaton& g, int n) {
  fmt::printf("********** ECHEC ****************@.");
  fmt::printf("%a@.", Auto::print, g);
  fmt::printf("%i analyses avant/arriere@.", n);
  print_divisions();
  throw Exit{};
}

// When no step satisfies the assertion, the initial states, all good, are
// the only reachable ones.
void sans_pas() {
  // With some step possible, returns at once. Otherwise it closes the vertical box opened in
  // debut_verification and reports success with an empty automaton and 0 analyses.
  if (!Bdd::is_false(Auto::step_condition(cells().assertion))) return;
  fmt::printf("@]@.");
  succes(Automaton{}, 0);
}

}  // namespace

void liste_transitions_bool() {
  Semantique::Cells& s = cells();
  s.bdd_transitions.clear();
  // Walks backwards so the last assignment comes first; assignments with a numeric target or value
  // are skipped.
  for (auto it = s.transition.assigns.rbegin(); it != s.transition.assigns.rend(); ++it)
    if (it->target.is_bool && it->value.is_bool) s.bdd_transitions.emplace_back(it->target.index, it->value.diagram);
}

void debut_verification() {
  Semantique::Cells& s = cells();
  // This vertical box is closed at the end, or by the early success report in sans_pas.
  fmt::printf("- Debut verification@.  @[<v>");
  if (settings.bdd_reorder || settings.bdd_reorder2) reordonne();

  fmt::printf("- init dans good ? ");
  // Initial states must not meet bad once normalised. Otherwise a satisfying BDD is printed and
  // the run ends, yet verification still returns normally.
  const Bdd::t x = Formule::normalise_bdd(Bdd::dand(s.initial, s.bad));
  if (!Bdd::is_false(x)) {
    fmt::printf("L'etat initial ne verifie pas good !@.bdd satisfaisable: %a@.", print_bdd, x);
    throw Exit{};
  }
  fmt::printf("oui@ ");

  // Checked before restricting, so a transition that allows no step is never restricted.
  sans_pas();
  restreint_transition();
  Semantique::print(fmt::std_formatter());

  if (settings.bdd_static) {
    fmt::printf("- analyse booleenne + contraintes statiques (korlin -poly)@   @[<v>");
    // Forward Boolean reachability from the initial states, with the variables of
    // state_constraints() quantified away, under the careset and the assertion's step condition.
    const Bdd::t reach = BAnalyse::banalyse_avant(Bdd::exist(state_constraints(), s.initial),
                                                  Bdd::dand(s.careset, Auto::step_condition(s.assertion)));
    s.good = Bdd::dand(s.good, reach);
    s.assertion = Bdd::dand(s.assertion, s.good);
    // Bad keeps only states reached in one asserted step, with continuous and input variables
    // quantified out.
    s.bad = Bdd::dand(s.bad, Bdd::exist(Calcul::cubes.cont_and_input_vars,
                                        BAnalyse::bpost(Bdd::dand(Auto::step_condition(s.assertion), s.careset))));
    fmt::printf("bgood = %a@ ", print_bdd, s.good);
    fmt::printf("bassertion = %a@ ", print_bdd, s.assertion);
    fmt::printf("bbad = %a@]@ ", print_bdd, s.bad);
    if (Bdd::is_false(s.initial) || Bdd::is_false(s.bad)) {
      fmt::printf("Succes par analyse booleenne + contraintes statiques (korlin -poly)@ ");
      throw Exit{};
    }
    // The narrowed assertion may leave no step, so both checks run again.
    sans_pas();
    restreint_transition();
  }

  const Bdd::t p = BAnalyse::bpost(Auto::step_condition(Bdd::dand(s.good, s.assertion)));
  // Good is narrowed to these one-step successors only when none of them is a projected initial
  // state.
  if (Bdd::is_inter_empty(p, Bdd::exist(state_constraints(), s.initial))) s.good = Bdd::dand(s.good, p);

  // Simplifies the assertion relative to the careset with the method chosen by simpl_seq.
  s.assertion = settings.simpl_seq == SimplMode::Restrict ? Bdd::restrict(s.assertion, s.careset)
                                                          : Bdd::tdrestrict(s.assertion, s.careset);
  if (settings.bdd_reorder2) reordonne();
  fmt::printf("@]@.");
}

Partition partition_initiale() {
  const Semantique::Cells& s = cells();
  fmt::printf("generation de la partition initiale@.");
  Partition p{Formule::partition_of_bdd(s.initial), Formule::partition_of_bdd(s.good),
              Formule::partition_of_bdd(s.bad)};
  auto print = [](fmt::Formatter& f, const std::vector<Formule::Element>& l) {
    print_list(f, l, [](fmt::Formatter& g, const Formule::Element& e) { Etat::print(g, Etat{e.boolean, e.poly}); });
  };
  fmt::printf("linit = %a@.", print, p.init);
  fmt::printf("lgood = %a@.", print, p.good);
  fmt::printf("lbad = %a@.", print, p.bad);
  return p;
}

Automaton creation_automate(const Partition& p) {
  const Semantique::Cells& s = cells();
  const auto print_set = set_printer(fmt::print_int);
  // Resets the location numbering and the global initial and final sets, so numbering starts
  // afresh.
  Auto::reset_locations();
  Auto::initial = {};
  Auto::final_ = {};
  Automaton g;
  SetList<int> good;

  fmt::printf("- creation des sommets@.");
  for (const Formule::Element& e : p.bad) {
    const int l = Auto::next_location();
    // Final locations get a true assertion and cube; initial ones keep the element's BDD and the
    // assertion, and good ones also take the state-constraint cube.
    add_location(g, l, new_location(e, Bdd::dtrue(), Bdd::dtrue()));
    Auto::final_ = Auto::final_.add(l);
  }
  fmt::printf("    sommets finaux: %a@.", print_set, Auto::final_);
  for (const Formule::Element& e : p.init) {
    const int l = Auto::next_location();
    add_location(g, l, new_location(e, Bdd::dand(e.bdd, s.assertion), Bdd::dtrue()));
    Auto::initial = Auto::initial.add(l);
  }
  fmt::printf("    sommets initiaux: %a@.", print_set, Auto::initial);
  for (const Formule::Element& e : p.good) {
    const int l = Auto::next_location();
    add_location(g, l, new_location(e, Bdd::dand(e.bdd, s.assertion), state_constraints()));
    good = good.add(l);
  }
  fmt::printf("    sommets goods: %a@.", print_set, good);

  fmt::printf("- creation des transitions@.@[");
  // No arc leaves a final location or enters an initial one: with 2 initial, 3 good and 1 final
  // locations, 5 times 4 gives 20 candidate pairs.
  const SetList<int> sources = Auto::initial.union_(good);
  const SetList<int> targets = Auto::final_.union_(good);
  for (int src : sources) {
    const Bdd::t step = Auto::step_condition(label_of(g, src)->ass);
    for (int tgt : targets) {
      fmt::printf("@,(%i,%i)@?", src, tgt);
      Auto::Arc arc = Auto::default_arc();
      arc->ass = step;
      arc->cube = CCorresp::table.cont_cube;
      try {
        // Empty means the transition allows no step from src's definition to tgt's; the pair then
        // gets no arc.
        Auto::make(label_of(g, src)->def, *arc, label_of(g, tgt)->def);
        g = g.add_edge({src, tgt}, arc);
      } catch (const Auto::Empty&) {
      }
    }
  }
  fmt::printf("@]@.");

  fmt::printf("- sommets goods@.");
  // Only good locations take the union of their arcs; initial ones keep their element's assertion.
  ass_of_successors(g, good);
  return g;
}

void boucle_raffinement(Automaton& a) {
  const auto print_automaton = [](fmt::Formatter& f, const Automaton& g) { Auto::print(f, g); };
  std::map<int, std::vector<Bdd::t>> splits;  // conditions each location's ancestors were split along
  for (int n = 1;; ++n) {
    try {
      // Either analysis may throw Succes, which ends the run with success after n cycles.
      Analyse::analyse_avant(a);
      Analyse::analyse_arriere(a);
    } catch (const Analyse::Succes&) {
      succes(a, n);
    }
    a.edge_map.iter([](const std::pair<int, int>&, const Auto::Arc& arc) {
      // Each arc's fpost is the Boolean part of its post, conjoined with the monomial of its
      // polyhedral part over the state constraints.
      arc->fpost = Bdd::dand(arc->post.bdd, Formule::monome_of_poly(state_constraints(), arc->post.poly));
    });
    ass_of_successors(a, a.vertices());

    fmt::printf("*** RAFFINEMENT@.");
    if (settings.verbose > 0) fmt::printf("%a@.", print_automaton, a);
    fmt::printf("********** DIVISION(S) ****************@.");
    auto divisions = Heuristique::choix_divisions(a);
    // A location is never split again along a condition one of its ancestors
    // was split along: when the analyses let its region grow back (time
    // elapse can), the same split would otherwise repeat forever.
    std::erase_if(divisions, [&](const std::pair<int, Bdd::t>& d) {
      for (const Bdd::t& u : splits[d.first])
        if (Dd::is_equal(u, d.second) || Dd::is_equal(u, Bdd::dnot(d.second))) return true;
      return false;
    });
    // No division left after the filtering means failure.
    if (divisions.empty()) echec(a, n);
    for (const auto& [v, c] : divisions) {
      if (settings.show_division) fmt::printf("- Division de %i sur %a@.", v, print_bdd, c);
      const auto [l1, l2] = Division::divise_sommet(a, v, c);
      if (settings.show_division) fmt::printf("donne les sommets %i et %i@.", l1, l2);
      // Copied before the entry is erased. Example: v holding [c1] and split on c2 gives both new
      // locations [c1, c2].
      std::vector<Bdd::t> inherited = splits[v];
      inherited.push_back(c);
      splits.erase(v);
      splits[l1] = inherited;
      splits[l2] = std::move(inherited);
    }
  }
}

// Only Exit is caught here, so every verdict returns normally while any other exception
// propagates.
void verification() {
  try {
    debut_verification();
    const Partition p = partition_initiale();
    Automaton a = creation_automate(p);
    boucle_raffinement(a);
  } catch (const Exit&) {
  }
}

}  // namespace numeric::Verification
