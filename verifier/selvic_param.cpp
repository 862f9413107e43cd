/*
 * Answers each automaton parameter by forwarding it to the owning Selvic, except two values that
 * are computed here on first use and then kept. Those two are the conjunction of the working
 * assertions and the cube of the condition variables. Both caches start undefined and are filled
 * on the first call, so later changes to the owner's assertions or conditions are not seen through
 * them.
 */
#include "verifier/selvic_param.h"

#include "verifier/selvic.h"

int SelvicDataAutoParam::nb_statevars() { return owner_->nb_statevars(); }

// The working assertions end with the linear assertion (true without "-global").
int SelvicDataAutoParam::nb_assertions() { return owner_->nb_assertions() + 1; }

// The linear conditions are counted after the ordinary ones, so condition_var(k) must accept k up
// to this sum.
int SelvicDataAutoParam::nb_conditions() { return owner_->nb_conditions() + owner_->nb_linear_conditions(); }

GBdd* SelvicDataAutoParam::next_state_functions() { return owner_->working_next_states(); }

GBdd* SelvicDataAutoParam::assertion_bdds() { return owner_->working_assertions(); }

// The result folds every working assertion, the linear one included, into one conjunction.
GBdd SelvicDataAutoParam::assertion() {
  if (assertion_ == GBdd::undefined()) {
    GBdd a = GBdd::bdd_true();
    GBdd* bdds = assertion_bdds();
    int n = nb_assertions();
    for (int i = 0; i < n; i++) a = GBdd::bdd_and(a, bdds[i]);
    assertion_ = a;
  }
  return assertion_;
}

GBdd SelvicDataAutoParam::condition_cube() {
  if (condition_cube_ == GBdd::undefined()) {
    GBdd cube = GBdd::bdd_true();
    // Builds the conjunction of all condition variables from the last one outwards. With two
    // conditions, for example: ite(c2, true, false) is built first, then ite(c1, that, false),
    // which is c1 and c2.
    for (int k = nb_conditions(); k >= 1; k--) cube = GBdd::ite_var(condition_var(k), cube, GBdd::bdd_false());
    condition_cube_ = cube;
  }
  return condition_cube_;
}

BitSet* SelvicDataAutoParam::initial_state() { return owner_->init_flags(); }

GBdd SelvicDataAutoParam::initial_bdd() { return owner_->initial_bdd(); }

int SelvicDataAutoParam::last_statevar_var() { return owner_->statevar_var(owner_->nb_statevars()); }

int SelvicDataAutoParam::statevar_of_var(int v) { return owner_->statevar_of_var(v); }

int SelvicDataAutoParam::condition_var(int k) { return owner_->condition_var(k); }

int SelvicDataAutoParam::statevar_var(int k) { return owner_->statevar_var(k); }

int SelvicDataAutoParam::is_feasible(const GBdd& conditions) { return owner_->is_feasible(conditions); }

// Only the linear-condition search without "-global" rules out combinations.
int SelvicDataAutoParam::checks_feasibility() {
  return owner_->settings()->polyhedra() && !owner_->settings()->global();
}

// Predecessors are kept only for a diagnosis of the enumerative method, which walks back through
// them.
int SelvicDataAutoParam::record_predecessors() {
  return owner_->settings()->method() == 0 && owner_->settings()->diagnosis();
}
