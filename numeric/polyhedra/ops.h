#pragma once
// Helpers shared by the operations on polyhedra (not part of the public interface).
#include "numeric/polyhedra/poly_rep.h"

namespace numeric::polyhedra {

// A new polyhedron holding copies of every part held by p, counts included.
Poly poly_copy(const poly_t& p);

// Position of the frames F (lines first or not: kind 0 marks a line) relative to the
// constraint c: the codes of Poly::poly_versus_constraint for a non-empty polyhedron.
int frames_versus_constraint(const matrix_t& F, const Coeff* c);

// Fails like the creation of a polyhedron when a row of n columns is out of bounds.
[[noreturn]] void poly_creation_failure();

}  // namespace numeric::polyhedra
