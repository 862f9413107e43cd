// Preconditions over the next-state functions of a program and the causal
// part of its assertion.
#pragma once

#include <functional>

#include "bdd/gbdd.h"

// The precondition of a set of states: the pairs (state, input valuation)
// whose successor lies in the set. Each state variable of the set is replaced
// by its next-state function; results are kept in memo slot 1 of the nodes,
// which garbage collection keeps, so they last as long as the computer's key.
class PrecondComputer {
 public:
  // substitution: indexed by BDD variable, the next-state function at each
  // state variable's variable and undefined elsewhere; limit: the number of
  // BDD variables.
  PrecondComputer(const GBdd* substitution, int limit);

  // Progress lines "<prefix> (<percent> %)" in verbose mode, the percentage
  // counting expanded nodes against total; total 0: no progress line.
  void set_progress(const char* prefix, unsigned long total);

  // f must depend on state variables only.
  GBdd operator()(const GBdd& f);

 private:
  void progress() const;

  const GBdd* substitution_;
  int limit_;
  int key_;
  unsigned long count_ = 0;
  unsigned long total_ = 0;
  const char* prefix_ = "";
};

// What the symbolic computations need of a translated program.
struct SymbolicModel {
  int nb_statevars = 0;
  int nb_vars = 0;                     // state variables + conditions
  const GBdd* substitution = nullptr;  // see PrecondComputer
  GBdd initial;                        // the initial-state cube
  GBdd condition_cube;                 // conjunction of every condition variable
  // Removes from a set of pairs the combinations of linear literals that no
  // input satisfies (null: every combination can hold). What it keeps of a
  // set is empty only when the set holds no satisfiable pair.
  std::function<GBdd(const GBdd&)> feasible;
};

// f without its infeasible combinations of linear literals.
inline GBdd feasible_part(const SymbolicModel& model, const GBdd& f) { return model.feasible ? model.feasible(f) : f; }

// Quantification of every condition variable: from the first condition
// variable on when they all follow the state variables, else over the cube.
GBdd project_conditions(const SymbolicModel& model, const GBdd& f);  // exists
GBdd forall_conditions(const SymbolicModel& model, const GBdd& f);

// The greatest fixpoint of C = A and Pre(exists inputs. C) reached from A, in
// at most steps steps (-1: no bound); undefined when the initial state loses
// every legal input.
GBdd causal_assertion(const SymbolicModel& model, const GBdd& assertion, int steps);
