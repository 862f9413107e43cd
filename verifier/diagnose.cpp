// The diagnoses of the methods over the translated model.
#include <cstdio>

#include "verifier/method.h"

namespace {

void name_model_variables(Selvic& model) {
  // Without linear conditions no condition is left out.
  name_variables(
      model.program(), model.fresh_names(), model.nb_bdd_args(), [&](int i) { return model.condition_var(i + 1); },
      [&](int k) { return model.statevar_var(k + 1); }, [](int) { return false; }, model.diagnosis_names(), stdout);
}

}  // namespace

void print_enum_diagnosis(Selvic& model, DataAutoCtr& automaton, int state, const GBdd& violating) {
  std::printf("\nDIAGNOSIS:\n");
  name_model_variables(model);
  print_enum_transitions(
      stdout, state, violating, [&](int t, int& pred) { return automaton.predecessor(t, pred); },
      model.diagnosis_names());
}
