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

// Without linear conditions there are no linear variables beyond epsilon and
// every condition of the program is listed with its BDD.
void print_linear_tables(Selvic& model) {
  std::printf("LINEAR VARIABLE 0 : EPS\n");
  for (int i = 0; i < model.nb_program_conditions(); i++) {
    std::printf("CONDITION %d (BDD ARG %d) :\n", i, model.condition_var(i + 1));
    print_formula(model.program(), model.working_conditions()[i]);
  }
}
