#pragma once
// The fixpoint engine: forward and backward analyses over the automaton of
// locations, with widening at the heads of nested components and a bounded
// number of descending passes. Each analysis prunes the automaton and gives
// its surviving locations and arcs the computed values.
#include <functional>
#include <memory>
#include <utility>

#include "numeric/containers/ilist.h"
#include "numeric/engine/auto.h"

namespace numeric::Analyse {

// Thrown when no final location (forward) or no initial location (backward)
// survives an analysis: the property holds.
struct Succes {};

void analyse_avant(Auto::Automaton& a);
void analyse_arriere(Auto::Automaton& a);

// The value of one location during an analysis.
struct Value {
  Etat acc;
};

// What an arc sends to its target. `count`: 1 when computed at initialisation
// or recomputed without the arc coming to life, 2 when recomputed as it came
// to life, 3 when the arc first received a contribution during the
// iteration, 0 once consumed while its source has not changed. `used`: joined
// into the target since it was last computed.
struct Contribution {
  int count = 0;
  bool used = false;
  Etat contrib;  // inputs forgotten
};

using ValueGraph = Graph<int, std::shared_ptr<Value>, std::shared_ptr<Contribution>>;

// The transfer along one arc: a value and whether part of the arc has come to
// life.
using Transfer = std::function<std::pair<Etat, bool>(const Etat&, const Seq::t&)>;

struct AnalysisParams {
  SetList<int> starts;   // where the analysis starts, fixed at their definitions
  SetList<int> targets;  // the opposite set
  Transfer transfer;
};

// Forward: from the initial locations through postconditions; backward: from
// the final locations through preconditions (on the transposed automaton).
AnalysisParams forward_params();
AnalysisParams backward_params();

// The fixpoint on `g`, whose edges are taken in their own orientation.
ValueGraph calcul(const AnalysisParams& params, const Auto::Automaton& g);
// The start locations at their definitions and their first contributions.
ValueGraph initialise(const AnalysisParams& params, const Auto::Automaton& g);
// One ascending update of v; true when its value changed.
bool traitement_sommet(const AnalysisParams& params, const Auto::Automaton& g, ValueGraph& values, bool widen, int v);
// One ascending pass over `order`; true when some value changed.
bool ensemble_elargissement(const AnalysisParams& params, const Auto::Automaton& g, const Ilist<int>& order,
                            ValueGraph& values, bool widen);
// One descending pass over `order`; true when some value changed.
bool retrecissement(const AnalysisParams& params, const Auto::Automaton& g, const Ilist<int>& order,
                    ValueGraph& values);
bool retrecissement_sommet(const AnalysisParams& params, const Auto::Automaton& g, ValueGraph& values, int v);

// The states met during the continuous evolution of a sequence: on each path,
// the meet of the points around its elapse; bottom for a path without one.
Etat collect_elapsedmicro_in_seq(const Seq::t& seq);
// Joins into each value the states met during the evolutions of its arcs.
void ajoute_elapse(const Auto::Automaton& g, ValueGraph& values);

}  // namespace numeric::Analyse
