/*
 * Implements the constructors, emptiness tests, canonical form and printing of abstract values.
 * The emptiness tests and canonicalise take the value as const, but once the polyhedron is found
 * empty they set its mutable BDD to false. Later tests then stop at the cheap Bdd::is_false check.
 * print canonicalises before it tests.
 */
#include "numeric/model/abstract_values.h"

#include "numeric/format/format.h"
#include "numeric/model/printers.h"
#include "numeric/model/settings.h"

namespace numeric {

namespace pl = polyhedra;

Etat Etat::bottom(int n) { return {Bdd::dfalse(), pl::Poly::empty(n)}; }

Etat Etat::top(int n) { return {Bdd::dtrue(), pl::Poly::universe(n)}; }

bool Etat::is_bottom_fast(const Etat& e) {
  if (Bdd::is_false(e.bdd)) return true;
  if (e.poly.status() == 1) {
    e.bdd = Bdd::dfalse();
    return true;
  }
  return false;
}

bool Etat::is_bottom(const Etat& e) {
  if (Bdd::is_false(e.bdd)) return true;
  // This test may compute, so an empty result is recorded in the BDD to avoid computing it again.
  if (e.poly.is_empty()) {
    e.bdd = Bdd::dfalse();
    return true;
  }
  return false;
}

bool Etat::is_top(const Etat& e) { return Bdd::is_true(e.bdd) && e.poly.is_universe(); }

void Etat::canonicalise(const Etat& e) {
  // When the BDD is already false, the emptiness test is skipped and the polyhedron is minimised
  // instead.
  if (!Bdd::is_false(e.bdd) && e.poly.is_empty())
    e.bdd = Bdd::dfalse();
  else
    e.poly.minimize();
}

void Etat::print_poly(fmt::Formatter& f, const pl::Poly& p) {
  if (p.status() == 1) {
    fmt::fprintf(f, "empty");
    return;
  }
  const auto constraints = p.constraints();
  if (!constraints) {
    fmt::fprintf(f, "constraints not available");
    return;
  }
  if (p.nbconstraints() > settings.num_limit) {
    const int frames = p.frames() ? p.nbframes() : 0;
    fmt::fprintf(f, "(%i eqs, %i ineqs, %i lines, %i rays)", p.nbeq(), p.nbconstraints() - p.nbeq(), p.nbline(),
                 frames - p.nbline());
    return;
  }
  Impression::print_constraints(f, *constraints);
}

void Etat::print(fmt::Formatter& f, const Etat& e) {
  canonicalise(e);
  if (is_bottom(e)) {
    fmt::fprintf(f, "empty");
    return;
  }
  auto poly = [&e](fmt::Formatter& g) { print_poly(g, e.poly); };
  fmt::fprintf(f, "@[%a,@ %t@]", Impression::print_bdd, e.bdd, poly);
}

}  // namespace numeric
