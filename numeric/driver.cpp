#include "numeric/driver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "numeric/failure.h"
#include "numeric/format/format.h"
#include "numeric/model/model.h"

namespace numeric::driver {

namespace {

// Ends the run proper early; the exit code tells why.
struct Exit {
  int code;
};

// The whole content of a file; a failure to open or read it is a system error
// "NAME: reason".
std::string read_file(const std::string& name) {
  auto fail = [&name](int error) { return SysError(name + ": " + std::strerror(error)); };
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw fail(errno);
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      throw fail(error);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

void parse_error(const char* kind, long line, long start, long end) {
  fmt::flush_standard_output();
  std::fprintf(stderr, "%s error: line %ld character %ld-%ld\n", kind, line, start, end);
  std::fflush(stderr);
  throw Exit{1};
}

// Checks the declarations, sorts the definitions and prints the tables; closes
// the box opened before the parse.
void traite_programme(ta::Program& program) {
  syntax::verifie_declarations(program, var);
  if (!program.definitions.empty()) syntax::tri_declarations(program, var);
  print_vars(fmt::std_formatter(), var);
  fmt::printf("@]@.");
}

void ouvre_fichier() {
  std::string text = read_file(settings.input_file);
  fmt::printf("- Syntaxical analysis@.  @[<v>");
  ta::Lexer lexer(std::move(text));
  ta::Program program;
  try {
    program = ta::parse_program(lexer);
  } catch (const ta::LexicalError& e) {
    parse_error("Lexical", lexer.line, e.start, e.end);
  } catch (const ta::SyntaxError&) {
    parse_error("Syntaxical", lexer.line, lexer.last_start - lexer.line_start, lexer.last_end - lexer.line_start);
  }
  traite_programme(program);
}

} // namespace

int report_uncaught() {
  std::string rendered;
  try {
    throw;
  } catch (const Exception& e) {
    rendered = e.rendered();
  } catch (const std::bad_alloc&) {
    rendered = OutOfMemory().rendered();
  } catch (const std::exception& e) {
    rendered = Failure(e.what()).rendered();
  } catch (...) {
    rendered = Failure("unknown exception").rendered();
  }
  try {
    fmt::flush_standard_output();
  } catch (...) {
  }
  std::fprintf(stderr, "Uncaught exception: %s\n", rendered.c_str());
  std::fflush(stderr);
  return 2;
}

int demarrage() {
  fmt::std_formatter().set_margin(80);
  int code = 0;
  try {
    ouvre_fichier();
  } catch (const Exit& e) {
    code = e.code;
  } catch (...) {
    return report_uncaught();
  }
  fmt::flush_standard_output();
  return code;
}

} // namespace numeric::driver
