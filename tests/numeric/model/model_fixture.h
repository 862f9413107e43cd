#pragma once
// Loads a ta program text into the process-wide tables of the model:
// settings, variable tables, correspondences, semantics cells.
#include <gtest/gtest.h>

#include <string>

#include "numeric/format/format.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/formule.h"
#include "numeric/model/model.h"
#include "numeric/model/common.h"
#include "numeric/model/calcul.h"
#include "numeric/model/impression.h"
#include "numeric/model/semantique.h"
#include "numeric/model/substitution.h"
#include "numeric/polyhedra/text.h"

namespace model_test {

using namespace numeric;

// The declarations used by most tests.
inline const char* const kDecls =
    "state b, c : bool; x, y : int; r, s : real; k : clock; input i : bool; u : int; v : real;";

// Parses `text` (declarations and sections; a missing transition, initial or
// invariant section is added; the first section is "state") and fills the tables as the driver does before
// compiling.
inline ta::Program load(const std::string& text, bool strict = false) {
  settings = Settings{};
  settings.strict = strict;
  Common::initialise();
  std::string full = text;
  if (full.find("transition") == std::string::npos) {
    // The first state variable keeps its value.
    const std::size_t from = full.find("state") + 5;
    const std::size_t to = full.find_first_of(",:", from);
    std::string x = full.substr(from, to - from);
    x.erase(0, x.find_first_not_of(' '));
    x.erase(x.find_last_not_of(' ') + 1);
    full += " transition " + x + "' = " + x + ";";
  }
  if (full.find("initial") == std::string::npos) full += " initial true;";
  if (full.find("invariant") == std::string::npos) full += " invariant true;";
  ta::Lexer lexer(full);
  ta::Program p = ta::parse_program(lexer);
  var = VarTables{};
  syntax::verifie_declarations(p, var);
  if (!p.definitions.empty()) syntax::tri_declarations(p, var);
  NCorresp::construit();
  BCorresp::construit();
  CCorresp::reset();
  Semantique::reset();
  Substitution::reset();
  Calcul::reset();
  return p;
}

// Compiles the program; what the compilation printed on standard output is
// ended, so that nothing stays pending in the standard formatter.
inline void substitute(const ta::Program& p) {
  try {
    Substitution::substitution(p);
  } catch (...) {
    fmt::printf("@.");
    throw;
  }
  fmt::printf("@.");
}

// The BDD of a condition over kDecls.
inline Bdd::t cond(const std::string& condition) {
  ta::Lexer lexer(std::string(kDecls) + " transition b' = b; initial " + condition + "; invariant true;");
  ta::Program p = ta::parse_program(lexer);
  return Substitution::bdd_of_expr(p.initial);
}

// The value diagram of a numeric expression over kDecls.
inline Idd::t value(const std::string& expression) {
  ta::Lexer lexer(std::string(kDecls) + " transition x' = " + expression + "; initial true; invariant true;");
  ta::Program p = ta::parse_program(lexer);
  return Substitution::vdd_of_expr(p.transitions.at(0).expr);
}

// What a printer writes, laid out with a wide margin.
template <class P, class V>
std::string show(P printer, const V& v) {
  fmt::Formatter f(1000);
  fmt::fprintf(f, "%a", printer, v);
  f.flush();
  return f.str();
}

template <class P>
std::string show(P printer) {
  fmt::Formatter f(1000);
  fmt::fprintf(f, "%t", printer);
  f.flush();
  return f.str();
}

// The message of the failure `body` throws, or "" when it throws none.
template <class F>
std::string failure_of(F body) {
  try {
    body();
  } catch (const Failure& e) {
    return e.text();
  } catch (const Substitution::ErreurDecl& e) {
    return e.message();
  } catch (const InvalidArgument& e) {
    return "Invalid_argument " + e.text();
  }
  return "";
}

}  // namespace model_test
