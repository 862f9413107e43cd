#pragma once
// Sequentialisation: the simultaneous, conditional assignments of the
// program's transition (and its continuous evolution) rewritten, for one arc,
// into a sequence of tests and single assignments that respects the
// dependencies between them.
#include <optional>
#include <utility>
#include <vector>

#include "numeric/containers/graph.h"
#include "numeric/containers/multisetlist.h"
#include "numeric/engine/dependance.h"
#include "numeric/engine/seq.h"
#include "numeric/base/failure.h"
#include "numeric/model/semantique.h"

namespace numeric::Sequentialisation {

// The arc carries no behaviour.
class Assert : public Control {
 public:
  Assert() : Control("Sequentialisation.Assert") {}
};

// Operation graphs. A vertex is an assigned variable; its label is the
// operation that assigns it: the transition's value (`Assign`) or the copy of
// another variable (`Copy`, of the buffer `y`). An edge x -> y means that x's
// operation reads the value of y that y's operation overwrites, so x runs
// first.
using Key = Dependance::Dep;
struct Operation {
  bool is_copy = false;
  Key x;
  Value value{true, Bdd::dtrue()};  // Assign
  Key y;                            // Copy
  static Operation assign(const Key& x, const Value& v) { return {false, x, v, {}}; }
  static Operation copy(const Key& x, const Key& y) { return {true, x, Value{true, Bdd::dtrue()}, y}; }
};
struct NoLabel {};
using OpGraph = Graph<Key, Operation, NoLabel>;

OpGraph build_graph(const std::vector<Assignment>& assigns);
// The graph made acyclic by buffers, and the number of numeric buffers.
std::pair<OpGraph, int> buffer_cycles(const OpGraph& g);
OpGraph dep_restrict(const OpGraph& g, const Bdd::t& careset);
Seq::Action action_of_op(int n, const Operation& op);

// Free sequentialisation of an acyclic operation graph.
bool is_action_like(const Operation& op);
Seq::t sequentialise_libre(int n, const Etat& s, const Bdd::t& careset, OpGraph g);
// The action-like operations in schedule order (removed from g) and the
// sources left.
std::pair<std::vector<Operation>, SetList<Key>> extrait_actions(OpGraph& g);
int select_condition(const std::vector<Operation>& ops);
OpGraph select_operations(const OpGraph& g, int v);
MultiSetList<int> multiset_of_support(const Bdd::t& cube);

// The sequence of an arc from the value A under the condition B; throws
// Assert when the arc is empty.
Seq::t sequentialise(const Etat& a, const Bdd::t& b, const Transition& t);
Seq::t sequentialise_discrete(const Etat& a, const std::optional<polyhedra::Matrix>& rays, const Bdd::t& b,
                              const std::vector<Assignment>& assigns);
Seq::t open_tests(int k, const Etat& a, const Bdd::t& g, const Bdd::t& b, const std::optional<polyhedra::Matrix>& rays,
                  const std::vector<Assignment>& assigns);

// Continuous evolution.
Seq::t sequentialise_continuous(const Etat& a, const Bdd::t& b, const Idd::t& inv, const Idd::t& der,
                                const std::vector<Assignment>& assigns);
// The rays of the directions a derivative region allows, and the same rays
// reversed.
std::pair<polyhedra::Matrix, polyhedra::Matrix> generate_rays_from_constraints(const polyhedra::Matrix& m);
// P with its strict constraints made non-strict where a ray leaves them.
polyhedra::Poly relax_vs_derivative(const polyhedra::Poly& p, const polyhedra::Matrix& rays);

}  // namespace numeric::Sequentialisation
