/*
 * Checks error, warning and verbose reporting. internal_error and fatal_error throw an EcError
 * that carries its kind, exit code, stream and text. The death tests wrap code in AS_PROGRAM,
 * which turns an escaping error or exception into a report on standard error and exit code 1. The
 * header depends on the kind and on set_program_name, which changes only the user-error and
 * warning headers. verbose_printf and verbose_spinner print nothing until set_verbose_mode, pipe
 * mode rewrites leading control characters, and the spinner draws only on a terminal.
 */
#include "eclib/messages.h"
#include "tests/as_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <string>
#include <unistd.h>

using testing::ExitedWithCode;

// The two error reports throw, and say who is at fault.
TEST(Messages, ErrorsAreThrownWithTheirKind) {
  try {
    internal_error("Exp::print_def '%s' is not implemented", "ERROR_n");
    // FAIL is reached only if the call above returns instead of throwing.
    FAIL();
  } catch (const EcError& e) {
    EXPECT_EQ(e.kind(), EcErrorKind::Internal);
    EXPECT_EQ(e.exit_code(), 1);
    EXPECT_EQ(e.stream(), EcStream::Err);
    EXPECT_EQ(e.text(), "Sorry, Internal Error :\nExp::print_def 'ERROR_n' is not implemented\n");
  }
  try {
    fatal_error("unknown option");
    FAIL();
  } catch (const EcError& e) {
    EXPECT_EQ(e.kind(), EcErrorKind::User);
    EXPECT_EQ(e.exit_code(), 1);
    EXPECT_EQ(e.stream(), EcStream::Err);
  }
}

// The message settings are process-wide and cannot be reset, so every case
// runs in a child process and prints its result on standard error.

TEST(MessagesDeathTest, FatalErrorHeaderWithDefaultName) {
  // With no program name set, the header starts with two spaces in place of the name.
  EXPECT_EXIT(AS_PROGRAM(fatal_error("unknown option")), ExitedWithCode(1), "^  Error :\nunknown option\n$");
}

TEST(MessagesDeathTest, FatalErrorHeaderWithProgramName) {
  EXPECT_EXIT(AS_PROGRAM({
                set_program_name("selvic");
                fatal_error("NormNet::normalise : undeclared variable '%s'", "x");
              }),
              ExitedWithCode(1), "^selvic Error :\nNormNet::normalise : undeclared variable 'x'\n$");
}

// Running out of memory is a fatal error of the program, with its name.
TEST(MessagesDeathTest, OutOfMemoryIsAFatalError) {
  // std::bad_alloc is reported as a user-style fatal error with the fixed text "out of memory".
  EXPECT_EXIT(AS_PROGRAM(throw std::bad_alloc()), ExitedWithCode(1), "^  Error :\nout of memory\n$");
  EXPECT_EXIT(AS_PROGRAM({
                set_program_name("trandel");
                throw std::bad_alloc();
              }),
              ExitedWithCode(1), "^trandel Error :\nout of memory\n$");
}

// Any other exception that escapes a program is an internal error, not an abort.
TEST(MessagesDeathTest, EscapingExceptionIsAnInternalError) {
  EXPECT_EXIT(AS_PROGRAM(throw std::logic_error("basic_string: construction from null is not valid")),
              ExitedWithCode(1), "^Sorry, Internal Error :\nbasic_string: construction from null is not valid\n$");
  // A thrown value that is not a standard exception has no text, so "unknown exception" is
  // printed.
  EXPECT_EXIT(AS_PROGRAM(throw 7), ExitedWithCode(1), "^Sorry, Internal Error :\nunknown exception\n$");
}

TEST(MessagesDeathTest, InternalErrorIgnoresProgramName) {
  EXPECT_EXIT(AS_PROGRAM({
                set_program_name("selvic");
                internal_error("PNetInterface::add_cond::unexpected case %d", 7);
              }),
              ExitedWithCode(1), "^Sorry, Internal Error :\nPNetInterface::add_cond::unexpected case 7\n$");
}

TEST(MessagesDeathTest, WarningGoesOn) {
  // A warning does not stop the program; each message carries the program name that is current
  // when it is printed.
  EXPECT_EXIT(
      {
        warning_message("first %s", "one");
        set_program_name("trandel");
        warning_message("second");
        std::exit(0);
      },
      ExitedWithCode(0), "^  Warning :\nfirst one\ntrandel Warning :\nsecond\n$");
}

