#pragma once
// The proof: initial checks, the first automaton, then cycles of forward and
// backward analyses and divisions until success or failure is reported.
#include <vector>

#include "numeric/engine/auto.h"
#include "numeric/model/formule.h"

namespace numeric::Verification {

// Thrown to end the run once the proof has nothing more to print.
struct Exit {};

// Prints the verdict, or ends early (initial states outside the property);
// returns normally in both cases.
void verification();

// The steps of the proof, in the order `verification` runs them; each may
// throw Exit once a verdict (or the early end) has been printed.

// Checks the initial states, restricts the transition by the assertion and
// narrows good and the assertion (with the optional Boolean analysis).
void debut_verification();

struct Partition {
  std::vector<Formule::Element> init, good, bad;
};
Partition partition_initiale();

// Final locations first, then initial, then good ones, and every arc from an
// initial or good location to a final or good one that the transition allows.
Auto::Automaton creation_automate(const Partition& p);

// Analyses and divisions until the success or the failure report.
void boucle_raffinement(Auto::Automaton& a);

// Rebuilds the Boolean next-state functions of the program from its
// transition: (state variable, function) pairs, last assignment first.
void liste_transitions_bool();

}  // namespace numeric::Verification
