/*
 * Checks the model with SymbolicMethods' backward method over its automaton and working
 * invariants; a true result gives Verdict::True, false gives Verdict::False.
 */
#include "verifier/method.h"
#include "verifier/symbolic.h"

Verdict backward_method(Selvic& model, DataAutoCtr& automaton) {
  SymbolicMethods symbolic(&automaton, symbolic_model(model, automaton), &model.working_invariants());
  return symbolic.backward_method(model.settings().causal()) ? Verdict::True : Verdict::False;
}
