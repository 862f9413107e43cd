/*
 * Keeps the name that heads error reports, turns printf-style formats into strings, and prints
 * reports on the standard streams, returning the exit code for main to end with. Every printer
 * flushes standard output before it writes, so what the run already printed comes before the error
 * text, even when both streams share a pipe. Only throw_user_error ends early: it throws an
 * EcError with the formatted text.
 */
#include "eclib/error.h"

#include <cstdio>
#include <initializer_list>

namespace {
const char* program_name = " ";
}  // namespace

void set_error_program_name(const char* name) { program_name = name; }
const char* error_program_name() { return program_name; }

namespace {

// Writes the pieces on standard error after what standard output holds, without
// taking memory, and returns exit code 1.
int report_pieces(const char* first, const char* second, const char* third) noexcept {
  std::fflush(stdout);
  // Only fixed texts are passed to fputs, so this path builds no string and can still report when
  // memory has run out.
  for (const char* piece : {first, second, third}) std::fputs(piece, stderr);
  std::fflush(stderr);
  return 1;
}

}  // namespace

int report_out_of_memory() noexcept { return report_pieces(program_name, " Error :\n", "out of memory\n"); }

int report_internal_failure(const char* text) noexcept { return report_pieces(internal_error_header, text, "\n"); }

int EcError::report() const noexcept {
  // Stop errors may target standard output, as for a normal early end; all other errors go to
  // standard error.
  std::FILE* out = stream_ == EcStream::Out ? stdout : stderr;
  // What the run printed on standard output comes first, also through a pipe.
  std::fflush(stdout);
  std::fwrite(text_.data(), 1, text_.size(), out);
  std::fflush(stdout);
  std::fflush(stderr);
  return exit_code_;
}

std::string format_text_v(const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  // Measuring with a null buffer uses up the list it reads, so a copy is measured and the original
  // is kept for the real write; "%d-%s" with 42 and "ab" measures 5.
  int size = std::vsnprintf(nullptr, 0, format, again);
  va_end(again);
  // A negative size means the format failed; it gives an empty text, the same as an empty result.
  if (size <= 0) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  // The string holds size characters plus its terminator, so size + 1 lets vsnprintf write the
  // whole text and its final '\0'.
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

std::string format_text(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text_v(format, args);
  va_end(args);
  return text;
}

void throw_user_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text_v(format, args);
  va_end(args);
  throw EcError(EcErrorKind::User, std::move(text));
}
