#pragma once
// The choice of divisions: which locations to split, and along which
// condition, when neither analysis of a cycle proves the property.
#include <utility>
#include <vector>

#include "numeric/engine/auto.h"

namespace numeric::Heuristique {

// (location, condition) pairs, the last selected first; empty when no
// heuristic finds a condition.
std::vector<std::pair<int, Bdd::t>> choix_divisions(const Auto::Automaton& a);

}  // namespace numeric::Heuristique
