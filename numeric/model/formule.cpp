/*
 * Converts between BDD formulas and polyhedra: the constraint literals along a monomial become the
 * rows of a constraint matrix, and a polyhedron becomes the literals it decides. partition_of_bdd
 * splits a formula on its constraint variables into elements, each carrying its polyhedron. The
 * two normalisations walk the constraint variables at the top of a diagram, prune branches whose
 * accumulated literals have no solution, and record each pruning in the shared care set of
 * Semantique::cells. simplifie_cond_etat prunes the same way against a value's polyhedron but
 * leaves the care set as it is.
 */
#include "numeric/model/formule.h"

#include <algorithm>

#include "numeric/base/failure.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/common.h"
#include "numeric/model/semantique.h"
#include "numeric/model/option.h"

namespace numeric::Formule {

namespace pl = polyhedra;

namespace {

bool is_constraint_var(int index) { return CCorresp::is_constraint_index(index); }
// Indices from seuil on are the Boolean program variables.
bool is_bool_var(int index) { return index >= seuil; }

// The literals of a monomial, top first.
std::vector<std::pair<int, bool>> literals(const Bdd::t& m) {
  std::vector<std::pair<int, bool>> out;
  Bdd::t f = m;
  // Follows the single non-false branch at each node; a node with both branches non-false is not a
  // monomial and fails. For x3 and not x7 the result is (3, true), (7, false).
  while (!Dd::is_cst(f)) {
    const Bdd::Inspect x = Bdd::bddinspect(f);
    const bool then_false = Bdd::is_false(x.dthen), else_false = Bdd::is_false(x.delse);
    if (!then_false && !else_false) throw Failure("formule: poly_of_monome: argument incoorect");
    out.emplace_back(x.index, !then_false);
    f = then_false ? x.delse : x.dthen;
  }
  return out;
}

// Whether the constraint literals of the path `acc` have no common solution.
bool path_empty(const Bdd::t& acc) { return poly_of_monome(0, acc).is_empty(); }

// The walk shared by both normalisations: cuts the constraint paths that are
// empty, adds each cut to the care set as an implication.
template <class Ite, class Leaf>
Dd::vnode normalise(const Dd::vnode& f, const Bdd::t& acc, const char* name, Ite ite, Leaf is_leaf_or_bool) {
  // The walk ends at a leaf or the first Boolean variable; any other top variable that is not a
  // constraint fails.
  if (is_leaf_or_bool(f)) return f;
  const int i = Dd::topvar(f);
  if (!is_constraint_var(i)) throw Failure(std::string(name) + ": 2");
  const auto [dthen, delse] = Dd::cofactors(i, f);
  const Bdd::t pos = Bdd::ithvar(i), neg = Bdd::nithvar(i);
  const Bdd::t acc_t = Bdd::dand(acc, pos), acc_e = Bdd::dand(acc, neg);
  const bool empty_t = path_empty(acc_t), empty_e = path_empty(acc_e);
  Semantique::Cells& s = Semantique::cells;
  if (empty_t && empty_e) {
    // Over integers a constraint and its negation leave a gap: -1 < v < 0.
    // A path whose rational points all lie in that gap holds no state, so it
    // is impossible, not inconsistent; its diagram is kept as it is.
    s.careset = Bdd::dand(s.careset, Bdd::dnot(acc));
    return f;
  }
  // With one side infeasible, the test node is dropped and the walk goes on down the feasible
  // child, the care set learning that the path implies the other side.
  if (empty_t) {
    s.careset = Bdd::dand(s.careset, Bdd::imply(acc, neg));
    return normalise(delse, acc_e, name, ite, is_leaf_or_bool);
  }
  if (empty_e) {
    s.careset = Bdd::dand(s.careset, Bdd::imply(acc, pos));
    return normalise(dthen, acc_t, name, ite, is_leaf_or_bool);
  }
  // With both sides feasible, the node is rebuilt through the given ite, so one walk serves both
  // BDDs and Idds.
  const Dd::vnode t = normalise(dthen, acc_t, name, ite, is_leaf_or_bool);
  const Dd::vnode e = normalise(delse, acc_e, name, ite, is_leaf_or_bool);
  return ite(pos, t, e);
}

}  // namespace

// Rows are dim + extra wide and the polyhedron has that width less first_dim dimensions. The
// leading rows put fixed coefficients in columns 0 to 2, two rows under strict and one otherwise,
// so three literals under strict give five rows.
pl::Poly poly_of_monome(int extra, const Bdd::t& m) {
  if (Bdd::is_false(m)) throw Failure("formule: poly_of_monome appele sur faux");
  const int columns = NCorresp::table.dim + extra;
  if (Bdd::is_true(m)) return pl::Poly::universe(columns - NCorresp::table.first_dim);
  const auto lits = literals(m);
  const bool strict = settings.strict;
  const int first = strict ? 2 : 1;
  pl::Matrix rows = pl::Matrix::make(static_cast<int>(lits.size()) + first, columns);
  if (strict) {
    rows.set(0, 0, 1);
    rows.set(0, 2, 1);
    rows.set(1, 0, 1);
    rows.set(1, 1, 1);
    rows.set(1, 2, -1);
  } else {
    rows.set(0, 0, 1);
    rows.set(0, 1, 1);
  }
  int r = first;
  for (const auto& [index, sign] : lits) {
    if (!is_constraint_var(index)) throw NotFound();
    const pl::Vector& v = CCorresp::vector_of_id(index, sign);
    // Coefficients beyond the row width are dropped.
    for (int j = 0; j < v.length() && j < columns; ++j) rows.set_coeff(r, j, v.coeff(j));
    ++r;
  }
  pl::Poly p = pl::Poly::of_constraints(rows);
  p.minimize();
  return p;
}

std::vector<Element> partition_of_bdd(const Bdd::t& f) {
  std::vector<Element> out;
  auto split = [&out](auto& self, const Bdd::t& path, const Bdd::t& g) -> void {
    // Takes the essential cube of g, quantifies its Boolean variables out so only constraint
    // literals join the path, and restricts g by it. If the rest still starts with a constraint
    // variable, both branches are split; otherwise the rest closes an element: the path-restricted
    // BDD, the rest, and the path's polyhedron.
    Bdd::t e = Bdd::essential(g);
    Bdd::t booleans = Bdd::dtrue();
    for (int v : Bdd::int_of_support(Dd::support(e)))
      if (is_bool_var(v)) booleans = Bdd::dand(booleans, Bdd::ithvar(v));
    e = Bdd::exist(booleans, e);
    const Bdd::t p = Bdd::dand(path, e);
    const Bdd::t h = Dd::cofactor(g, e);
    if (!Dd::is_cst(h) && is_constraint_var(Dd::topvar(h))) {
      const int i = Dd::topvar(h);
      const auto [t, el] = Dd::cofactors(i, h);
      self(self, Bdd::dand(p, Bdd::ithvar(i)), t);
      self(self, Bdd::dand(p, Bdd::nithvar(i)), el);
      return;
    }
    out.push_back({Bdd::dand(p, h), h, poly_of_monome(0, p)});
  };
  split(split, Bdd::dtrue(), f);
  // Reversed, so the elements produced last come first.
  std::reverse(out.begin(), out.end());
  return out;
}

Bdd::t monome_of_poly(const Bdd::t& support, const pl::Poly& p) {
  if (p.is_empty()) return Bdd::dfalse();
  Bdd::t m = Bdd::dtrue();
  // Each support constraint is tested on its positive vector; codes 1 and 3 add the positive
  // literal, 2 the negative one, and any other code adds none.
  for (int i : Bdd::int_of_support(support)) {
    if (!is_constraint_var(i)) throw Failure("Formule.monome_of_poly: constraint not found");
    int position;
    try {
      position = pl::Poly::poly_versus_constraint(p, CCorresp::vector_of_id(i, true));
    } catch (const InvalidArgument& e) {
      // The test's InvalidArgument is rethrown with this function's name prefixed.
      throw InvalidArgument("Formule.monome_of_poly: " + e.text());
    }
    if (position == 1 || position == 3)
      m = Bdd::dand(m, Bdd::ithvar(i));
    else if (position == 2)
      m = Bdd::dand(m, Bdd::nithvar(i));
  }
  return m;
}

namespace {

Bdd::t simplifie_par_etat(const Bdd::t& f, const pl::Poly& p, const Bdd::t& boolean) {
  if (Dd::is_cst(f)) return f;
  const int i = Dd::topvar(f);
  // Once a Boolean variable is on top, the rest is restricted by the value's BDD.
  if (BCorresp::is_bool_index(i)) return Bdd::tdrestrict(f, boolean);
  if (!is_constraint_var(i)) throw Failure("Formule.simplifie_bdd_par_etat: 2");
  const auto [dthen, delse] = Dd::cofactors(i, f);
  const pl::Poly pt = pl::Poly::add_constraint(p, CCorresp::vector_of_id(i, true));
  const pl::Poly pe = pl::Poly::add_constraint(p, CCorresp::vector_of_id(i, false));
  const bool empty_t = pt.is_empty(), empty_e = pe.is_empty();
  // Only a polyhedron inside the integer gap of constraint i is empty on both
  // sides; it holds no state, so any condition will do.
  if (empty_t && empty_e) return f;
  // An infeasible side is dropped, and the other child replaces the test node.
  if (empty_t) return simplifie_par_etat(delse, pe, boolean);
  if (empty_e) return simplifie_par_etat(dthen, pt, boolean);
  return Bdd::ite(Bdd::ithvar(i), simplifie_par_etat(dthen, pt, boolean), simplifie_par_etat(delse, pe, boolean));
}

}  // namespace

Bdd::t simplifie_cond_etat(const Etat& etat, const Bdd::t& cond) {
  // A bottom value leaves cond unchanged; an empty polyhedron is first recorded as a false BDD.
  if (Bdd::is_false(etat.bdd)) return cond;
  if (etat.poly.is_empty()) {
    etat.bdd = Bdd::dfalse();
    return cond;
  }
  // The care set is applied first, so paths already known impossible disappear before the walk.
  return simplifie_par_etat(Bdd::tdrestrict(cond, Semantique::cells.careset), etat.poly, etat.bdd);
}

Bdd::t normalise_bdd(const Bdd::t& given) {
  // The walk starts from an empty path (true) after restricting by the care set.
  const Bdd::t f = Bdd::restrict(given, Semantique::cells.careset);
  auto stop = [](const Bdd::t& g) { return Dd::is_cst(g) || is_bool_var(Dd::topvar(g)); };
  return normalise(f, Bdd::dtrue(), "Formule.simplifie_bdd_sat", Bdd::ite, stop);
}

Idd::t normalise_vdd(const Idd::t& given) {
  const Idd::t d = Idd::restrict(given, Semantique::cells.careset);
  auto stop = [](const Idd::t& g) { return Idd::inspect(g).is_leaf || is_bool_var(Dd::topvar(g)); };
  return normalise(d, Bdd::dtrue(), "Formule.simplifie_vdd_sat", Idd::ite, stop);
}

}  // namespace numeric::Formule
