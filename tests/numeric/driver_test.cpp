// The driver's report of what ends a run early: a library's stop keeps its own
// message and status, anything else is an unexpected failure; what the printer
// holds always comes out first.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "numeric/base/failure.h"
#include "numeric/driver.h"
#include "numeric/format/format.h"

using namespace numeric;

namespace {

// Each case throws inside a try block. The driver's report of the caught exception then yields the
// exit code, the stdout text and the stderr text compared below.
TEST(DriverReport, StopsAndFailures) {
  struct Case {
    std::function<void()> thrower;
    int code;
    const char* out;
    const char* err;
  };
  // A LibraryExit keeps its status and message. Some messages get a hint naming the option to
  // raise and its current value. The third argument of the fourth case ends up on stdout with no
  // hint. A plain Failure becomes status 2 with an "Uncaught exception" line.
  const Case cases[] = {
      // At a limit of the polyhedra, the option to raise follows the message.
      {[] { throw LibraryExit(1, "? chernikova: out of table space\n"); }, 1, "  - init dans good ? ",
       "? chernikova: out of table space\n"
       "tarvo: raise -pmaxrows (now 5000): the polyhedra need more rows of constraints or frames\n"},
      {[] { throw LibraryExit(254, "too much constraints in cherni_add_and_minimize\n"); }, 254,
       "  - init dans good ? ",
       "too much constraints in cherni_add_and_minimize\n"
       "tarvo: raise -pmaxrows (now 5000): the polyhedra need more rows of constraints or frames\n"},
      {[] {
         throw LibraryExit(255,
                           "poly: cannot create polyhedron with null, negative dimension, or dimension greater than "
                           "veltra_maxcolumns-veltra_dec\n");
       },
       255, "  - init dans good ? ",
       "poly: cannot create polyhedron with null, negative dimension, or dimension greater than "
       "veltra_maxcolumns-veltra_dec\n"
       "tarvo: raise -pmaxcols (now 20): a polyhedron takes 2 columns plus one per numeric variable and per buffer of "
       "a cycle of assignments\n"},
      {[] { throw LibraryExit(255, "poly: Incompatible dimensions in widening function\n", "empty polyhedron\n"); },
       255, "  - init dans good ? empty polyhedron\n", "poly: Incompatible dimensions in widening function\n"},
      {[] { throw Failure("cherni: cherni_minimize ray_to_con: matrix of rays was not valid"); }, 2,
       "  - init dans good ? ",
       "Uncaught exception: Failure(\"cherni: cherni_minimize ray_to_con: matrix of rays was not valid\")\n"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Text left pending in the printer must come out before anything the report writes.
    fmt::printf("  - init dans good ? ");
    int code = -1;
    try {
      c.thrower();
    } catch (...) {
      // The report runs inside the handler, so the exception in flight is the one it describes.
      code = driver::report_uncaught();
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.out);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(code, c.code);
  }
}

}  // namespace