// Without set_verbose_mode the calls print nothing and return 0, and pipe mode alone does not turn
// the output on.
TEST(MessagesDeathTest, VerbosePrintfSilentByDefault) {
  EXPECT_EXIT(
      {
        set_pipe_mode();
        int r = verbose_printf("\rbuilding bdds ... %d (on %d)   ", 1, 2);
        r += verbose_printf("start normalisation ... ");
        r += verbose_spinner(0);
        std::fprintf(stderr, "%d %d", r, verbose_level());
        std::exit(0);
      },
      ExitedWithCode(0), "^0 0$");
}

// Control characters pass through untouched outside pipe mode; the four calls add up to 4 and the
// level is 1.
TEST(MessagesDeathTest, VerbosePrintfOnTerminalKeepsControls) {
  EXPECT_EXIT(
      {
        set_verbose_mode();
        int r = verbose_printf("\rcount %d ", 3);
        r += verbose_printf("\bx");
        r += verbose_printf("start normalisation ... ");
        r += verbose_printf("done\n");
        std::fprintf(stderr, "[%d %d]", r, verbose_level());
        std::exit(0);
      },
      ExitedWithCode(0), "^\rcount 3 \bxstart normalisation \\.\\.\\. done\n\\[4 1\\]$");
}

// In pipe mode a leading carriage return becomes a space, a line break and "^R"; a leading
// backspace becomes a line break and "^B"; a carriage return inside the text is kept.
TEST(MessagesDeathTest, VerbosePrintfPipeModeRewritesLeadingControls) {
  EXPECT_EXIT(
      {
        set_verbose_mode();
        set_pipe_mode();
        verbose_printf("\rbuilding bdds ... %d (on %d)   ", 1, 2);
        verbose_printf("\rbuilding bdds ... %d (on %d)   ", 2, 2);
        verbose_printf("\b%s", "back");
        verbose_printf("a\rb\n");
        std::exit(0);
      },
      ExitedWithCode(0),
      "^ \n\\^Rbuilding bdds \\.\\.\\. 1 \\(on 2\\)    \n\\^Rbuilding bdds \\.\\.\\. 2 \\(on 2\\)   "
      "\n\\^Bbacka\rb\n$");
}

// When standard error is not a terminal, each call draws nothing but still returns 1, so 20 calls
// sum to 20.
TEST(MessagesDeathTest, SpinnerSilentWhenStderrIsNotATerminal) {
  EXPECT_EXIT(
      {
        set_verbose_mode();
        int r = 0;
        for (int i = 0; i < 20; ++i) r += verbose_spinner(0);
        std::fprintf(stderr, "%d", r);
        std::exit(0);
      },
      ExitedWithCode(0), "^20$");
}

// On a terminal, with n = 2 and the counter starting at 1, the spinner moves
// at calls 2, 5, 8, ..., cycling through its four characters.
TEST(MessagesDeathTest, SpinnerOnTerminal) {
  // A pseudo-terminal is put on standard error so that the spinner sees a terminal; the bytes are
  // then read back from the master side.
  EXPECT_EXIT(
      {
        int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::exit(3);
        int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        int saved = dup(2);
        dup2(slave, 2);
        set_verbose_mode();
        for (int i = 1; i <= 14; ++i) {
          verbose_spinner(2);
          std::fprintf(stderr, "%d;", i);
        }
        std::fputs("end", stderr);
        std::fflush(stderr);
        std::string seen;
        char buf[256];
        while (seen.find("end") == std::string::npos) {
          ssize_t n = read(master, buf, sizeof buf);
          // Exit codes 3 and 4 mark a failed terminal setup or read, and either one fails the
          // expected code 0.
          if (n <= 0) std::exit(4);
          seen.append(buf, static_cast<size_t>(n));
        }
        dup2(saved, 2);
        for (char c : seen) std::fputc(c == '\b' ? '~' : c, stderr);
        std::exit(0);
      },
      ExitedWithCode(0), "^1;\\|~2;3;4;/~5;6;7;-~8;9;10;\\\\~11;12;13;\\|~14;end$");
}
