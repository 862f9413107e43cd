#pragma once
// Abstract values of the numeric verifier: a BDD over the Boolean program
// variables paired with a convex polyhedron over the numeric variables. A
// value is bottom when its BDD is false or its polyhedron is empty; the only
// change made in place sets the BDD to false once the polyhedron is found
// empty, which keeps the value's meaning.
#include <variant>

#include "numeric/dd/dd.h"
#include "numeric/polyhedra/poly.h"

namespace numeric {

namespace fmt {
class Formatter;
}

// A condition: a formula over Boolean variables, or one side of a registered
// constraint (sign true for its positive form).
struct BoolCond {
  Bdd::t bdd;
};
struct NumCond {
  int id;
  bool sign;
};
using Cond = std::variant<BoolCond, NumCond>;

struct Etat {
  mutable Bdd::t bdd;
  polyhedra::Poly poly;

  // The position of a value relative to a condition.
  enum Position { both_sides = 0, included = 1, disjoint = 2 };

  // (false, empty polyhedron of dimension n) and (true, universe of dimension n).
  static Etat bottom(int n);
  static Etat top(int n);
  // The BDD is false, or the polyhedron is empty without computation.
  static bool is_bottom_fast(const Etat& e);
  static bool is_bottom(const Etat& e);
  static bool is_top(const Etat& e);
  // The shared bottom: (false, empty polyhedron of dimension 1).
  static Etat bottom_constant();

  // Two bottom values are equal, whatever their dimensions.
  static bool is_equal(const Etat& e1, const Etat& e2);
  // A bottom e1 is below everything, whatever its dimension.
  static bool is_leq(const Etat& e1, const Etat& e2);
  // Fails for an unknown constraint identifier.
  static Position etat_versus_cond(const Etat& e, const Cond& cond);
  static Etat etat_and_cond(const Etat& e, const Cond& cond);
  static Etat join(const Etat& e1, const Etat& e2);
  static Etat meet(const Etat& e1, const Etat& e2);
  // e1 must be below e2; e2 when e1 is bottom. The BDD is e2's.
  static Etat widening(const Etat& e1, const Etat& e2);
  // The same, keeping the rows of m that e2 satisfies.
  static Etat limited_widening(const Etat& e1, const Etat& e2, const polyhedra::Matrix& m);
  // n dimensions appended, fixed to 0 or unconstrained; nothing for n <= 0.
  static Etat add_dims_and_project(int n, const Etat& e);
  static Etat add_dims_and_embed(int n, const Etat& e);
  // The last n dimensions removed.
  static Etat remove_dims(int n, const Etat& e);
  // The numeric and Boolean inputs freed.
  static Etat forget_inputs(const Etat& e);

  // Sets the BDD to false when the polyhedron is empty, else minimises it.
  static void canonicalise(const Etat& e);
  // "empty", or the BDD and the polyhedron.
  static void print(fmt::Formatter& f, const Etat& e);
  // The constraints of a polyhedron, or their counts beyond the size limit.
  static void print_poly(fmt::Formatter& f, const polyhedra::Poly& p);
};

}  // namespace numeric
