#pragma once
// Post- and preconditions: a sequence run abstractly on an abstract value,
// forward or backward. Every point passed records the value that reaches it
// in its `acc`. The exact variants evaluate the conditions of the tests; the
// fast ones, used by the fixpoint iterations, rely on the values recorded at
// the points and also tell whether part of the arc has come to life.
#include <utility>

#include "numeric/engine/seq.h"

namespace numeric::Postpre {

Etat post_action(const Seq::Action& a, const Etat& s);
Etat pre_action(const Seq::Action& a, const Etat& s);
Etat post_seq(const Etat& s, const Seq::t& seq);
Etat pre_seq(const Seq::t& seq, const Etat& s);
// The value and whether a path whose first point held the empty value now
// carries a non-empty value to its end.
std::pair<Etat, bool> post_transfer(const Etat& s, const Seq::t& seq);
std::pair<Etat, bool> pre_transfer(const Seq::t& seq, const Etat& s);
// True on the paths of the tests that pass a point whose `acc` is empty.
Bdd::t dead_condition(const Seq::t& seq);

}  // namespace numeric::Postpre
