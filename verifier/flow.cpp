#include <cstdio>

#include "eclib/messages.h"
#include "verifier/method.h"

Verdict run_method(Selvic& model) {
  DataAutoCtr automaton(model.settings().state_limit(), &model);
  return enumerative_method(model, automaton);
}

void report_verdict(Verdict verdict) {
  long long nodes = static_cast<long long>(GBdd::nb_allocated_nodes());
  verbose_printf("\n=>total bdd memory : %lld nodes (~ %.2lf K)", nodes, double(nodes) * 104 / 1024);
  if (verdict == Verdict::True) {
    std::fprintf(stderr, "\nTRUE PROPERTY\n");
  } else {
    std::fflush(stdout);
    std::fflush(stderr);
    std::fprintf(stderr, "\nFALSE PROPERTY\n");
  }
}
