#pragma once
// The driver of tarvo: reads the ta file named by the settings, reports its
// lexical and syntax errors, checks and sorts its declarations and prints the
// variable tables.
#include <string>

namespace numeric::driver {

// The whole run after the settings have been read; returns the exit code:
// 0 after a normal end, 1 after a lexical or syntax error or a refused
// definition or transition, 2 after an unexpected failure (reported on
// standard error), a library's own status after its stop (with the option to
// raise when it is one of the polyhedra's limits). Unless the run failed or
// stopped, the decision-diagram manager is checked and, with "-stat", the
// memory and manager statistics are printed. A failed write of standard
// output is reported on standard error and turns a 0 into 2.
int demarrage();

// Reports the exception being handled, after flushing standard output, and
// returns the exit code: a library's stop (LibraryExit) with its own message
// and status, anything else as "Uncaught exception: %s\n" on standard error
// and 2. Call it only inside a catch block.
int report_uncaught();

}  // namespace numeric::driver
