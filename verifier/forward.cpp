/*
 * Runs the symbolic forward method; with diagnosis on, the frontiers are kept and a failure prints
 * a diagnosis from them, computing preconditions through the same symbolic object.
 */
#include "verifier/method.h"
#include "verifier/symbolic.h"

Verdict forward_method(Selvic& model, DataAutoCtr& automaton) {
  SymbolicMethods symbolic(&automaton, symbolic_model(model, automaton), &model.working_invariants());
  symbolic.keep_frontiers = model.settings().diagnosis();
  if (symbolic.keep_frontiers)
    symbolic.forward_failure = [&](const GBdd& legal, const GBdd& failure) {
      print_forward_diagnosis(model, automaton, symbolic.frontiers, legal, failure,
                              [&](const GBdd& f) { return symbolic.precondition(f); });
    };
  return symbolic.forward_method() ? Verdict::True : Verdict::False;
}
