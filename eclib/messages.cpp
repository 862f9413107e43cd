/*
 * Process-wide message settings and the reports built on them. Progress lines and the spinner
 * print on standard error only in verbose mode, and warnings print at once. Internal and fatal
 * errors are thrown as EcError values that carry their full text for main to print. The program
 * name is stored through error.cpp's setter, so every kind of report shows the same name.
 */
#include "eclib/messages.h"

#include "eclib/error.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The message settings of the process and the spinner's position.
struct MessageSettings {
  int verbose = 0;
  bool pipe = false;
  int spinner_index = 0;
  int spinner_calls = 1;
};
MessageSettings settings;

const char spinner_chars[4] = {'|', '/', '-', '\\'};

}  // namespace

void set_verbose_mode() { settings.verbose = 1; }
void set_pipe_mode() { settings.pipe = true; }
void set_program_name(const char* name) { set_error_program_name(name); }
const char* program_name() { return error_program_name(); }
int verbose_level() { return settings.verbose; }

int verbose_printf(const char* format, ...) {
  if (settings.verbose == 0) return 0;
  std::fflush(stdout);
  // In pipe mode a leading carriage return or backspace would overwrite text on a terminal, so it
  // is replaced by a visible marker on a new line and skipped in the format.
  if (settings.pipe && format[0] == '\r') {
    std::fputs(" \n^R", stderr);
    ++format;
  } else if (settings.pipe && format[0] == '\b') {
    std::fputs("\n^B", stderr);
    ++format;
  }
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
  return settings.verbose;
}

int verbose_spinner(int n) {
  // Off a terminal no spinner is drawn, but the verbose level is still returned.
  if (settings.verbose == 0 || !isatty(fileno(stderr))) return settings.verbose;
  // spinner_calls starts at 1, so with n = 1 the first call draws. With n = 2 it goes 1→2, draws
  // and resets to 0, then 0→1, 1→2 and draws again, which is every third call.
  if (settings.spinner_calls < n) {
    ++settings.spinner_calls;
  } else {
    settings.spinner_calls = 0;
    std::fflush(stdout);
    // The backspace after the character lets the next frame overwrite it in place.
    std::fprintf(stderr, "%c\b", spinner_chars[settings.spinner_index]);
    std::fflush(stderr);
    settings.spinner_index = (settings.spinner_index + 1) % 4;
  }
  return settings.verbose;
}

void internal_error_v(const char* format, va_list args) {
  throw EcError(EcErrorKind::Internal, internal_error_header + format_text_v(format, args) + "\n");
}

// The name is read at throw time, so a name set later in the run is the one that appears.
void fatal_error_v(const char* format, va_list args) {
  throw EcError(EcErrorKind::User,
                std::string(error_program_name()) + " Error :\n" + format_text_v(format, args) + "\n");
}

void warning_message_v(const char* format, va_list args) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s Warning :\n", error_program_name());
  std::vfprintf(stderr, format, args);
  std::fputs("\n", stderr);
  std::fflush(stderr);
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
