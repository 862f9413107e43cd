#pragma once
// Start-up and shared infrastructure of the numeric verifier: the polyhedra
// library and the decision-diagram manager initialised from the settings, the
// modules of value and matrix diagrams and their leafwise operations.
#include "numeric/dd/dd.h"
#include "numeric/polyhedra/poly.h"

namespace numeric {

// Leaves of value diagrams: affine expressions.
struct VectorLeaf {
  static bool equal(const polyhedra::Vector& a, const polyhedra::Vector& b);
  static std::size_t hash(const polyhedra::Vector& a) { return a.hash(); }
  static polyhedra::Vector default_object() { return polyhedra::Vector::make(0); }
};

// Leaves of matrix diagrams: conjunctions of constraint rows.
struct MatrixLeaf {
  static bool equal(const polyhedra::Matrix& a, const polyhedra::Matrix& b);
  static std::size_t hash(const polyhedra::Matrix& a) { return a.hash(); }
  static polyhedra::Matrix default_object() { return polyhedra::Matrix::make(0, 0); }
};

using VddModule = Mtbdd::Make<polyhedra::Vector, VectorLeaf>;
using MddModule = Mtbdd::Make<polyhedra::Matrix, MatrixLeaf>;

namespace Common {

// Initialises the polyhedra library and the decision-diagram manager from the
// settings, then creates the two diagram modules and the shared constants.
// Called once, right after the settings have been read.
void initialise();

VddModule& vdd_module();
MddModule& mdd_module();
// Leafwise sum and difference of two value diagrams.
Idd::t vdd_add(const Idd::t& a, const Idd::t& b);
Idd::t vdd_sub(const Idd::t& a, const Idd::t& b);
// Every leaf multiplied by num/den (den non-zero).
Idd::t vdd_scale(const Idd::t& d, long num, long den);
// Leafwise union of constraint rows.
Idd::t mdd_and(const Idd::t& a, const Idd::t& b);
// The matrix diagram without constraint.
Idd::t mdd_true();
polyhedra::Matrix empty_matrix();
// An empty polyhedron of dimension 1.
polyhedra::Poly empty_poly();
// Leading columns of vectors: 3 in the strict mode, else 2.
int dec();

}  // namespace Common

}  // namespace numeric
