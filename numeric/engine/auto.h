#pragma once
// The automaton of locations the numeric verifier computes on: a graph whose
// vertices are location numbers labelled by the region each stands for, and
// whose edges carry the sequence executed when the arc is taken. Labels are
// mutable records shared between the successive versions of the persistent
// graph: the analyses, the refinement and the division update them in place
// and replace the graph itself.
#include <memory>

#include "numeric/containers/graph.h"
#include "numeric/containers/setlist.h"
#include "numeric/dd/dd.h"
#include "numeric/engine/seq.h"
#include "numeric/base/failure.h"
#include "numeric/model/etat.h"
#include "numeric/polyhedra/matrix.h"

namespace numeric {

namespace fmt {
class Formatter;
}

namespace Auto {

struct LocationLabel {
  Etat def;                 // the region of states the location stands for
  Bdd::t ass;               // the states of the location from which some arc leaves
  Bdd::t cube;              // positive cube of the constraints still worth deciding here
  polyhedra::Matrix mcont;  // rows for limited widening; 0 x 0 until prepared
};

struct ArcLabel {
  Bdd::t ass;   // the source states and inputs for which the arc is taken
  Bdd::t cube;  // positive cube of the constraints the precondition leaves open
  Seq::t seq;   // what the arc executes
  Etat pre;
  Etat post;     // inputs forgotten
  Bdd::t fpost;  // the post value as a formula, false until the first refinement
};

using Location = std::shared_ptr<LocationLabel>;
using Arc = std::shared_ptr<ArcLabel>;
using Automaton = Graph<int, Location, Arc>;

// Thrown when an arc carries no behaviour and must not be in the automaton.
struct Empty : Control {
  Empty() : Control("Auto.Arc.Empty") {}
};

enum class Direction { forward, backward, both };

// {def = bottom, ass = true, cube = true, mcont = 0 x 0}.
Location default_location();
void print_location(fmt::Formatter& f, const Location& l);

// {ass = true, cube = true, seq = empty, pre = post = bottom, fpost = false}.
Arc default_arc();
// The same fields, with a copy of the sequence of its own.
Arc copy_arc(const Arc& a);
void print_arc(fmt::Formatter& f, const Arc& a);
void print_arc_name(fmt::Formatter& f, const std::pair<int, int>& st);

// The part of a condition on the source region that still holds when the
// discrete step is taken: all of it without a continuous part; with one, only
// its Boolean part, since time may have moved the numeric variables and the
// arc's condition is tested after the elapse.
Bdd::t at_step(const Bdd::t& x);
// The condition that a discrete step asks of the state it is taken from,
// given the condition x of the location where the step starts: x itself
// without a continuous part. With one, the step follows a time elapse, so
// only the Boolean part of x is left, and of the property only the assertion
// is asked: good is checked on the state that the step reaches, not on the
// states the elapse passes through.
Bdd::t step_condition(const Bdd::t& x);

void update_post(const Etat& source, ArcLabel& arc);
void update_pre(ArcLabel& arc, const Etat& target);
// Refines the arc against the definitions of its source and target; throws
// Empty when nothing of the arc is left.
void raffine_seq(Direction d, const Etat& source, ArcLabel& arc, const Etat& target);
// Completes a record whose `ass` and `cube` the caller has set into the
// label of the arc; throws Empty when there is no such arc.
void make(const Etat& source, ArcLabel& arc, const Etat& target);

// The process-wide initial and final sets of locations.
extern SetList<int> initial;
extern SetList<int> final_;
int next_location();
void reset_locations();
// Processor seconds spent in making and refining arcs.
extern double arc_time;
// Processor seconds (user plus system) used by the process so far.
double processor_time();

void print(fmt::Formatter& f, const Automaton& a);
// Fails with a division by zero on an automaton without locations or arcs.
void print_stats(fmt::Formatter& f, const Automaton& a);
void prepare_widening(const Automaton& a);

}  // namespace Auto

}  // namespace numeric
