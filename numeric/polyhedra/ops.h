#pragma once
// Helpers shared by the operations on polyhedra (not part of the public interface).
#include "numeric/polyhedra/poly_rep.h"

namespace numeric::polyhedra {

// A new polyhedron holding copies of every part held by p, counts included.
Poly poly_copy(const poly_t& p);

// Position of the frames F (lines first or not: kind 0 marks a line) relative to the
// constraint c: the codes of Poly::poly_versus_constraint for a non-empty polyhedron.
int frames_versus_constraint(const matrix_t& F, const Coeff* c);
// Whether the polyhedron the frames F generate lies in the half-space c >= 0 (codes 1 and 3).
inline bool frames_satisfy(const matrix_t& F, const Coeff* c) {
  const int code = frames_versus_constraint(F, c);
  return code == 1 || code == 3;
}
// Whether every frame of F satisfies every constraint of C (the polyhedron the
// frames generate lies in the one the constraints define).
bool frames_within(const matrix_t& F, const matrix_t& C);
// Writes the positivity constraints of the homogenising coordinate into the first
// veltra_dec - 1 rows of m, as the universe holds them.
void write_positivity(matrix_t& m);

// Fails like the creation of a polyhedron when a row of n columns is out of bounds.
[[noreturn]] void poly_creation_failure();

}  // namespace numeric::polyhedra
