// The choice of divisions: the heuristics in their fixed order over the
// locations that are neither initial nor final.
#include <climits>

#include "numeric/containers/scfc.h"
#include "numeric/engine/heuristique.h"
#include "numeric/format/format.h"
#include "numeric/model/option.h"

namespace numeric::Heuristique {

std::vector<std::pair<int, Bdd::t>> choix_divisions(const Auto::Automaton& g) {
  Candidates cand = g.vertices().diff(Auto::initial).diff(Auto::final_);
  Divisions divs;
  mauvaises_unions(g, cand, divs);
  if (cand.empty()) return std::vector<std::pair<int, Bdd::t>>(divs.begin(), divs.end());
  const Scfc::Order order = Scfc::composantes_scfc(g, scfc_multi(INT_MAX, g, Auto::initial.elements()));
  if (settings.show_division) fmt::printf("scfc = %a@.", ilist_printer(fmt::print_int), order);
  divisions_discriminantes(g, formules_discriminantes(g, order, cand), cand, divs);
  if (divs.empty() || settings.div_secours) {
    if (!cand.empty()) assertions_non_convexes(g, cand, divs);
    if (!cand.empty()) bposts_non_convexes(g, cand, divs);
  }
  return std::vector<std::pair<int, Bdd::t>>(divs.begin(), divs.end());
}

}  // namespace numeric::Heuristique
