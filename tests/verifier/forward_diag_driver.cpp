// Test driver of the forward diagnosis: selvic's options and file, a plain
// forward reachability (frontiers kept, the newest first, as the forward
// method keeps them with "-diag"), then the diagnosis of every invariant that
// fails on the legal reachable pairs. Exit code 255 when one fails.
#include <cstdio>

#include "eclib/error.h"
#include "eclib/messages.h"
#include "verifier/method.h"
#include "verifier/selvic.h"
#include "verifier/selvic_args.h"

namespace {

// Each state variable replaced by its next-state function.
GBdd precondition(Selvic& model, const GBdd& f) {
  if (f.is_leaf()) return f;
  int k = model.statevar_of_var(f.top_var());
  if (k == 0) internal_error("precondition of a condition variable");
  GBdd high = precondition(model, f.then_part());
  GBdd low = precondition(model, f.else_part());
  return GBdd::ite(model.next_state_functions()[k - 1], high, low);
}

}  // namespace

int main(int argc, char** argv) {
  return run_program([&] {
    // Messages carry the name of the program this driver stands in for.
    argv[0] = const_cast<char*>("selvic");
    selvicArgs settings(argc, argv);
    Selvic model(load_program(settings.ec_file(), settings), settings);
    DataAutoCtr automaton(settings.state_limit(), &model);
    GBdd a = automaton.assertion();
    GBdd reach = model.initial_bdd(), seen = GBdd::bdd_false(), f = GBdd::bdd_and(model.initial_bdd(), a);
    BddList frontiers;
    while (f != GBdd::bdd_false()) {
      frontiers.insert(frontiers.begin(), GBdd::bdd_and(f, !seen));
      seen = GBdd::bdd_or(seen, f);
      GBdd next = automaton.image(f);
      reach = GBdd::bdd_or(reach, next);
      f = GBdd::bdd_and(next, a);
      f = seen == GBdd::bdd_true() ? GBdd::bdd_false() : GBdd::restrict(f, !seen);
    }
    GBdd legal = GBdd::bdd_and(reach, a);
    int failed = 0;
    for (const GBdd& invariant : model.working_invariants()) {
      if (GBdd::restrict(invariant, legal) == GBdd::bdd_true()) continue;
      failed = 1;
      print_forward_diagnosis(model, automaton, frontiers, legal, !invariant,
                              [&](const GBdd& s) { return precondition(model, s); });
      std::fflush(stdout);
    }
    std::fprintf(stderr, failed ? "\nFALSE PROPERTY\n" : "\nTRUE PROPERTY\n");
    return failed ? 255 : 0;
  });
}
