#include <cstdint>
#include <cstdio>

#include "verifier/linear_search.h"
#include "verifier/method.h"

namespace {

// A BDD of at most 50 nodes in full: a sum of products when it is purely
// Boolean, else a tree whose leaves show their expressions, printed as the
// program's text on standard output, where the tables go.
void print_formula(Selvic& model, const GBdd& f) {
  PNetInterface* program = model.program();
  const LinearVariableTable& variables = model.linear_variables();
  std::int64_t size = f.size();
  if (size > 50) {
    std::printf("(huge formula : %d nodes)\n", int(size));
    return;
  }
  std::printf("(simple formula : %d nodes)\n", int(size));
  if (!f.is_boolean()) {
    GBdd::print_tree(f, stdout, [program, &variables](std::FILE*, GBddDatum datum) {
      Exp* e = reinterpret_cast<Exp*>(datum);
      if (int j = variables.number(e))
        std::printf("V%d", j);
      else
        program->print_exp(e);
    });
  } else {
    GBdd::print_sop_x(f);
    std::printf("\n");
  }
}

}  // namespace

void print_bdd_order(Selvic& model) {
  PNetInterface* program = model.program();
  for (int v = 0; v < model.nb_bdd_args(); v++) {
    std::printf("BDD ARG %d ", v);
    if (int k = model.condition_of_var(v)) {
      std::printf("(cond) = ");
      program->print_exp(program->cond(k - 1));
    } else if (int k = model.statevar_of_var(v)) {
      std::printf("(svar) = ");
      program->print_exp(program->statevar(k - 1));
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

// Every BDD of the model, as the methods see them; without linear conditions
// no condition is unused and there is no linear variable beyond epsilon.
// The conditions that the linear search took over are marked "(UNUSED)":
// those outside the used set have no BDD, the linear ones show theirs.
void print_tables(Selvic& model) {
  PNetInterface* program = model.program();
  for (int i = 0; i < model.nb_statevars(); i++) {
    std::printf("STATEVAR %d (BDD ARG %d) :\n", i, model.statevar_var(i + 1));
    print_formula(model, model.next_state_functions()[i]);
  }
  LinearSearch* search = model.linear_search();
  if (search)
    search->print_linear_variables();
  else
    std::printf("LINEAR VARIABLE 0 : EPS\n");
  for (int i = 0; i < model.nb_program_conditions(); i++) {
    std::printf("CONDITION %d (BDD ARG %d) :\n", i, model.condition_var(i + 1));
    if (search && search->condition_flag(i + 1)) {
      std::printf("(UNUSED)\n");
      if (!model.used_conditions().contains(i + 1)) continue;
    } else {
      std::printf("Expression = ");
      program->print_exp(program->cond(i));
    }
    print_formula(model, model.working_conditions()[i]);
  }
  if (search)
    for (int k = 1; k <= search->nb_linear_conditions(); k++) search->print_linear_condition(k, true);
  for (int i = 0; i < model.nb_assertions(); i++) {
    std::printf("ASSERTION %d \n", i);
    print_formula(model, model.assertion_bdds()[i]);
  }
  std::printf("INVARIANTS :\n");
  for (const GBdd& f : model.working_invariants()) {
    print_formula(model, f);
    std::printf("\n");
  }
  std::fflush(stdout);
}

void print_equalities(Selvic& model) {
  for (CountedList* l = model.equalities(); l; l = l->next()) model.program()->print_exp(l->ptr<Exp>());
  std::fflush(stdout);
}

// The linear variables; every condition of the program that is neither
// outside the used set nor linear, with its BDD; then the linear conditions
// with their rows. Without "-poly" only epsilon is listed and every
// condition is.
void print_linear_tables(Selvic& model) {
  LinearSearch* search = model.linear_search();
  if (search)
    search->print_linear_variables();
  else
    std::printf("LINEAR VARIABLE 0 : EPS\n");
  for (int i = 0; i < model.nb_program_conditions(); i++) {
    if (search && search->condition_flag(i + 1)) continue;
    std::printf("CONDITION %d (BDD ARG %d) :\n", i, model.condition_var(i + 1));
    print_formula(model, model.working_conditions()[i]);
  }
  if (search)
    for (int k = 1; k <= search->nb_linear_conditions(); k++) search->print_linear_condition(k, false);
}
