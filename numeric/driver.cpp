#include "numeric/driver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <new>
#include <unistd.h>

#include "numeric/engine/verification.h"
#include "numeric/base/failure.h"
#include "numeric/format/format.h"
#include "numeric/model/model.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/formule.h"
#include "numeric/model/calcul.h"
#include "numeric/model/semantique.h"
#include "numeric/model/substitution.h"
#include "numeric/polyhedra/params.h"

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

// Declares the reordering groups of the decision-diagram variables: all of
// them, the constraints, the state and input variables, and the two copies of
// each Boolean state variable. A group of no variable orders nothing and is
// not declared.
void declare_groups() {
  const int s = var.nb_bool_states, b = var.nb_bool_inputs;
  auto group = [](int first, int size, bool fixed) {
    if (size > 0) Dd::group(first, size, fixed);
  };
  group(0, seuil + 2 * s + b, true);
  group(0, seuil, false);
  if (settings.bdd_merge) {
    group(seuil, 2 * s + b, false);
  } else {
    group(seuil, 2 * s, false);
    if (b >= 1) group(seuil + 2 * s, b, false);
  }
  for (int i = 0; i < s; ++i) Dd::group(seuil + 2 * i, 2, false);
}

void declare_parallel_groups() {
  const CCorresp::Table& c = CCorresp::table;
  for (int j = 0; j < c.nb_cont;) {
    const int f = c.first_parallel[static_cast<std::size_t>(j)], l = c.last_parallel[static_cast<std::size_t>(j)];
    const int m = l - f + 1;
    if (m > 1) Dd::group(f, m, true);
    j += m;
  }
}

// The states to prove unreachable, and the assertion and good states under
// each other, with the inputs abstracted where only states matter.
void rewrite_properties() {
  Semantique::Cells& s = Semantique::cells;
  const Bdd::t inputs = Calcul::cubes.input_vars;
  s.bad = Bdd::exist(inputs, Formule::normalise_bdd(Bdd::dand(s.assertion, Bdd::dnot(s.good))));
  s.step_assertion = Formule::normalise_bdd(s.assertion);
  s.assertion = Formule::normalise_bdd(Bdd::dand(s.assertion, s.good));
  s.good = Bdd::exist(inputs, s.assertion);
}

// Checks and sorts the declarations, builds and prints the tables (closing
// the box opened before the parse), compiles the program, builds its
// semantics and runs the proof.
void traite_programme(ta::Program& program) {
  syntax::verifie_declarations(program, var);
  if (!program.definitions.empty()) syntax::tri_declarations(program, var);
  fmt::Formatter& out = fmt::std_formatter();
  print_vars(out, var);
  NCorresp::construit();
  NCorresp::print(out);
  BCorresp::construit();
  BCorresp::print(out);
  fmt::printf("@]@.");
  declare_groups();
  fmt::printf("- Substitution of local variables@.  @[<v>");
  Substitution::substitution(program);
  fmt::printf("@]@.");
  Semantique::ordonne_careset(CCorresp::construit_partition());
  CCorresp::finalise();
  CCorresp::print(out);
  Calcul::calcule_constantes();
  if (settings.bdd_parallel) declare_parallel_groups();
  rewrite_properties();
  Verification::verification();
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

// The memory statistics: the heap in use, in millions of machine words; there
// is no garbage collector, so no collection is counted.
void print_memory_statistics() {
  const struct mallinfo2 heap = mallinfo2();
  const double words = static_cast<double>(heap.uordblks + heap.hblkhd) / sizeof(void*) / 1e6;
  fmt::printf("- Memory statistics (heap in use, no garbage collection)@.");
  fmt::printf("allocated memory = %gM words, minor = %i, major = %i@.", words, 0, 0);
  fmt::flush_standard_output();
  Dd::print_info();
}

// What to raise after a polyhedra library's stop at one of its limits, as a
// line of its own; empty for any other stop.
std::string limit_hint(const std::string& message) {
  auto starts = [&message](const char* text) { return message.rfind(text, 0) == 0; };
  if (starts("poly: cannot create polyhedron"))
    return "tarvo: raise -pmaxcols (now " + std::to_string(settings.pmaxcols) + "): a polyhedron takes " +
           std::to_string(polyhedra::poly_special_columns(settings.strict)) +
           " columns plus one per numeric variable and per buffer of a cycle of assignments\n";
  if (starts("? chernikova: out of table space") || starts("too much constraints"))
    return "tarvo: raise -pmaxrows (now " + std::to_string(settings.pmaxrows) +
           "): the polyhedra need more rows of constraints or frames\n";
  return {};
}

// Everything printed so far precedes a report on standard error.
void flush_printer() {
  try {
    fmt::flush_standard_output();
  } catch (...) {
  }
}

}  // namespace

int report_uncaught() {
  std::string rendered;
  try {
    throw;
  } catch (const LibraryExit& e) {
    flush_printer();
    std::fputs(e.message().c_str(), stderr);
    std::fputs(limit_hint(e.message()).c_str(), stderr);
    std::fflush(stderr);
    std::fputs(e.output().c_str(), stdout);
    std::fflush(stdout);
    return e.status();
  } catch (const Exception& e) {
    rendered = e.rendered();
  } catch (const std::bad_alloc&) {
    rendered = OutOfMemory().rendered();
  } catch (const std::exception& e) {
    rendered = Failure(e.what()).rendered();
  } catch (...) {
    rendered = Failure("unknown exception").rendered();
  }
  flush_printer();
  std::fprintf(stderr, "Uncaught exception: %s\n", rendered.c_str());
  std::fflush(stderr);
  return 2;
}

namespace {

int run() {
  fmt::std_formatter().set_margin(80);
  int code = 0;
  try {
    ouvre_fichier();
  } catch (const Exit& e) {
    code = e.code;
  } catch (const Substitution::Stop&) {
    code = 1;
  } catch (...) {
    return report_uncaught();
  }
  fmt::flush_standard_output();
  try {
    Dd::check();
    if (settings.stat) print_memory_statistics();
  } catch (...) {
    return report_uncaught();
  }
  return code;
}

}  // namespace

int demarrage() {
  const int code = run();
  flush_printer();
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  int error = fmt::std_formatter().stream_error();
  if (error == 0 && !flushed) error = errno;
  if (error == 0 && !std::ferror(stdout)) return code;
  std::fprintf(stderr, "tarvo: cannot write the standard output: %s\n",
               error != 0 ? std::strerror(error) : "write error");
  std::fflush(stderr);
  return code == 0 ? 2 : code;
}

}  // namespace numeric::driver
