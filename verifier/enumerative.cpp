/*
 * Checks the property one enumerated automaton state at a time. A state whose assertion is false
 * ends the run as non-causal; otherwise the assertion must imply every working invariant
 * cofactored by the state's bits. The first failing implication returns False, with a diagnosis
 * when enabled, and True comes only once every state passes.
 */
#include <cstdint>
#include <cstdio>

#include "eclib/error.h"
#include "eclib/messages.h"
#include "verifier/method.h"

Verdict enumerative_method(Selvic& model, DataAutoCtr& automaton) {
  const bool debug = model.settings().debug();
  if (debug) print_linear_tables(model);
  int number;
  const uint32_t* bits;
  GBdd diagram;
  while (automaton.next_state(number, bits, diagram)) {
    GBdd p = automaton.assertion_in_state(bits);
    if (p == GBdd::bdd_false()) throw EcError(EcErrorKind::User, "\nNON CAUSAL ASSERTIONS\n", 1, EcStream::Out);
    for (const GBdd& invariant : model.working_invariants()) {
      // linear_simplify turns false leaves reached on infeasible linear paths into true, so
      // anything left but true is a counterexample.
      GBdd q = model.linear_simplify(GBdd::impl(p, automaton.cofactor_state(invariant, bits)));
      if (debug) std::printf("\nSTATE %d :\n", number);
      if (q != GBdd::bdd_true()) {
        if (debug) {
          std::printf("PROPERTY :\n");
          GBdd::print_tree_stdout(q);
        }
        verbose_printf("\n");
        if (model.settings().diagnosis()) {
          q = GBdd::restrict(q, p);
          print_enum_diagnosis(model, automaton, number, !q);
          std::fflush(stdout);
        }
        return Verdict::False;
      }
      if (debug)
        GBdd::print_tree(diagram, stdout,
                         [](std::FILE* out, GBddDatum successor) { std::fprintf(out, "goto %d\n", int(successor)); });
    }
  }
  return Verdict::True;
}
