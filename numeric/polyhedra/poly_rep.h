#pragma once
// The representation of a polyhedron, for the library's own files: the systems,
// their saturation matrices and the counts that minimisation establishes.
#include "numeric/polyhedra/cherni.h"
#include "numeric/polyhedra/matrix.h"
#include "numeric/polyhedra/params.h"
#include "numeric/polyhedra/poly.h"
#include "numeric/polyhedra/satmat.h"

#include <cstdio>
#include <memory>

namespace numeric::polyhedra {

// The representation. Empty: nothing held. Once minimised, the equalities are the
// first nbeq rows of C, the lines the first nbline rows of F, and satC (rows =
// frames, bits = constraints) or satF (its transpose) or both are held.
struct poly_t {
  std::unique_ptr<matrix_t> C, F;
  std::unique_ptr<satmat_t> satC, satF;
  int dim = 0;
  int nbeq = 0;
  int nbline = 0;
};

// Ends the process (status 255) when the dimensions differ, after printing both.
void poly_check_dimensions(const Poly& p1, const Poly& p2, const char* name);
void poly_print(const poly_t& p, std::FILE* out = stdout);
void poly_minimize(poly_t& p);

}  // namespace numeric::polyhedra
