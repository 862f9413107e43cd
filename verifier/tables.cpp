#include <cstdint>
#include <cstdio>

#include "verifier/method.h"

namespace {

// A BDD of at most 50 nodes in full: a sum of products when it is purely
// Boolean, else a tree whose leaves show their expressions, printed as the
// program's text on standard output, where the tables go.
void print_formula(PNetInterface* program, const GBdd& f) {
  std::int64_t size = f.size();
  if (size > 50) {
    std::printf("(huge formula : %d nodes)\n", int(size));
    return;
  }
  std::printf("(simple formula : %d nodes)\n", int(size));
  if (!f.is_boolean()) {
    GBdd::print_tree(f, stdout,
                     [program](std::FILE*, GBddDatum datum) { program->print_exp(reinterpret_cast<Exp*>(datum)); });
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
void print_tables(Selvic& model) {
  PNetInterface* program = model.program();
  for (int i = 0; i < model.nb_statevars(); i++) {
    std::printf("STATEVAR %d (BDD ARG %d) :\n", i, model.statevar_var(i + 1));
    print_formula(program, model.next_state_functions()[i]);
  }
  std::printf("LINEAR VARIABLE 0 : EPS\n");
  for (int i = 0; i < model.nb_program_conditions(); i++) {
    std::printf("CONDITION %d (BDD ARG %d) :\n", i, model.condition_var(i + 1));
    std::printf("Expression = ");
    program->print_exp(program->cond(i));
    print_formula(program, model.working_conditions()[i]);
  }
  for (int i = 0; i < model.nb_assertions(); i++) {
    std::printf("ASSERTION %d \n", i);
    print_formula(program, model.assertion_bdds()[i]);
  }
  std::printf("INVARIANTS :\n");
  for (const GBdd& f : model.working_invariants()) {
    print_formula(program, f);
    std::printf("\n");
  }
  std::fflush(stdout);
}

void print_equalities(Selvic& model) {
  for (CountedList* l = model.equalities(); l; l = l->next()) model.program()->print_exp(l->ptr<Exp>());
  std::fflush(stdout);
}

// Without linear conditions there are no linear variables beyond epsilon and
// every condition of the program is listed with its BDD.
void print_linear_tables(Selvic& model) {
  std::printf("LINEAR VARIABLE 0 : EPS\n");
  for (int i = 0; i < model.nb_program_conditions(); i++) {
    std::printf("CONDITION %d (BDD ARG %d) :\n", i, model.condition_var(i + 1));
    print_formula(model.program(), model.working_conditions()[i]);
  }
}
