/*
 * Computes preconditions by putting each state variable's next-state function in its place within
 * a BDD, memoizing results in node cache slot 1 under the computer's own key. It also removes
 * condition variables from a set, and shrinks an assertion to its causal part. The causal part
 * comes from alternating a precondition step with the feasibility filter until nothing changes.
 */
#include "verifier/precond.h"

#include "eclib/messages.h"
#include "eclib/net.h"

PrecondComputer::PrecondComputer(const GBdd* substitution, int limit)
    : substitution_(substitution), limit_(limit), key_(new_mark()) {}

void PrecondComputer::set_progress(const char* prefix, unsigned long total) {
  count_ = 0;
  total_ = total;
  prefix_ = prefix ? prefix : "";
}

void PrecondComputer::progress() const {
  // For example, 3 expanded nodes out of a total of 12 print 25 %.
  if (total_ != 0) verbose_printf("%s (%lu %%)        ", prefix_, count_ * 100 / total_);
}

GBdd PrecondComputer::operator()(const GBdd& f) {
  if (f.is_leaf()) return f;
  GBdd cached = GBdd::get_cache(f, 1, key_);
  if (cached != GBdd::undefined()) {
    progress();
    return cached;
  }
  const int v = f.top_var();
  // Only a state variable with a substitution may head f, so a condition variable or an index at
  // or past limit_ stops the run here.
  if (v >= limit_ || substitution_[v] == GBdd::undefined())
    internal_error("PrecondComputer::operator() : bad argument");
  const GBdd& g = substitution_[v];
  GBdd r;
  // A constant next-state function keeps a single branch, with no ite call and no node counted.
  if (g == GBdd::bdd_true()) {
    r = (*this)(f.then_part());
  } else if (g == GBdd::bdd_false()) {
    r = (*this)(f.else_part());
  } else {
    if (total_ != 0) {
      count_++;
      progress();
    }
    GBdd e = (*this)(f.else_part());
    GBdd t = (*this)(f.then_part());
    // Since f is v ? then : else, this is f with v replaced by its next-state function g.
    r = GBdd::ite(g, t, e);
  }
  GBdd::put_cache(f, 1, key_, r);
  // Substitution commutes with negation, so the complement's result is stored as well and a later
  // call on !f hits the cache.
  GBdd::put_cache(!f, 1, key_, !r);
  return r;
}

namespace {

// The condition variables all follow the state variables.
bool conditions_last(const SymbolicModel& model) { return model.condition_cube.top_var() >= model.nb_statevars; }

}  // namespace

GBdd project_conditions(const SymbolicModel& model, const GBdd& f) {
  // exist_x2max quantifies every variable from nb_statevars up, which are exactly the conditions
  // when they come last.
  if (conditions_last(model)) return GBdd::exist_x2max(model.nb_statevars, f);
  return GBdd::exist(model.condition_cube, f);
}

GBdd forall_conditions(const SymbolicModel& model, const GBdd& f) {
  if (conditions_last(model)) return GBdd::forall_x2max(model.nb_statevars, f);
  return GBdd::forall(model.condition_cube, f);
}

GBdd causal_assertion(const SymbolicModel& model, const GBdd& assertion, int steps) {
  GBdd c = feasible_part(model, assertion);
  PrecondComputer pre(model.substitution, model.nb_vars);
  GBdd previous;
  for (int i = 0;;) {
    // With steps at -1, i never matches, so only a fixpoint ends the loop.
    if (i == steps || c == previous) {
      if (i != 0) verbose_printf(" done\n");
      return c;
    }
    verbose_printf("\rbuilding causal assert step %d ...", i);
    i++;
    previous = c;
    // The states that still have a legal input.
    GBdd e = project_conditions(model, c);
    // Some initial valuation lies outside e, so the initial state has no legal input left.
    if (GBdd::bdd_and(model.initial, e) != model.initial) return GBdd::undefined();
    c = feasible_part(model, GBdd::bdd_and(c, pre(e)));
  }
}
