#pragma once
// What the files of the heuristics share.
#include "numeric/engine/heuristique.h"

namespace numeric::Heuristique::detail {

// A decision variable of the Boolean block (state variables, both copies,
// and Boolean inputs); the others stand for constraints.
bool is_bool_var(int v);
// d has states on both sides of the variable's condition.
bool splits(const Etat& d, int v);
// Throws Bin with the first variable common to the positive cubes k and
// category, in the variable order, that cuts d.
void scan(const Etat& d, const Bdd::t& k, const Bdd::t& category);
// f simplified for a location of definition def under care, by the
// refinement mode: restrict, top-down restrict, or the simplification by the
// location's value.
Bdd::t simplifie_raffinement(const Bdd::t& f, const Bdd::t& care, const Etat& def);

inline const Auto::LocationLabel& location(const Auto::Automaton& g, int x) { return *g.vertex_map.find(x).label; }
inline const Auto::ArcLabel& arc(const Auto::Automaton& g, int x, int y) { return *g.edge_map.find({x, y}); }

}  // namespace numeric::Heuristique::detail
