#pragma once
// The cubes and the constant abstract values computed once the correspondences
// are final.
#include "numeric/dd/dd.h"
#include "numeric/model/etat.h"

namespace numeric {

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

}  // namespace numeric
