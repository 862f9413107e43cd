#pragma once
// Start-up and shared infrastructure of the numeric verifier (Common), the
// cubes computed once the correspondences are final (Calcul), and the printers
// of variables and diagrams within the size limits of the settings
// (Impression).
#include <string>

#include "numeric/dd/dd.h"
#include "numeric/model/abstract_values.h"
#include "numeric/model/correspondences.h"
#include "numeric/polyhedra/poly.h"

namespace numeric {

namespace fmt {
class Formatter;
}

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

namespace Calcul {

struct Cubes {
  Bdd::t input_vars, state_vars, cont_and_input_vars, bstate_and_input_vars, state_and_input_cont_vars;
};

extern Cubes cubes;

// Computes the cubes and the two values below from the final
// correspondences.
void calcule_constantes();

// (false, empty polyhedron) and (true, universe) over the numeric variables;
// both are (false, empty polyhedron of dimension 1) until the constants are
// computed.
const Etat& etat_bottom();
const Etat& etat_top();
// Back to the values before the constants are computed (a new program).
void reset();

}  // namespace Calcul

namespace Impression {

std::string string_of_nvar(int column);
std::string string_of_bvar(int index);
void print_bdd(fmt::Formatter& f, const Bdd::t& b);
void print_vdd(fmt::Formatter& f, const Idd::t& d);
void print_mdd(fmt::Formatter& f, const Idd::t& d);
void print_bdd_stats(fmt::Formatter& f, const Bdd::t& b);
void print_vdd_stats(fmt::Formatter& f, const Idd::t& d);
void print_mdd_stats(fmt::Formatter& f, const Idd::t& d);

// Writes markup produced by the diagram printers.
void print_markup(fmt::Formatter& f, const std::string& markup);

}  // namespace Impression

}  // namespace numeric
