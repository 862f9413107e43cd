// The automaton parameters of a verification run, answered from its Selvic.
#pragma once

#include "verifier/auto_param.h"

class Selvic;

// Adapts a Selvic to the AutoCtrParam interface. It holds only a pointer to its owner, which must
// outlive it, plus the two cached BDDs.
class SelvicDataAutoParam : public AutoCtrParam {
 public:
  explicit SelvicDataAutoParam(Selvic* owner) : owner_(owner) {}

  int nb_statevars() override;
  int nb_assertions() override;
  int nb_conditions() override;
  GBdd* next_state_functions() override;
  GBdd* assertion_bdds() override;
  GBdd assertion() override;
  GBdd condition_cube() override;
  BitSet* initial_state() override;
  GBdd initial_bdd() override;
  int last_statevar_var() override;
  int statevar_of_var(int v) override;
  int condition_var(int k) override;
  int statevar_var(int k) override;
  int is_feasible(const GBdd& conditions) override;
  int checks_feasibility() override;
  // Non-causal assertions are never fatal at this level.
  int fatal_non_causal() override { return 0; }
  int record_predecessors() override;

 private:
  Selvic* owner_;
  // Undefined until the first call to assertion().
  GBdd assertion_;
  GBdd condition_cube_;
};
