// The diagnoses of the methods over the translated model.
#include <cstdio>

#include "eclib/messages.h"
#include "verifier/linear_search.h"
#include "verifier/method.h"

namespace {

// With "-poly" the conditions outside the used set and the comparisons that
// became linear conditions are left out; the linear conditions are named
// after the others.
void name_model_variables(Selvic& model) {
  LinearSearch* search = model.linear_search();
  LinearConditions linear;
  for (int k = 1; k <= model.nb_linear_conditions(); k++) {
    linear.comparisons.push_back(search->linear_condition(k));
    linear.vars.push_back(search->linear_var(k));
  }
  name_variables(
      model.program(), model.fresh_names(), model.nb_bdd_args() + model.nb_linear_conditions(),
      [&](int i) { return model.condition_var(i + 1); }, [&](int k) { return model.statevar_var(k + 1); },
      [&](int i) { return search && search->condition_flag(i + 1); }, linear, model.diagnosis_names(), stdout);
}

}  // namespace

void print_enum_diagnosis(Selvic& model, DataAutoCtr& automaton, int state, const GBdd& violating) {
  std::printf("\nDIAGNOSIS:\n");
  name_model_variables(model);
  print_enum_transitions(
      stdout, state, violating, [&](int t, int& pred) { return automaton.predecessor(t, pred); },
      model.diagnosis_names());
}

namespace {

// The condition variables quantified out, as the automaton's projection does.
GBdd exist_conditions(Selvic& model, const GBdd& f) {
  GBdd cube = model.condition_cube();
  if (!cube.is_leaf() && cube.top_var() >= model.nb_statevars()) return GBdd::exist_x2max(model.nb_statevars(), f);
  return GBdd::exist(cube, f);
}

}  // namespace

int print_forward_diagnosis(Selvic& model, DataAutoCtr& automaton, const BddList& frontiers, const GBdd& legal,
                            const GBdd& bad, const std::function<GBdd(const GBdd&)>& pre) {
  const int n = model.settings().counter_model_length();
  GBdd assertion = automaton.assertion();
  ScenarioOps ops;
  ops.pre = pre;
  ops.exist_conditions = [&](const GBdd& f) { return exist_conditions(model, f); };
  ops.image = [&](const GBdd& f) { return automaton.image(f); };
  ops.feasible = [&](const GBdd& f) { return model.linear_restrict(f); };
  ops.assertion_and = [&](const GBdd& f) { return ops.feasible(GBdd::bdd_and(f, assertion)); };
  ops.progress = [](int k) {
    if (k > 0)
      verbose_printf("\r=> COMPUTING BAD SCENARIOS STEP %d   ", k);
    else
      verbose_printf("DONE\n");
  };
  std::vector<GBdd> scenario;
  if (n <= 0) {
    if (!backward_scenario(frontiers, legal, bad, ops, scenario))
      internal_error("Selvic::print_forward_diagnosis: can't find diagnosis\n");
  } else if (!counter_model_scenario(frontiers, bad, n, model.initial_bdd(), ops, scenario)) {
    // The verdict stands: only the counter-model is missing.
    warning_message("There is no counter example of length %i or longer.\n", n);
    return 0;
  }

  GBdd statevar_cube = GBdd::bdd_true();
  for (int k = model.nb_statevars(); k >= 1; k--)
    statevar_cube = GBdd::ite_var(model.statevar_var(k), statevar_cube, GBdd::bdd_false());
  name_model_variables(model);
  GBdd::set_sop_strings("true", "false", "not ", " and ", " or\n", "", "", "");

  if (const char* file = model.settings().counter_model_file()) {
    std::printf("Property false - dumping counter model machine to %s\n", file);
    std::printf("Run Pavlune to generate counter models of length %zu.\n", scenario.size());
    std::fflush(stdout);
    const DiagnosisNames& names = model.diagnosis_names();
    // A scenario that named the state variables the model does not follow
    // would ask for values the program does not give them; the steps, the
    // property and the assertions do not depend on them.
    GBdd others = GBdd::bdd_true();
    for (int k = model.nb_statevars(); k >= 1; k--)
      if (!model.follows_statevar(k)) others = GBdd::bdd_and(others, GBdd::ithvar(model.statevar_var(k)));
    for (GBdd& step : scenario) step = GBdd::exist(others, step);
    CounterModelWriter writer(model.program(), &model.fresh_names(), names.by_var, names.by_condition);
    for (int k = 1; k <= model.nb_linear_conditions(); k++)
      writer.add_linear_condition(names.by_linear[k - 1], model.linear_search()->linear_condition(k));
    writer.write_file(file, scenario);
    return 1;
  }
  std::vector<GBdd> assertions;
  for (int i = 0; i < automaton.nb_assertions(); i++) assertions.push_back(automaton.assertion(i));
  print_forward_blocks(stdout, scenario, assertions, ops.feasible, statevar_cube, model.exactly_one(),
                       model.diagnosis_names());
  return 1;
}
