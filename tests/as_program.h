// Death tests of code that ends a run with an `EcError`: AS_PROGRAM runs the
// statement the way every program's main runs its work, so an error that
// escapes prints its text on its stream and ends the process with its exit
// code, as it would in the programs themselves.
#pragma once

#include <cstdlib>

#include "eclib/error.h"

#define AS_PROGRAM(statement)          \
  std::exit(run_program([&]() -> int { \
    statement;                         \
    return 0;                          \
  }))
