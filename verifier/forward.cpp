#include "verifier/method.h"
#include "verifier/symbolic.h"

Verdict forward_method(Selvic& model, DataAutoCtr& automaton) {
  SymbolicMethods symbolic(&automaton, symbolic_model(model, automaton), &model.working_invariants());
  symbolic.keep_frontiers = model.settings().diagnosis();
  return symbolic.forward_method() ? Verdict::True : Verdict::False;
}
