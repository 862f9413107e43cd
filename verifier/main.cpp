// selvic: verifies that the first output of an ec program holds at every
// instant under its assertions.
#include "eclib/error.h"
#include "eclib/messages.h"
#include "verifier/method.h"
#include "verifier/selvic.h"
#include "verifier/selvic_args.h"

int main(int argc, char** argv) {
  return run_program([&] {
    selvicArgs settings(argc, argv);
    if (settings.ec_file() == nullptr) {
      settings.print_usage();
      return 0;
    }
    if (settings.counter_model_file()) check_counter_model_file(settings.ec_file(), settings.counter_model_file());
    Selvic model(load_program(settings.ec_file(), settings), settings);
    // The trace modes that print the model's tables and stop, or go on.
    TraceMode trace = settings.trace_mode();
    if (trace == TraceMode::Bdd || trace == TraceMode::Cl || trace == TraceMode::Norm) {
      print_tables(model);
      return 0;
    }
    if (trace == TraceMode::Sem) print_equalities(model);
    Verdict verdict = run_method(model);
    report_verdict(verdict);
    return verdict == Verdict::True ? 0 : 255;
  });
}
