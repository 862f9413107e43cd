// Diagnoses of a false property: the input conditions of a path from the
// initial state to a violation, printed with the names of the BDD variables,
// simplified by the exactly-one assertions of the program, and split into a
// necessary conjunction of literals and a remaining disjunction.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bdd/gbdd.h"
#include "eclib/pnet.h"
#include "verifier/counter_model.h"

// One assertion "exactly one of x1 ... xn holds" with the BDDs of its operands.
struct ExactlyOneEntry {
  OperatorCode op = ERROR_n;
  int arity = 0;
  std::vector<Exp*> operands;
  std::vector<GBdd> operand_bdds;
  GBdd whole;
};

// The exactly-one assertions, the newest first.
class ExactlyOneList {
 public:
  using Translate = std::function<GBdd(Exp*)>;
  void add(Exp* assertion, const Translate& translate);
  // Every BDD of the entries through f (the linear conditions' variables in
  // place of the comparisons).
  void translate(const std::function<GBdd(const GBdd&)>& f);
  // f with the operands of each assertion taken as exclusive: agrees with f
  // wherever every listed assertion holds.
  GBdd simplify(const GBdd& f) const;
  bool empty() const { return entries_.empty(); }

 private:
  static GBdd split(const GBdd& g, const ExactlyOneEntry& entry, int depth);
  std::vector<ExactlyOneEntry> entries_;
};

// The names of the BDD variables for a diagnosis: Boolean inputs by their
// names, other conditions by C names (each introduced once on the diagnosis
// stream with its expression), state variables by their pre-state names.
struct DiagnosisNames {
  std::vector<std::string> by_var;        // one per BDD variable
  std::vector<std::string> by_condition;  // one per condition of the program; empty when left out
  std::vector<std::string> by_linear;     // one per linear condition
  std::vector<const char*> pointers;      // by_var as C texts, for the printers
};

// The linear conditions of the polyhedra search: comparisons of a linear
// combination with 0, each with its BDD variable.
struct LinearConditions {
  std::vector<Exp*> comparisons;
  std::vector<int> vars;
};

// cond_var(i), statevar_var(i): the BDD variable of condition or state
// variable i (0-based); unused(i): the condition is left out. The linear
// conditions take the C names that follow those of the conditions.
void name_variables(PNetInterface* program, FreshNames& names, int nb_bdd_vars, const std::function<int(int)>& cond_var,
                    const std::function<int(int)>& statevar_var, const std::function<bool(int)>& unused,
                    const LinearConditions& linear, DiagnosisNames& out, std::FILE* stream);

// The literals every point of f shares, then what remains of f.
void print_necessary(std::FILE* stream, const GBdd& f, const DiagnosisNames& names);

// The transitions from state 0 to state s, each with its recorded input
// conditions, then the inputs V that violate the invariant in s.
// predecessor(t, pred) gives the recorded conditions of the transition into t
// and its source state.
using PredecessorOf = std::function<const GBdd*(int state, int& pred)>;
void print_enum_transitions(std::FILE* stream, int state, const GBdd& violating, const PredecessorOf& predecessor,
                            const DiagnosisNames& names);

// The TRANSITION blocks of a forward scenario: each step's pairs under the
// assertions (their satisfiable combinations of linear literals), with the
// state variables quantified out, simplified by the exactly-one assertions,
// as a necessary conjunction and disjunction.
void print_forward_blocks(std::FILE* stream, const std::vector<GBdd>& scenario, const std::vector<GBdd>& assertions,
                          const std::function<GBdd(const GBdd&)>& feasible, const GBdd& statevar_cube,
                          const ExactlyOneList& exactly_one, const DiagnosisNames& names);

// The operations a forward scenario is computed with.
struct ScenarioOps {
  std::function<GBdd(const GBdd&)> pre;               // the pairs whose successor lies in a set of states
  std::function<GBdd(const GBdd&)> exist_conditions;  // the condition variables quantified out
  std::function<GBdd(const GBdd&)> image;             // the successors of a set of pairs
  std::function<GBdd(const GBdd&)> assertion_and;     // conjunction with the assertion
  std::function<GBdd(const GBdd&)> feasible;          // the satisfiable combinations of linear literals
  std::function<void(int)> progress;                  // step k of the walk back; 0 when it is done
};

// The bad scenario back from the earliest frontier (frontiers: the newest
// first) whose legal pairs meet bad: one step per frontier, the first step
// first. False when no frontier meets it.
bool backward_scenario(std::vector<GBdd> frontiers, const GBdd& legal, const GBdd& bad, const ScenarioOps& ops,
                       std::vector<GBdd>& scenario);

// A scenario of at least n steps from the initial states into bad (met in
// any frontier, the first one included), then narrowed forward to the pairs that
// are reachable under the assertion. False when there is none.
bool counter_model_scenario(const std::vector<GBdd>& frontiers, const GBdd& bad, int n, const GBdd& init,
                            const ScenarioOps& ops, std::vector<GBdd>& scenario);
