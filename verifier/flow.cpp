#include <cstdio>

#include "eclib/error.h"
#include "eclib/messages.h"
#include "verifier/method.h"
#include "verifier/symbolic.h"

Verdict run_method(Selvic& model) {
  const selvicArgs& settings = model.settings();
  DataAutoCtr automaton(settings.state_limit(), &model);
  // The enumeration asks for the feasibility of each combination of linear
  // literals; the symbolic computations, the causal assertion and the
  // cross-check of the reachable states work on sets of pairs instead and
  // take the assertion without its infeasible combinations.
  if (settings.polyhedra() &&
      (settings.method() != VerifMethod::Enumerative || settings.causal() || settings.trace_mode() == TraceMode::Reach))
    automaton.set_assertion(model.linear_restrict(automaton.assertion()));
  if (settings.causal()) {
    SymbolicMethods symbolic(&automaton, symbolic_model(model, automaton), &model.working_invariants());
    if (!symbolic.make_assertion_causal())
      throw EcError(EcErrorKind::User, "\nINCONSISTANT ASSERTIONS\n", 1, EcStream::Out);
  }
  if (settings.trace_mode() == TraceMode::Reach) {
    // The enumeration starts from the unused state variables false, the
    // initial cube leaves them free: they are not compared.
    GBdd unused = GBdd::bdd_true();
    for (int k = model.nb_statevars(); k >= 1; k--)
      if (!model.used_statevars().contains(k)) unused = GBdd::bdd_and(unused, GBdd::ithvar(model.statevar_var(k)));
    SymbolicMethods symbolic(&automaton, symbolic_model(model, automaton), &model.working_invariants());
    // Without the linear assertion the symbolic steps keep the combinations
    // of linear conditions that the enumeration finds infeasible: their
    // states are a superset of the enumerated ones.
    symbolic.check_reachable(unused, settings.polyhedra() && !settings.global());
    throw EcError(EcErrorKind::Stop, "", 0);
  }
  // The enumerative method prints them itself, before its first state.
  if (settings.debug() && settings.method() != VerifMethod::Enumerative) print_linear_tables(model);
  switch (settings.method()) {
    case VerifMethod::Forward:
      return forward_method(model, automaton);
    case VerifMethod::Backward:
      return backward_method(model, automaton);
    case VerifMethod::Enumerative:
      break;
  }
  return enumerative_method(model, automaton);
}

void report_verdict(Verdict verdict) {
  long long nodes = static_cast<long long>(GBdd::nb_allocated_nodes());
  verbose_printf("\n=>total bdd memory : %lld nodes (~ %.2lf K)", nodes, double(nodes) * 104 / 1024);
  // The verdict follows everything printed on standard output, also through a pipe.
  std::fflush(stdout);
  std::fprintf(stderr, verdict == Verdict::True ? "\nTRUE PROPERTY\n" : "\nFALSE PROPERTY\n");
  std::fflush(stderr);
}
