#pragma once
// Division of a location of the automaton along a condition.
#include <utility>

#include "numeric/engine/auto.h"

namespace numeric::Division {

// Splits location v along c into (l1 for c, l2 for not c); arcs are remade
// from and to the two new locations, which inherit v's membership of the
// initial or final set.
std::pair<int, int> divise_sommet(Auto::Automaton& a, int v, const Bdd::t& c);

// Divisions made so far, along Boolean and along numeric conditions.
extern int nb_bool;
extern int nb_num;

}  // namespace numeric::Division
