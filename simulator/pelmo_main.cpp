// pelmo: loads an ec program and simulates it step by step in X11 windows.
#include <cstdio>

#include "eclib/error.h"
#include "simulator/eval_net.h"
#include "simulator/pelmo_args.h"
#include "simulator/sim_session.h"

int main(int argc, char** argv) {
  return run_program([&] {
    pelmoArgs args(argc, argv);
    if (!args.ec_file) {
      args.usage();
      return 0;
    }
    FILE* f = fopen(args.ec_file, "r");
    if (!f) {
      fprintf(stderr, "Can't open file '%s'\n", args.ec_file);
      return 1;
    }
    fclose(f);
    EvalNet program(args.ec_file);
    SimSession session(argc, argv, program);
    session.run();
    // A trace that could not be written is a failed run, though the session
    // went on to its end.
    return trace_finish() ? 0 : 1;
  });
}
