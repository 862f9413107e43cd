#pragma once
// The proof: initial checks, the first automaton, then cycles of forward and
// backward analyses and divisions until success or failure is reported.
namespace numeric::Verification {

// Thrown to end the run once the proof has nothing more to print.
struct Exit {};

// Prints the verdict, or ends early (initial states outside the property);
// returns normally in both cases.
void verification();

}  // namespace numeric::Verification
