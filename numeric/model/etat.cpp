/*
 * Implements the lattice operations on Etat values, each a pair of a BDD over Boolean variables
 * and a polyhedron over numeric columns. Bottom tests look at the BDD first; when they find the
 * polyhedron empty, they write false into the mutable BDD, so later checks stop at the cheap test.
 * A condition is either a BDD, handled by BDD conjunction, or a registered constraint looked up in
 * CCorresp and padded to the polyhedron's row width. Results found empty come back as the shared
 * bottom_constant, whose dimension need not match, which is why comparisons treat bottoms of any
 * dimension alike.
 */
#include "numeric/model/etat.h"

#include <algorithm>

#include "numeric/base/failure.h"
#include "numeric/format/format.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/common.h"
#include "numeric/model/impression.h"
#include "numeric/model/option.h"
#include "numeric/polyhedra/text.h"

namespace numeric {

namespace pl = polyhedra;

Etat Etat::bottom(int n) { return {Bdd::dfalse(), pl::Poly::empty(n)}; }

Etat Etat::top(int n) { return {Bdd::dtrue(), pl::Poly::universe(n)}; }

namespace {

// The vector of one side of a registered constraint, extended by zero columns
// to the width of p's rows when p has extra dimensions.
pl::Vector constraint_of(const NumCond& c, const pl::Poly& p, const char* name) {
  if (!CCorresp::is_constraint_index(c.id)) throw Failure(name);
  const pl::Vector& v = CCorresp::vector_of_id(c.id, c.sign);
  // Counts the columns p's rows have beyond the vector, taking the row width as p.dim() +
  // Common::dec(); with dim 4, dec 2 and a vector of length 5, one zero column is appended, and a
  // vector at least as wide is returned unchanged.
  const int extra = p.dim() + Common::dec() - v.length();
  return extra > 0 ? pl::Vector::add_dims(extra, v) : v;
}

}  // namespace

Etat Etat::bottom_constant() { return {Bdd::dfalse(), Common::empty_poly()}; }

// Only the recorded status is read, so a polyhedron whose emptiness has not yet been computed
// answers false here, where is_bottom would find it empty.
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
  // is_empty may compute; once it finds the polyhedron empty, the BDD is set to false so the next
  // call returns at the first test.
  if (e.poly.is_empty()) {
    e.bdd = Bdd::dfalse();
    return true;
  }
  return false;
}

bool Etat::is_top(const Etat& e) { return Bdd::is_true(e.bdd) && e.poly.is_universe(); }

void Etat::canonicalise(const Etat& e) {
  // A false BDD skips the emptiness test and the polyhedron is still minimised; only a non-false
  // BDD over an empty polyhedron is rewritten.
  if (!Bdd::is_false(e.bdd) && e.poly.is_empty())
    e.bdd = Bdd::dfalse();
  else
    e.poly.minimize();
}

bool Etat::is_equal(const Etat& e1, const Etat& e2) {
  // Different BDDs can still denote equal values when both sides are bottom, for instance (false,
  // P) and (B, empty); equal false BDDs return before the polyhedra, possibly of other dimensions,
  // are compared.
  if (!Dd::is_equal(e1.bdd, e2.bdd)) return is_bottom(e1) && is_bottom(e2);
  if (Bdd::is_false(e1.bdd)) return true;
  return pl::Poly::is_equal(e1.poly, e2.poly);
}

bool Etat::is_leq(const Etat& e1, const Etat& e2) {
  // Tested first, so a bottom e1 of another dimension, such as bottom_constant, never reaches the
  // polyhedron inclusion.
  if (is_bottom(e1)) return true;
  return Bdd::is_leq(e1.bdd, e2.bdd) && pl::Poly::is_included_in(e1.poly, e2.poly);
}

Etat::Position Etat::etat_versus_cond(const Etat& e, const Cond& cond) {
  if (const auto* b = std::get_if<BoolCond>(&cond)) {
    if (Bdd::is_inter_empty(e.bdd, b->bdd)) return disjoint;
    if (Bdd::is_inter_empty(e.bdd, Bdd::dnot(b->bdd))) return included;
    return both_sides;
  }
  const pl::Vector c = constraint_of(std::get<NumCond>(cond), e.poly, "Etat.etat_versus_cond");
  // An empty polyhedron lies in every half-space; the shared bottom has its
  // own dimension.
  if (e.poly.status() == 1) return included;
  // Codes 1 and 3 count as inside the half-space, 2 as disjoint, anything else as straddling;
  // monome_of_poly in formule.cpp reads the same codes.
  switch (pl::Poly::poly_versus_constraint(e.poly, c)) {
    case 1:
    case 3:
      return included;
    case 2:
      return disjoint;
    default:
      return both_sides;
  }
}

Etat Etat::etat_and_cond(const Etat& e, const Cond& cond) {
  if (const auto* b = std::get_if<BoolCond>(&cond)) {
    Bdd::t f = Bdd::dand(e.bdd, b->bdd);
    // A false conjunction yields the shared bottom rather than (false, e.poly).
    if (Bdd::is_false(f)) return bottom_constant();
    return {std::move(f), e.poly};
  }
  const pl::Vector c = constraint_of(std::get<NumCond>(cond), e.poly, "Etat.etat_versus_cond");
  // The added constraint can empty the polyhedron; that case is also replaced by the shared
  // bottom.
  pl::Poly p = pl::Poly::add_constraint(e.poly, c);
  if (p.is_empty()) return bottom_constant();
  return {e.bdd, std::move(p)};
}

