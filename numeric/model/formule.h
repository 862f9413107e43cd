#pragma once
// Formulas of the numeric verifier: BDDs over constraint variables (below 300)
// and Boolean program variables (from 300 on). Conversions of their constraint
// parts to polyhedra, and normalisations that cut the paths whose constraints
// have no common solution, recording each such discovery in the care set.
#include <vector>

#include "numeric/dd/dd.h"
#include "numeric/model/etat.h"
#include "numeric/polyhedra/poly.h"

namespace numeric::Formule {

// One element of the partition of a formula: its BDD, the Boolean part left
// once its constraint literals are fixed, and their polyhedron.
struct Element {
  Bdd::t bdd;
  Bdd::t boolean;
  polyhedra::Poly poly;
};

// The polyhedron of the constraint literals of a monomial, with `extra`
// further dimensions, minimised.
polyhedra::Poly poly_of_monome(int extra, const Bdd::t& monome);
std::vector<Element> partition_of_bdd(const Bdd::t& f);
// The conjunction of the literals that p decides among the constraints of the
// support cube: positive where p lies in the constraint's half-space (or on
// its boundary), negative where p is disjoint from it; false for an empty p.
Bdd::t monome_of_poly(const Bdd::t& support, const polyhedra::Poly& p);
// cond simplified under the value etat: the care set, the constraints etat's
// polyhedron decides and, below them, etat's Boolean part.
Bdd::t simplifie_cond_etat(const Etat& etat, const Bdd::t& cond);
Bdd::t normalise_bdd(const Bdd::t& f);
Idd::t normalise_vdd(const Idd::t& d);

}  // namespace numeric::Formule
