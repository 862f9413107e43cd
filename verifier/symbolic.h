// Symbolic verification of the invariants on sets of states: forward from the
// initial state, backward from the states that violate an invariant.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "bdd/gbdd.h"
#include "verifier/precond.h"

class DataAutoCtr;
class Selvic;

// The symbolic view of a translated model and its automaton.
SymbolicModel symbolic_model(Selvic& model, DataAutoCtr& automaton);

class SymbolicMethods {
 public:
  // The automaton gives the image, the assertion and the enumeration; the
  // invariants are checked in list order.
  SymbolicMethods(DataAutoCtr* automaton, const SymbolicModel& model, const std::vector<GBdd>* invariants);
  ~SymbolicMethods();
  SymbolicMethods(const SymbolicMethods&) = delete;
  SymbolicMethods& operator=(const SymbolicMethods&) = delete;

  // Called by the forward method for every invariant that fails, with the
  // legal reachable pairs (state, input) and the negation of the invariant.
  std::function<void(const GBdd& legal, const GBdd& failure)> forward_failure;
  // Keep each forward frontier (its new pairs), newest first, in frontiers.
  bool keep_frontiers = false;
  std::vector<GBdd> frontiers;

  // The precondition of a set of states (state variables only), through one
  // computer shared by all calls; in verbose mode with a progress line that
  // starts with prefix (null: "\rcomputing precondition   ").
  GBdd precondition(const GBdd& f, const char* prefix = nullptr);
  GBdd project_conditions(const GBdd& f) const { return ::project_conditions(model_, f); }
  GBdd forall_conditions(const GBdd& f) const { return ::forall_conditions(model_, f); }
  GBdd causal_assertion(const GBdd& assertion, int steps) const { return ::causal_assertion(model_, assertion, steps); }
  GBdd feasible(const GBdd& f) const { return feasible_part(model_, f); }
  // Replaces the automaton's assertion by its causal assertion; 0 when that
  // is undefined (the assertion is then left as it was).
  int make_assertion_causal();

  // The states reachable from the initial state. Prints "size=..." for every
  // frontier and dumps a frontier of more than 1000 nodes to
  // "bdd-<pid>-<step>.bdd", never over an existing file.
  GBdd reachable_states();
  // The pairs (state, input) that lead into a state from which every legal
  // path ends in a state without legal input (see the forward method).
  GBdd extract_sink_states(const GBdd& sinks, const GBdd& sink_pre, const GBdd& reach, const GBdd& legal, int steps);
  int forward_method();
  // With causal, the causal assertion is computed first; without it, an
  // assertion that some state cannot satisfy ends the run.
  int backward_method(bool causal);

  // The disjunction of the cubes of the enumerated states.
  GBdd enumerated_states();
  // Compares the enumerated and the symbolic reachable states, with the state
  // variables of the cube quantified out of both: equal, or with inclusion
  // set, the enumerated ones among the symbolic ones.
  void check_reachable(const GBdd& ignored_statevars, bool inclusion);

 private:
  void dump_frontier(const GBdd& frontier, int step);

  DataAutoCtr* automaton_;
  SymbolicModel model_;
  const std::vector<GBdd>* invariants_;
  std::unique_ptr<PrecondComputer> shared_;
};
