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

// A convex hull asked for but not yet computed: copies of what the incremental
// conversion reads, taken when the hull was asked for, so that computing it later
// gives the same rows in the same order whatever happens to the arguments meanwhile.
// The widening reads the hull's frames from here without converting it.
struct pending_hull {
  std::unique_ptr<matrix_t> F, C;             // the base's frames (sorted) and constraints
  std::unique_ptr<satmat_t> satF;             // rows = C, bits follow F's order
  int nbeq = 0;                               // the base's equalities
  std::unique_ptr<matrix_t> otherF, otherC;   // the other argument's minimal systems
  std::weak_ptr<const poly_t> first, second;  // the arguments, to know them again
};

// A widening by a hull not yet computed holds the rows of the widening by the
// computed hull in another order. Its arguments are kept to give the rows in the
// widening's own order when they are first read as held; a conversion sorts the
// rows before anything else, so converting drops them without computing the hull.
struct deferred_order {
  Poly older, newer;
};

// The representation. Empty: nothing held. A deferred hull holds only `pending`
// until something reads it (Poly::rep computes it). Once minimised, the equalities are the
// first nbeq rows of C, the lines the first nbline rows of F, and satC (rows =
// frames, bits = constraints) or satF (its transpose) or both are held. A
// widening's constraints may wait for their order (`order`, Poly::rep settles it).
struct poly_t {
  std::unique_ptr<matrix_t> C, F;
  std::unique_ptr<satmat_t> satC, satF;
  int dim = 0;
  int nbeq = 0;
  int nbline = 0;
  std::unique_ptr<pending_hull> pending;
  std::unique_ptr<deferred_order> order;
};

// Ends the process (status 255) when the dimensions differ, after printing both.
void poly_check_dimensions(const Poly& p1, const Poly& p2, const char* name);
void poly_print(const poly_t& p, std::FILE* out = stdout);
void poly_minimize(poly_t& p);
// Computes a deferred hull in place.
void poly_settle(poly_t& p);
// Puts the constraints of a widening by a hull not yet computed in the widening's order.
void poly_order_widening(poly_t& p);

}  // namespace numeric::polyhedra
