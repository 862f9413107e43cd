// Fuzz target: tarvo's ta lexer and parser, then the checks of the
// declarations and the dependency order of the local definitions. Every
// hostile input ends with one of the numeric verifier's exceptions, which
// tarvo reports; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "numeric/base/failure.h"
#include "numeric/model/parser.h"
#include "numeric/model/syntax.h"
#include "numeric/model/var.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte is the option byte of every target; this one has none.
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    numeric::ta::Lexer lexer(text);
    numeric::ta::Program program = numeric::ta::parse_program(lexer);
    numeric::VarTables tables;
    numeric::syntax::verifie_declarations(program, tables);
    numeric::syntax::tri_declarations(program, tables);
  } catch (const numeric::Exception&) {
  } catch (const std::exception& e) {
    std::fprintf(stderr, "unexpected exception: %s\n", e.what());
    std::abort();
  }
  return 0;
}