Etat Etat::join(const Etat& e1, const Etat& e2) {
  // A bottom operand is dropped whole, so the result has the other operand's dimension.
  if (is_bottom(e1)) return e2;
  if (is_bottom(e2)) return e1;
  // The analysis reads every join at once (inclusion, constraint count): computing
  // it here keeps a stop for table space where the join is asked for.
  Bdd::t bdd = Bdd::dor(e1.bdd, e2.bdd);
  pl::Poly hull = pl::Poly::convex_hull(e1.poly, e2.poly);
  hull.minimize();
  return {std::move(bdd), std::move(hull)};
}

Etat Etat::meet(const Etat& e1, const Etat& e2) {
  // The Boolean parts are intersected first, sparing the polyhedron intersection when they already
  // exclude each other.
  Bdd::t f = Bdd::dand(e1.bdd, e2.bdd);
  if (Bdd::is_false(f)) return bottom_constant();
  pl::Poly p = pl::Poly::intersection(e1.poly, e2.poly);
  if (p.is_empty()) return bottom_constant();
  return {std::move(f), std::move(p)};
}

Etat Etat::widening(const Etat& e1, const Etat& e2) {
  if (is_bottom(e1)) return e2;
  // A bottom e1 has returned above, so only a non-bottom e1 that is not below e2 fails.
  if (!is_leq(e1, e2)) throw Failure("etat : widening");
  return {e2.bdd, pl::Poly::widening(e1.poly, e2.poly)};
}

Etat Etat::limited_widening(const Etat& e1, const Etat& e2, const pl::Matrix& m) {
  if (is_bottom(e1)) return e2;
  if (!is_leq(e1, e2)) {
    fmt::printf("etata = %a@.etatb = %a@.", print, e1, print, e2);
    throw Failure("etat : limited_widening");
  }
  // An empty m leaves nothing to keep, so the plain widening is used.
  if (m.nbrows() == 0) return {e2.bdd, pl::Poly::widening(e1.poly, e2.poly)};
  return {e2.bdd, pl::Poly::limited_widening(e1.poly, e2.poly, m)};
}

Etat Etat::add_dims_and_project(int n, const Etat& e) {
  if (n <= 0) return e;
  return {e.bdd, pl::Poly::add_dims_and_project(e.poly, n)};
}

Etat Etat::add_dims_and_embed(int n, const Etat& e) {
  if (n <= 0) return e;
  return {e.bdd, pl::Poly::add_dims_and_embed(e.poly, n)};
}

Etat Etat::remove_dims(int n, const Etat& e) {
  if (n == 0) return e;
  return {e.bdd, pl::Poly::remove_dims(e.poly, n)};
}

Etat Etat::forget_inputs(const Etat& e) {
  if (is_bottom(e)) return e;
  pl::Poly p = e.poly;
  const pl::Matrix& lines = NCorresp::table.input_lines;
  if (lines.nbrows() > 0) {
    // A copy as wide as p's rows: adding frames sorts its argument in place.
    pl::Matrix m = pl::Matrix::make(lines.nbrows(), std::max(lines.nbcolumns(), p.dim() + Common::dec()));
    for (int i = 0; i < lines.nbrows(); ++i)
      for (int j = 0; j < lines.nbcolumns(); ++j) m.set_coeff(i, j, lines.coeff(i, j));
    // Adding the lines as frames makes the polyhedron unbounded along every numeric input,
    // dropping what was known of them.
    p = pl::Poly::add_frames(p, m);
  }
  // The Boolean inputs are quantified existentially out of the BDD.
  return {Bdd::exist(BCorresp::table.input_cube, e.bdd), std::move(p)};
}

void Etat::print_poly(fmt::Formatter& f, const pl::Poly& p) {
  // Counts replace the constraints only for a polyhedron not recorded empty, holding constraints
  // and having more than num_limit of them; lines are counted among the frames, so 7 frames with 2
  // lines print 5 rays.
  if (p.status() != 1 && p.holds_constraints() && p.nbconstraints() > settings.num_limit) {
    const int frames = p.holds_frames() ? p.nbframes() : 0;
    fmt::fprintf(f, "(%i eqs, %i ineqs, %i lines, %i rays)", p.nbeq(), p.nbconstraints() - p.nbeq(), p.nbline(),
                 frames - p.nbline());
    return;
  }
  pl::print_constraints(f, p);
}

void Etat::print(fmt::Formatter& f, const Etat& e) {
  // Canonicalising first lets an empty polyhedron print as "empty" and minimises any other before
  // printing.
  canonicalise(e);
  if (is_bottom(e)) {
    fmt::fprintf(f, "empty");
    return;
  }
  auto poly = [&e](fmt::Formatter& g) { print_poly(g, e.poly); };
  fmt::fprintf(f, "@[%a,@ %t@]", Impression::print_bdd, e.bdd, poly);
}

}  // namespace numeric
