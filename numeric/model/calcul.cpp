/*
 * Holds the cubes and the bottom and top abstract values shared by the analysis. The values are
 * created on first use and keep their placeholder form until calcule_constantes runs. That call
 * reads the Boolean and constraint cubes and the numeric dimension count, so it must follow the
 * final correspondence tables.
 */
#include "numeric/model/calcul.h"

#include <memory>

#include "numeric/base/failure.h"
#include "numeric/format/format.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/option.h"
#include "numeric/model/var.h"
#include "numeric/polyhedra/poly.h"
#include "numeric/polyhedra/text.h"

namespace numeric {

namespace pl = polyhedra;

namespace Calcul {

Cubes cubes;

namespace {

struct Values {
  Etat bottom = Etat::bottom_constant();
  Etat top = Etat::bottom_constant();
};

std::unique_ptr<Values> values;

Values& the_values() {
  if (!values) values = std::make_unique<Values>();
  return *values;
}

}  // namespace

const Etat& etat_bottom() { return the_values().bottom; }
const Etat& etat_top() { return the_values().top; }

void reset() {
  cubes = Cubes{};
  the_values() = Values{};
}

void calcule_constantes() {
  Cubes c;
  c.state_vars = Bdd::dand(BCorresp::table.state_cube, CCorresp::table.state_cont_cube);
  c.input_vars = Bdd::dand(BCorresp::table.input_cube, CCorresp::table.input_cont_cube);
  c.cont_and_input_vars = Bdd::dand(CCorresp::table.state_cont_cube, c.input_vars);
  c.bstate_and_input_vars = Bdd::dand(BCorresp::table.state_cube, c.input_vars);
  c.state_and_input_cont_vars = Bdd::dand(c.state_vars, CCorresp::table.input_cont_cube);
  // The cubes are built in a local and moved in, so a throwing BDD operation leaves the previous
  // cubes in place.
  cubes = std::move(c);
  Values& v = the_values();
  v.bottom = Etat::bottom(NCorresp::table.nb_dims);
  v.top = Etat::top(NCorresp::table.nb_dims);
}

}  // namespace Calcul

}  // namespace numeric
