#pragma once
// Abstract values of the numeric verifier: a BDD over the Boolean program
// variables paired with a convex polyhedron over the numeric variables. A
// value is bottom when its BDD is false or its polyhedron is empty; the only
// change made in place sets the BDD to false once the polyhedron is found
// empty, which keeps the value's meaning.
#include "numeric/dd/dd.h"
#include "numeric/polyhedra/poly.h"

namespace numeric {

namespace fmt {
class Formatter;
}

struct Etat {
  mutable Bdd::t bdd;
  polyhedra::Poly poly;

  // (false, empty polyhedron of dimension n) and (true, universe of dimension n).
  static Etat bottom(int n);
  static Etat top(int n);
  // The BDD is false, or the polyhedron is empty without computation.
  static bool is_bottom_fast(const Etat& e);
  static bool is_bottom(const Etat& e);
  static bool is_top(const Etat& e);
  // Sets the BDD to false when the polyhedron is empty, else minimises it.
  static void canonicalise(const Etat& e);
  // "empty", or the BDD and the polyhedron.
  static void print(fmt::Formatter& f, const Etat& e);
  // The constraints of a polyhedron, or their counts beyond the size limit.
  static void print_poly(fmt::Formatter& f, const polyhedra::Poly& p);
};

}  // namespace numeric
