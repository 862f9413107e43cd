// The one way a run of an ec tool ends early: an `EcError` thrown where the
// fault is found and caught once, in the program's main, which prints its text
// on its stream and ends the process with its exit code.
#pragma once

#include <cstdarg>
#include <exception>
#include <new>
#include <string>
#include <utility>

// Who is at fault, as the error texts tell it.
enum class EcErrorKind {
  Internal,  // a broken invariant of the tools ("Sorry, Internal Error :")
  User,      // the program read, the options or the files of the user
  Stop,      // not an error: an early normal end such as "-version"
};

// Where the text goes.
enum class EcStream { Out, Err };

class EcError : public std::exception {
 public:
  EcError(EcErrorKind kind, std::string text, int exit_code = 1, EcStream stream = EcStream::Err)
      : kind_(kind), text_(std::move(text)), exit_code_(exit_code), stream_(stream) {}

  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& text() const { return text_; }
  EcErrorKind kind() const { return kind_; }
  int exit_code() const { return exit_code_; }
  EcStream stream() const { return stream_; }

  // Prints the text, unchanged, on its stream, flushes the standard streams
  // and returns the exit code.
  int report() const noexcept;

 private:
  EcErrorKind kind_;
  std::string text_;
  int exit_code_;
  EcStream stream_;
};

// The text printf would print.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text_v(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Throws a user error (exit code 1, standard error) with the formatted text.
[[noreturn]] void throw_user_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The name that heads fatal error reports (" " until set); the pointer is
// kept, not the text.
void set_error_program_name(const char* name);
const char* error_program_name();

// Prints "<program name> Error :\nout of memory\n" on standard error without
// taking memory, and returns exit code 1.
int report_out_of_memory() noexcept;

// The first line of every internal error report.
inline constexpr char internal_error_header[] = "Sorry, Internal Error :\n";

// Prints the internal error header, the text and "\n" on standard error and
// returns exit code 1: the end of a run that a library exception escaped.
int report_internal_failure(const char* text) noexcept;

// What every main wraps its work in: the body's result, or the exit code of
// the error that escaped it after its text is printed. Running out of memory
// is such an error too, and any other exception is an internal error rather
// than an abort.
template <class Body>
int run_program(Body&& body) {
  try {
    return body();
  } catch (const EcError& e) {
    return e.report();
  } catch (const std::bad_alloc&) {
    return report_out_of_memory();
  } catch (const std::exception& e) {
    return report_internal_failure(e.what());
  } catch (...) {
    return report_internal_failure("unknown exception");
  }
}
