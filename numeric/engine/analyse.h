#pragma once
// The fixpoint engine: forward and backward analyses over the automaton of
// locations, with widening at the heads of nested components and a bounded
// number of descending passes. Each analysis prunes the automaton and gives
// its surviving locations and arcs the computed values.
#include "numeric/engine/auto.h"

namespace numeric::Analyse {

// Thrown when no final location (forward) or no initial location (backward)
// survives an analysis: the property holds.
struct Succes {};

void analyse_avant(Auto::Automaton& a);
void analyse_arriere(Auto::Automaton& a);

}  // namespace numeric::Analyse
