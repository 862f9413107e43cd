// The fixpoint engine. Values live in a value graph that grows from the start
// locations as arcs begin to contribute; contributions are cached on its
// edges and recomputed only when their source changes.
#include "numeric/engine/analyse.h"

#include <climits>
#include <vector>

#include "numeric/containers/scfc.h"
#include "numeric/engine/postpre.h"
#include "numeric/format/format.h"
#include "numeric/model/calcul.h"
#include "numeric/model/semantique.h"
#include "numeric/model/option.h"

namespace numeric::Analyse {

namespace {

// The virtual root of the nested decompositions: never a location.
constexpr int kRoot = INT_MAX;

// The first printer shows the nested evaluation order in the verbose trace; the second shows a set
// of locations, such as the widening set.
const auto print_order = ilist_printer(fmt::print_int);
const auto print_ints = set_printer(fmt::print_int);

// Copies the set's elements in its own iteration order, so scfc_multi receives the start locations
// as a vector.
std::vector<int> as_vector(const SetList<int>& s) { return {s.begin(), s.end()}; }

const Auto::LocationLabel& location(const Auto::Automaton& g, int v) { return *g.vertex_map.find(v).label; }
const Auto::ArcLabel& arc(const Auto::Automaton& g, int s, int t) { return *g.edge_map.find({s, t}); }
// Returns a reference into the shared Value record, so writing through it changes that location's
// value in every graph copy that shares the pointer.
Value& value(const ValueGraph& values, int v) { return *values.vertex_map.find(v).label; }
Contribution& contribution(const ValueGraph& values, int s, int t) { return *values.edge_map.find({s, t}); }
bool has_vertex(const ValueGraph& values, int v) { return values.vertex_map.lookup(v) != nullptr; }
const SetList<int>& predecessors(const ValueGraph& values, int v) { return values.vertex_map.find(v).pred; }
const SetList<int>& successors(const ValueGraph& values, int v) { return values.vertex_map.find(v).succ; }

// v with a new value record; its edges stay.
void set_vertex(ValueGraph& values, int v, const Etat& acc) {
  // The record is copied with its predecessor and successor sets, so replacing the label keeps the
  // vertex's edges. An absent vertex starts from an empty record.
  const ValueGraph::Vertex* r = values.vertex_map.lookup(v);
  ValueGraph::Vertex record = r ? *r : ValueGraph::Vertex{};
  record.label = std::make_shared<Value>(Value{acc});
  values.vertex_map = values.vertex_map.add(v, record);
}

// The transfer returns a state and whether part of the arc came to life. Inputs are forgotten
// before the state is stored as a contribution, and the flag goes to `alive` only when a pointer
// is given.
Etat send(const AnalysisParams& params, const Etat& from, const Seq::t& seq, bool* alive = nullptr) {
  const auto [c, flag] = params.transfer(from, seq);
  if (alive) *alive = flag;
  return Etat::forget_inputs(c);
}

void print_contributions(const ValueGraph& values) {
  values.vertex_map.iter([&](const int& v, const ValueGraph::Vertex& r) {
    for (int t : r.succ)
      fmt::printf("    rseq%a=%a@.", Auto::print_arc_name, std::pair<int, int>{v, t}, Etat::print,
                  contribution(values, v, t).contrib);
  });
}

void print_postpre(const ValueGraph& values, int v) {
  if (settings.verbose < Settings::verbose_full || !settings.show_postpre) return;
  fmt::printf("    postpre:@.");
  for (int t : successors(values, v))
    fmt::printf("      %a=%a@.", Auto::print_arc_name, std::pair<int, int>{v, t}, Etat::print,
                contribution(values, v, t).contrib);
}

// The first atoms of the nested components.
SetList<int> heads(const Ilist<int>& order) {
  std::vector<int> found;
  // iter flags with `first` the first atom of each nested component. Those heads are the widening
  // points of the dynamic strategy.
  order.iter([&](bool first, const int& v) {
    if (first) found.push_back(v);
  });
  SetList<int> s;
  for (int v : found) s = s.add(v);
  return s;
}

}  // namespace

AnalysisParams forward_params() {
  // Forward analysis starts at the initial locations, aims at the final ones, and uses
  // postconditions.
  return {Auto::initial, Auto::final_, [](const Etat& e, const Seq::t& s) { return Postpre::post_transfer(e, s); }};
}

AnalysisParams backward_params() {
  // Backward analysis starts at the final locations and uses preconditions. pre_transfer takes the
  // sequence first, hence the swapped arguments.
  return {Auto::final_, Auto::initial, [](const Etat& e, const Seq::t& s) { return Postpre::pre_transfer(s, e); }};
}

ValueGraph initialise(const AnalysisParams& params, const Auto::Automaton& g) {
  ValueGraph values;
  // Each start is fixed at its definition. set_vertex keeps edges, so a start already created at
  // bottom as a successor of an earlier start still gets its definition. Every arc leaving a start
  // gets a count-1 edge, even when its contribution is bottom.
  for (int s : params.starts) {
    const Etat& def = location(g, s).def;
    set_vertex(values, s, def);
    for (int t : g.vertex_map.find(s).succ) {
      if (!has_vertex(values, t)) set_vertex(values, t, Calcul::etat_bottom());
      const Etat c = send(params, def, arc(g, s, t).seq);
      values = values.add_edge({s, t}, std::make_shared<Contribution>(Contribution{1, false, c}));
    }
  }
  return values;
}

bool traitement_sommet(const AnalysisParams& params, const Auto::Automaton& g, ValueGraph& values, bool widen, int v) {
  const bool full = settings.verbose >= Settings::verbose_full;
  if (full) fmt::printf("  traitement %s %i:@.", widen ? "elargi" : "normal", v);
  Value& val = value(values, v);
  Etat nacc = val.acc;
  bool partial = false;
  // Only contributions with a nonzero count are joined; marking them used lets their source later
  // reset them to 0. The partial flag only picks the word shown in the full trace: with
  // widening_first 1 it needs a newly added arc (count 3), with 2 also an arc that came to life
  // (count 2).
  for (int u : predecessors(values, v)) {
    Contribution& e = contribution(values, u, v);
    if (e.count > 0) {
      nacc = Etat::join(nacc, e.contrib);
      e.used = true;
      if (widen && !partial) {
        switch (settings.widening_first) {
          case 1:
            partial = e.count == 3;
            break;
          case 2:
            partial = e.count >= 2;
            break;
          default:
            break;
        }
      }
    }
    if (full) fmt::printf("    contrib de %i = %a@.", u, Etat::print, e.contrib);
  }
  if (full) fmt::printf("    nacc=%a@.", Etat::print, nacc);
  // No growth means v is stable. Each outgoing contribution its target has already joined is set
  // to count 0, so it is not joined again until v changes.
  if (Etat::is_leq(nacc, val.acc)) {
    for (int t : successors(values, v)) {
      Contribution& e = contribution(values, v, t);
      if (e.used) e.count = 0;
    }
    return false;
  }
  const Auto::LocationLabel& loc = location(g, v);
  // A value still at bottom takes the join directly; widening only starts from a non-bottom value.
  if (Etat::is_bottom(val.acc)) {
    val.acc = nacc;
  } else if (widen) {
    partial = partial && nacc.poly.nbconstraints() < settings.widening_limit;
    const Etat x =
        settings.widening_param ? Etat::limited_widening(val.acc, nacc, loc.mcont) : Etat::widening(val.acc, nacc);
    // The widened value is met with the location's definition so it never leaves it.
    val.acc = Etat::meet(x, loc.def);
    if (full) fmt::printf("    elargissement %s = %a@.", partial ? "partiel" : "normal", Etat::print, val.acc);
  } else {
    val.acc = nacc;
  }
  // The value record stays the same while edges are added below.
  const Etat acc = val.acc;
  // Arcs are taken from the automaton, not the value graph. An existing edge is recomputed (count
  // 2 if it came to life, else 1). A missing edge is added with count 3 only when its contribution
  // is not bottom; this is how the value graph grows and reaches new locations.
  for (int t : g.vertex_map.find(v).succ) {
    bool alive = false;
    const Etat c = send(params, acc, arc(g, v, t).seq, &alive);
    if (values.edge_map.lookup({v, t})) {
      Contribution& e = contribution(values, v, t);
      e.count = alive ? 2 : 1;
      e.used = false;
      e.contrib = c;
    } else if (!Etat::is_bottom(c)) {
      if (!has_vertex(values, t)) set_vertex(values, t, Calcul::etat_bottom());
      values = values.add_edge({v, t}, std::make_shared<Contribution>(Contribution{3, false, c}));
      if (full) fmt::printf("    ajout de %a", Auto::print_arc_name, std::pair<int, int>{v, t});
    }
  }
  print_postpre(values, v);
  return true;
}

bool ensemble_elargissement(const AnalysisParams& params, const Auto::Automaton& g, const Ilist<int>& order,
                            ValueGraph& values, bool widen) {
  SetList<int> w;
  if (settings.widening_dynamic) {
    // Dynamic widening recomputes the component heads on the value graph as it currently stands,
    // since the graph grows between passes.
    w = heads(scfc_multi(kRoot, values, as_vector(params.starts)));
    if (settings.verbose >= Settings::verbose_full) fmt::printf("  widening set: %a@.", print_ints, w);
  }
  bool changed = false;
  order.iter([&](bool first, const int& v) {
    // Starts stay at their definitions, and locations not yet reached have no value to update.
    if (params.starts.mem(v) || !has_vertex(values, v)) return;
    const bool widen_here = widen && (settings.widening_dynamic ? w.mem(v) : first);
    // The update is called before `||`, so every location is processed even after an earlier one
    // changed.
    changed = traitement_sommet(params, g, values, widen_here, v) || changed;
  });
  return changed;
}

bool retrecissement_sommet(const AnalysisParams& params, const Auto::Automaton& g, ValueGraph& values, int v) {
  const bool full = settings.verbose >= Settings::verbose_full;
  if (full) fmt::printf("  retrecissement %i:@.", v);
  // Descending starts from bottom and joins every incoming contribution whatever its count. The
  // new value replaces the old one unless the old one is already below it.
  Etat nacc = Calcul::etat_bottom();
  for (int u : predecessors(values, v)) {
    const Contribution& e = contribution(values, u, v);
    if (full) fmt::printf("    contrib de %i = %a@.", u, Etat::print, e.contrib);
    nacc = Etat::join(nacc, e.contrib);
  }
  if (full) fmt::printf("    nacc=%a@.", Etat::print, nacc);
  Value& val = value(values, v);
  if (Etat::is_leq(val.acc, nacc)) return false;
  val.acc = nacc;
  // Outgoing contributions are recomputed in place; descending adds no edges and leaves counts as
  // they are.
  for (int t : successors(values, v)) contribution(values, v, t).contrib = send(params, nacc, arc(g, v, t).seq);
  print_postpre(values, v);
  return true;
}

bool retrecissement(const AnalysisParams& params, const Auto::Automaton& g, const Ilist<int>& order,
                    ValueGraph& values) {
  bool changed = false;
  // order2 is built from the value graph, so every location it lists has a value.
  order.iter([&](bool, const int& v) {
    if (params.starts.mem(v)) return;
    changed = retrecissement_sommet(params, g, values, v) || changed;
  });
  return changed;
}

ValueGraph calcul(const AnalysisParams& params, const Auto::Automaton& g) {
  fmt::printf("*** calcul ***@.");
  if (settings.verbose > 0) fmt::printf("%a@.", Auto::print, g);
  const std::vector<int> starts = as_vector(params.starts);
  const Ilist<int> order = scfc_multi(kRoot, g, starts);
  if (settings.verbose >= Settings::verbose_full) fmt::printf("evaluation order: %a@.", print_order, order);
  ValueGraph values = initialise(params, g);

  // Below 1 no pass would widen and nothing would bound the iteration.
  const int freq = settings.widening_freq < 1 ? 1 : settings.widening_freq;
  bool changed = true;
  // A pass widens when k is 0, and k starts at freq-1. With freq 3, passes 3, 6, 9 and so on widen
  // and the others only join. Iteration stops after a pass that changes nothing.
  int k = freq - 1;
  int i = 0;
  while (changed) {
    ++i;
    if (settings.verbose >= Settings::verbose_detail) fmt::printf("*** compteur=%i step=%i@.", k, i);
    changed = ensemble_elargissement(params, g, order, values, k == 0);
    k = k == 0 ? freq - 1 : k - 1;
    if (settings.verbose >= Settings::verbose_detail) {
      fmt::printf("  Resume de l'etape@.");
      values.vertex_map.iter([](const int& v, const ValueGraph::Vertex& r) {
        fmt::printf("    acc(%i)=%a@.", v, Etat::print, r.label->acc);
      });
      if (settings.show_postpre) print_contributions(values);
    }
  }
  fmt::printf("*** fin calcul en %i iterations ***@.", i);

  if (settings.widening_descend > 0) {
    fmt::printf("*** retrecissement ***@.");
    const Ilist<int> order2 = scfc_multi(kRoot, values, starts);
    changed = true;
    int m = 0;
    // At most widening_descend descending passes run; the loop stops earlier once a pass leaves
    // every value unchanged.
    while (m < settings.widening_descend && changed) {
      ++m;
      changed = retrecissement(params, g, order2, values);
      if (settings.show_postpre) print_contributions(values);
    }
    fmt::printf(
        "*** fin r\xe9tr\xe9"
        "cissement en %i iterations %s stabilisation ***@.",
        m, changed ? "sans" : "avec");
  }
  return values;
}

Etat collect_elapsedmicro_in_seq(const Seq::t& seq) {
  // The paths still to walk: a list and the index of its next item. Each path
  // ends at its first elapse between two points, at its first test (whose
  // branches become paths), or at its end.
  std::vector<std::pair<const Seq::t*, std::size_t>> paths{{&seq, 0}};
  Etat result = Calcul::etat_bottom();
  while (!paths.empty()) {
    auto [items, i] = paths.back();
    paths.pop_back();
    for (; i < items->size(); ++i) {
      const Seq::Item& item = (*items)[i];
      if (const Seq::Test* t = Seq::as_test(item)) {
        paths.push_back({&t->else_, 0});
        // then_ is pushed last so it is walked first. The break abandons the rest of the current
        // list, whose items after the test are not walked.
        paths.push_back({&t->then_, 0});
        break;
      }
      const Seq::Point* p = Seq::as_point(item);
      // Only the pattern point, elapse action, point counts. A point too close to the end, or
      // followed by anything else, is skipped and the walk goes on.
      if (!p || i + 2 >= items->size()) continue;
      const Seq::Action* a = Seq::as_action((*items)[i + 1]);
      const Seq::Point* q = Seq::as_point((*items)[i + 2]);
      if (!a || a->kind != Seq::Action::Elapse || !q) continue;
      Etat e = Etat::meet(p->acc, q->acc);
      // Bottom is joined unchanged; only a non-bottom meet needs its inputs forgotten.
      if (!Etat::is_bottom(e)) e = Etat::forget_inputs(e);
      result = Etat::join(result, e);
      break;
    }
  }
  return result;
}

void ajoute_elapse(const Auto::Automaton& g, ValueGraph& values) {
  // Each label is shared, so assigning acc through the const record updates the value. Locations
  // without outgoing arcs in the value graph are left alone.
  values.vertex_map.iter([&](const int& v, const ValueGraph::Vertex& r) {
    if (r.succ.empty()) return;
    Etat a = r.label->acc;
    for (int t : r.succ) a = Etat::join(a, collect_elapsedmicro_in_seq(arc(g, v, t).seq));
    r.label->acc = a;
  });
}

namespace {

// Gives the surviving locations and arcs the values of the analysis and
// removes the others; `ends` is the set whose emptiness proves the property.
void elague(Auto::Automaton& a, ValueGraph& values, SetList<int>& ends, Auto::Direction d) {
  const bool forward = d == Auto::Direction::forward;
  // Elapse states are added before pruning, so definitions include the states met during
  // continuous evolution.
  if (Semantique::cells.transition.continuous) ajoute_elapse(a, values);
  for (int v : a.vertices()) {
    if (has_vertex(values, v)) {
      Auto::LocationLabel& l = *a.vertex_map.find(v).label;
      const Etat& acc = value(values, v).acc;
      // A definition is replaced by the computed value only when it is not already below it.
      if (!Etat::is_leq(l.def, acc)) l.def = acc;
    } else {
      a = a.remove_vertex(v);
      ends = ends.remove(v);
    }
  }
  // Removed locations also leave `ends`, which is Auto::final_ or Auto::initial itself. When none
  // survive, Succes reports that the property holds.
  if (ends.empty()) throw Succes{};
  std::vector<std::pair<int, int>> arcs;
  // The arcs are listed first because `a` is reassigned while they are removed.
  a.edge_map.iter([&arcs](const std::pair<int, int>& e, const Auto::Arc&) { arcs.push_back(e); });
  for (const auto& [s, t] : arcs) {
    if (!values.edge_map.lookup({s, t})) {
      a = a.remove_edge({s, t});
      continue;
    }
    Auto::ArcLabel& l = *a.edge_map.find({s, t});
    (forward ? l.post : l.pre) = contribution(values, s, t).contrib;
    if (settings.show_refinement) {
      if (forward)
        fmt::printf("Arc (%i,%i)@ ", s, t);
      else
        fmt::printf("Arc (%i,%i)@.", s, t);
    }
    try {
      // Refinement that finds the arc empty throws Auto::Empty, and the arc is then removed.
      Auto::raffine_seq(d, location(a, s).def, l, location(a, t).def);
    } catch (const Auto::Empty&) {
      a = a.remove_edge({s, t});
    }
  }
}

}  // namespace

void analyse_avant(Auto::Automaton& a) {
  // Limited widening reads each location's mcont, so it is prepared before the fixpoint.
  if (settings.widening_param) Auto::prepare_widening(a);
  ValueGraph values = calcul(forward_params(), a);
  elague(a, values, Auto::final_, Auto::Direction::forward);
}

void analyse_arriere(Auto::Automaton& a) {
  if (settings.widening_param) Auto::prepare_widening(a);
  // The fixpoint runs on the transposed automaton and its value graph is transposed back, so edge
  // (s,t) matches the orientation of `a` when pruning.
  ValueGraph values = calcul(backward_params(), a.transpose()).transpose();
  elague(a, values, Auto::initial, Auto::Direction::backward);
}

}  // namespace numeric::Analyse
