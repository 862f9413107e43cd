#pragma once
// Compiles a ta program into the process-wide tables as the driver does, for
// the tests of the engine.
#include <functional>
#include <iostream>
#include <string>

#include "numeric/engine/engine.h"
#include "numeric/engine/verification.h"
#include "numeric/polyhedra/text.h"
#include "tests/numeric/model/model_fixture.h"

namespace engine_test {

using namespace numeric;
using model_test::show;

// Declarations, sections and options as for tarvo; the constraints are
// partitioned and the cubes computed.
inline void compile(const std::string& text, bool strict = false) {
  ta::Program p = model_test::load(text, strict);
  model_test::substitute(p);
  Semantique::ordonne_careset(CCorresp::construit_partition());
  CCorresp::finalise();
  Calcul::calcule_constantes();
}

// The condition `text` over the declarations of `program` (declarations and
// sections up to the transitions or the continuous part).
inline Bdd::t cond(const std::string& program, const std::string& text) {
  ta::Lexer lexer(program + " initial " + text + "; invariant true;");
  ta::Program p = ta::parse_program(lexer);
  return Substitution::bdd_of_expr(p.initial);
}

// The abstract value (BDD of the Boolean part, polyhedron of the constraints)
// of a conjunction of literals.
inline Etat value(const Bdd::t& b) {
  Bdd::t all_constraints = Bdd::dtrue();
  for (int i = 0; i < CCorresp::table.nb_cont; ++i) all_constraints = Bdd::dand(all_constraints, Bdd::ithvar(i));
  const Bdd::t booleans = Bdd::exist(all_constraints, b);
  const Bdd::t constraints = Bdd::exist(BCorresp::table.var_cube, b);
  return {booleans, Formule::poly_of_monome(0, constraints)};
}

// Same Boolean part and same polyhedron.
inline bool same(const Etat& a, const Etat& b) {
  if (Etat::is_bottom(a) || Etat::is_bottom(b)) return Etat::is_bottom(a) && Etat::is_bottom(b);
  return Dd::is_equal(a.bdd, b.bdd) && polyhedra::Poly::is_equal(a.poly, b.poly);
}

inline std::string text(const Etat& e) { return show(Etat::print, e); }

inline std::string seq_text(const Seq::t& s, bool structure = false) {
  settings.seq_struct = structure;
  return show(Seq::print_seq, s);
}

// What `body` prints on standard output through the formatter; on an
// exception the captured text is passed on before the exception goes on.
inline std::string printed(const std::function<void()>& body) {
  fmt::flush_standard_output();
  testing::internal::CaptureStdout();
  try {
    body();
  } catch (...) {
    fmt::flush_standard_output();
    std::cout << testing::internal::GetCapturedStdout();
    throw;
  }
  fmt::flush_standard_output();
  return testing::internal::GetCapturedStdout();
}

// The Boolean next-state functions of the compiled program, listed as the
// verification loop lists them.
inline void boolean_transitions() { Verification::liste_transitions_bool(); }

}  // namespace engine_test
