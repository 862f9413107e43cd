#pragma once
// The Boolean part of the program alone: one-step image and pre-image of
// sets of Boolean states through the next-state functions, and the forward
// and backward reachability built on them. No transition relation is built:
// the image splits the vector of next-state functions variable by variable.
#include <utility>
#include <vector>

#include "numeric/dd/dd.h"

namespace numeric::BAnalyse {

// Pairs (x, g): x the index of the current copy of a Boolean state variable,
// g the BDD of its next value.
using Pairs = std::vector<std::pair<int, Bdd::t>>;

// The set of value vectors, over the x, that the functions g take together.
Bdd::t postcondition(const Pairs& l);
// Whether the functions at equal positions are the same diagrams.
bool post(const Pairs& l1, const Pairs& l0);
// f with every x replaced by its g, simultaneously.
Bdd::t precondition(const Bdd::t& f, const Pairs& l);

// Image and pre-image through the program's Boolean next-state functions.
Bdd::t bpost(const Bdd::t& f);
Bdd::t bpre(const Bdd::t& f);
Bdd::t bpost_and(const Bdd::t& a, const Bdd::t& b);
Bdd::t bpre_states(const Bdd::t& a, const Bdd::t& b);
// Least set containing `initial` and closed under the image of its
// intersection with `c`; sorts the next-state functions by variable level.
Bdd::t banalyse_avant(const Bdd::t& initial, const Bdd::t& c);
// Least set containing `target` and closed under the state pre-image
// restricted to `c`.
Bdd::t banalyse_arriere(const Bdd::t& c, const Bdd::t& target);

}  // namespace numeric::BAnalyse
