/*
 * Combines abstract states, each a BDD paired with a polyhedron. Meet and the two intersections
 * with a condition return bottom of the same dimension whenever a part they compute comes out
 * empty. Join passes bottom through and otherwise takes the BDD union and the convex hull.
 */
#pragma once
// The operations of abstract values that the engine uses: meet, join and
// intersection with a condition.
#include "numeric/model/abstract_values.h"
#include "numeric/model/correspondences.h"

namespace numeric::lattice {

inline Etat bottom_like(const Etat& e) { return Etat::bottom(e.poly.dim()); }

inline Etat meet(const Etat& a, const Etat& b) {
  const Bdd::t bdd = Bdd::dand(a.bdd, b.bdd);
  if (Bdd::is_false(bdd)) return bottom_like(a);
  polyhedra::Poly p = polyhedra::Poly::intersection(a.poly, b.poly);
  if (p.is_empty()) return bottom_like(a);
  return {bdd, p};
}

inline Etat join(const Etat& a, const Etat& b) {
  if (Etat::is_bottom(a)) return b;
  if (Etat::is_bottom(b)) return a;
  return {Bdd::dor(a.bdd, b.bdd), polyhedra::Poly::convex_hull(a.poly, b.poly)};
}

inline Etat and_bool(const Etat& e, const Bdd::t& b) {
  const Bdd::t bdd = Bdd::dand(e.bdd, b);
  if (Bdd::is_false(bdd)) return bottom_like(e);
  return {bdd, e.poly};
}

inline Etat and_num(const Etat& e, int id, bool sign) {
  polyhedra::Vector c = CCorresp::vector_of_id(id, sign);
  const int columns = e.poly.dim() + NCorresp::table.first_dim;
  // The constraint vector may have fewer columns than the polyhedron's dimension plus first_dim,
  // so it is padded with new columns first.
  if (c.length() < columns) c = polyhedra::Vector::add_dims(columns - c.length(), c);
  polyhedra::Poly p = polyhedra::Poly::add_constraint(e.poly, c);
  if (p.is_empty()) return bottom_like(e);
  return {e.bdd, p};
}

}  // namespace numeric::lattice
