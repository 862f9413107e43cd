/*
 * Splits one location of the automaton in two along a condition c and rebuilds the arcs around the
 * two halves. Each half gets the part of the old definition where its literal holds, and the old
 * assertion conjoined with that literal. Outgoing arcs and the self-loop are remade from each half
 * with the step form of the literal added to their assertion. Incoming arcs are refined or remade
 * towards each half, and any arc found empty is left out. nb_bool and nb_num count the splits
 * along each kind of condition.
 */
#include "numeric/engine/division.h"

#include <vector>

#include "numeric/format/format.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/formule.h"
#include "numeric/model/calcul.h"
#include "numeric/model/option.h"

namespace numeric::Division {

namespace pl = polyhedra;

int nb_bool = 0;
int nb_num = 0;

namespace {

void show_arc(int s, int t) {
  if (settings.show_division) fmt::printf("@,(%i,%i)", s, t);
}

// The region of d where x holds: the Boolean part of x over the state
// variables, and the polyhedron of the constraints x implies.
Etat region(const Etat& d, const Bdd::t& x) {
  const Bdd::t on_states = Bdd::exist(Calcul::cubes.input_vars, x);
  const Bdd::t boolean = Bdd::exist(CCorresp::table.cont_cube, on_states);
  // The essential literals of x over the states, with Boolean variables abstracted, leave the cube
  // of constraints that x forces. poly_of_monome turns that cube into the polyhedron that is
  // intersected with d's.
  const Bdd::t monome = Bdd::exist(BCorresp::table.var_cube, Bdd::essential(on_states));
  // Where x never holds the region is empty; its Boolean part is false.
  if (Bdd::is_false(monome)) return {Bdd::dand(d.bdd, boolean), pl::Poly::empty(d.poly.dim())};
  return {Bdd::dand(d.bdd, boolean), pl::Poly::intersection(d.poly, Formule::poly_of_monome(0, monome))};
}

const Auto::Location& label(const Auto::Automaton& a, int v) { return a.vertex_map.find(v).label; }

// Completes `arc` from s to t with make and adds it; an empty arc is left out.
void add_made(Auto::Automaton& a, int s, const Auto::Arc& arc, int t) {
  show_arc(s, t);
  try {
    Auto::make(label(a, s)->def, *arc, label(a, t)->def);
    a = a.add_edge({s, t}, arc);
  } catch (const Auto::Empty&) {
  }
}

Auto::Arc arc_with(const Bdd::t& cube, const Bdd::t& ass) {
  Auto::Arc arc = Auto::default_arc();
  arc->cube = cube;
  arc->ass = ass;
  return arc;
}

}  // namespace

std::pair<int, int> divise_sommet(Auto::Automaton& a, int v, const Bdd::t& c) {
  // c counts as numeric when its top variable is a constraint index; a constant c counts as
  // Boolean.
  const bool numeric = !Dd::is_cst(c) && Dd::topvar(c) < CCorresp::table.nb_cont;
  ++(numeric ? nb_num : nb_bool);
  const Bdd::t n = Bdd::dnot(c);
  const Auto::Location old = label(a, v);
  const Etat d = old->def;
  const Bdd::t ass = old->ass;

  auto new_location = [&](const Bdd::t& x) {
    const int l = Auto::next_location();
    Auto::Location loc = Auto::default_location();
    loc->def = region(d, x);
    loc->ass = Bdd::dand(ass, x);
    loc->cube = old->cube;
    a.vertex_map = a.vertex_map.add(l, {{}, {}, loc});
    return l;
  };
  const int l1 = new_location(c);
  const int l2 = new_location(n);
  const Bdd::t step_c = Auto::at_step(c), step_n = Auto::at_step(n);

  const auto& record = a.vertex_map.find(v);
  SetList<int> succ = record.succ, pred = record.pred;
  Auto::Arc loop;
  // The self-loop is set apart so that it is not remade as an ordinary outgoing and incoming arc.
  // It becomes four arcs between the halves further down.
  if (succ.mem(v)) {
    loop = a.edge_map.find({v, v});
    succ = succ.remove(v);
    pred = pred.remove(v);
  }

  if (settings.show_division) fmt::printf("@[");
  for (int t : succ) {
    const Auto::Arc old_arc = a.edge_map.find({v, t});
    a = a.remove_edge({v, t});
    add_made(a, l1, arc_with(old_arc->cube, Bdd::dand(old_arc->ass, step_c)), t);
    add_made(a, l2, arc_with(old_arc->cube, Bdd::dand(old_arc->ass, step_n)), t);
  }
  for (int u : pred) {
    const Auto::Arc old_arc = a.edge_map.find({u, v});
    a = a.remove_edge({u, v});
    // The first half gets a copy of the sequence, the second the old one.
    const std::vector<std::pair<int, Auto::Arc>> halves = {{l1, Auto::copy_arc(old_arc)}, {l2, old_arc}};
    for (const auto& [l, arc] : halves) {
      show_arc(u, l);
      try {
        const Etat& source = label(a, u)->def;
        const Etat& target = label(a, l)->def;
        // Along a numeric condition the incoming sequence is refined forward towards the half;
        // along a Boolean one it is only remade.
        if (numeric)
          Auto::raffine_seq(Auto::Direction::forward, source, *arc, target);
        else
          Auto::make(source, *arc, target);
        a = a.add_edge({u, l}, arc);
      } catch (const Auto::Empty&) {
      }
    }
  }
  if (loop) {
    a = a.remove_edge({v, v});
    const Bdd::t x1 = Bdd::dand(loop->ass, step_c), x2 = Bdd::dand(loop->ass, step_n);
    add_made(a, l1, arc_with(loop->cube, x1), l1);
    add_made(a, l1, arc_with(loop->cube, x1), l2);
    add_made(a, l2, arc_with(loop->cube, x2), l1);
    add_made(a, l2, arc_with(loop->cube, x2), l2);
  }
  if (settings.show_division) fmt::printf("@]@ ");

  // v is removed only after all its arcs are rebuilt. The halves take v's place in the initial
  // set, or otherwise in the final set.
  a = a.remove_vertex(v);
  if (Auto::initial.mem(v))
    Auto::initial = Auto::initial.remove(v).add(l1).add(l2);
  else if (Auto::final_.mem(v))
    Auto::final_ = Auto::final_.remove(v).add(l1).add(l2);
  return {l1, l2};
}

}  // namespace numeric::Division
