// What the automaton constructor asks of the program it explores.
#pragma once

#include "bdd/gbdd.h"
#include "verifier/bitset.h"

// Every question has a default answer; state variables and conditions are
// numbered from 1, BDD variables from 0.
class AutoCtrParam {
 public:
  virtual ~AutoCtrParam() = default;

  virtual int nb_statevars() { return 0; }
  virtual int nb_assertions() { return 0; }
  virtual int nb_conditions() { return 0; }
  // One next-state function per state variable.
  virtual GBdd* next_state_functions() { return nullptr; }
  // One BDD per assertion.
  virtual GBdd* assertion_bdds() { return nullptr; }
  // The conjunction of all assertions.
  virtual GBdd assertion() { return GBdd::undefined(); }
  // The conjunction of the positive literals of every condition variable.
  virtual GBdd condition_cube() { return GBdd::undefined(); }
  // The state variables that are true in the initial state.
  virtual BitSet* initial_state() { return nullptr; }
  virtual GBdd initial_bdd() { return GBdd::undefined(); }
  // The BDD variable of the last state variable.
  virtual int last_statevar_var() { return 0; }
  // The state variable tested by a BDD variable, 0 for a condition variable.
  virtual int statevar_of_var(int) { return 0; }
  virtual int condition_var(int) { return 0; }
  virtual int statevar_var(int) { return 0; }
  // Whether a conjunction of condition literals can hold.
  virtual bool is_feasible(const GBdd&) { return true; }
  // Whether is_feasible may answer false; otherwise the constructor need
  // not build the conditions of each path it explores.
  virtual bool checks_feasibility() { return true; }
  // Whether a state without any legal input is a fatal error.
  virtual bool fatal_non_causal() { return true; }
  // Whether states without any legal input are merged into one sink state.
  virtual bool sink_mode() { return false; }
  // Whether the first predecessor of every state and the conditions of that
  // transition are kept.
  virtual bool record_predecessors() { return false; }
};
