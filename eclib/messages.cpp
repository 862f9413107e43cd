#include "eclib/messages.h"

#include "eclib/error.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {
int verbose = 0;
int pipe_flag = 0;
const char* prog_name = " ";
const char spinner_chars[4] = {'|', '/', '-', '\\'};
int spinner_index = 0;
int spinner_calls = 1;
}  // namespace

void set_verbose_mode() { verbose = 1; }
void set_pipe_mode() { pipe_flag = 1; }
void set_program_name(const char* name) { prog_name = name; }
const char* program_name() { return prog_name; }
int verbose_level() { return verbose; }

int verbose_printf(const char* format, ...) {
  if (verbose == 0) return 0;
  if (pipe_flag && format[0] == '\r') {
    std::fputs(" \n^R", stderr);
    ++format;
  } else if (pipe_flag && format[0] == '\b') {
    std::fputs("\n^B", stderr);
    ++format;
  }
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
  return verbose;
}

int verbose_spinner(int n) {
  if (verbose == 0 || !isatty(fileno(stderr))) return verbose;
  if (spinner_calls < n) {
    ++spinner_calls;
  } else {
    spinner_calls = 0;
    std::fprintf(stderr, "%c\b", spinner_chars[spinner_index]);
    std::fflush(stderr);
    spinner_index = (spinner_index + 1) % 4;
  }
  return verbose;
}

void internal_error_v(const char* format, va_list args) {
  throw EcError(EcErrorKind::Internal, "Sorry, Internal Error :\n" + format_text_v(format, args) + "\n");
}

void fatal_error_v(const char* format, va_list args) {
  throw EcError(EcErrorKind::User, std::string(prog_name) + " Error :\n" + format_text_v(format, args) + "\n");
}

void warning_message_v(const char* format, va_list args) {
  std::fprintf(stderr, "%s Warning :\n", prog_name);
  std::vfprintf(stderr, format, args);
  std::fputs("\n", stderr);
}

void internal_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  internal_error_v(format, args);
}

void fatal_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  fatal_error_v(format, args);
}

void warning_message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  warning_message_v(format, args);
  va_end(args);
}
