#pragma once
// The compiled program: its transition (assignments of diagrams to state
// variables and an optional continuous part) and the process-wide cells of its
// semantics (care set, initial states, assertion, good and bad states).
#include <optional>
#include <utility>
#include <vector>

#include "numeric/dd/dd.h"

namespace numeric {

namespace fmt {
class Formatter;
}

// The target of an assignment: the decision-diagram index of a Boolean state
// variable's current value, or the column of a numeric state variable.
struct Target {
  bool is_bool;
  int index;
  friend bool operator==(const Target&, const Target&) = default;
};

// A BDD for a Boolean target, a value diagram for a numeric one.
struct Value {
  bool is_bool;
  Dd::vnode diagram;
};

struct Assignment {
  Target target;
  Value value;
};

struct ContinuousPart {
  Idd::t invariant, derivative;  // matrix diagrams
  Bdd::t urgent;
};

struct Transition {
  std::vector<Assignment> assigns;
  std::optional<ContinuousPart> continuous;

  // The value of the first assignment to `target`.
  static const Value& affectation_of_id(const Target& target, const std::vector<Assignment>& assigns);
  // Whether the assignment leaves its variable unchanged: the BDD is the
  // variable itself, or the value diagram is the single leaf x with
  // denominator 1.
  static bool is_affectation_identity(const Target& target, const Value& value);
  static bool is_bool_identity(int index, const Bdd::t& value);
  static bool is_num_identity(int column, const Idd::t& value);
  static std::vector<Assignment> cofactor(const std::vector<Assignment>& assigns, const Bdd::t& cube);
  static std::vector<Assignment> simplifie(const std::vector<Assignment>& assigns, const Bdd::t& careset);
  static ContinuousPart simplifie_continu(const ContinuousPart& c, const Bdd::t& careset);
  static Transition restrict(const Transition& t, const Bdd::t& careset);
  static ContinuousPart default_continuous();

  static void print_var(fmt::Formatter& f, const Target& target);
  static void print(fmt::Formatter& f, const Assignment& a);
  static void print_assigns(fmt::Formatter& f, const std::vector<Assignment>& assigns);
  static void print_continu(fmt::Formatter& f, const std::optional<ContinuousPart>& c);
  static void print_transition(fmt::Formatter& f, const Transition& t);
};

namespace Semantique {

struct Cells {
  Bdd::t careset = Bdd::dtrue();
  Transition transition;
  Bdd::t initial = Bdd::dfalse();
  Bdd::t assertion = Bdd::dfalse();
  Bdd::t good = Bdd::dfalse();
  Bdd::t bad = Bdd::dtrue();
  // The assertion alone, without good: what a discrete step asks of the
  // state it is taken from when a time elapse comes before it.
  Bdd::t step_assertion = Bdd::dfalse();
  // (current copy of a Boolean state variable, its next-state function).
  std::vector<std::pair<int, Bdd::t>> bdd_transitions;
};

extern Cells cells;

// Empties the cells (a new program).
void reset();
// Renames the constraint variables of every diagram of the program by the
// pairs (old identifier, new identifier), then rebuilds the care set from
// the parallel sets of constraints.
void ordonne_careset(const std::vector<std::pair<int, int>>& renaming);
void print(fmt::Formatter& f);
void print_corresp(fmt::Formatter& f);
void print_ordre(fmt::Formatter& f);

}  // namespace Semantique

}  // namespace numeric
