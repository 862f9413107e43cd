// The operation graph of a transition: precedences between its assignments,
// cycles broken by buffers, restriction to a care set, and the action of a
// scheduled operation.
#include <climits>

#include "numeric/containers/scfc.h"
#include "numeric/engine/sequentialisation.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/common.h"
#include "numeric/model/option.h"

namespace numeric::Sequentialisation {

namespace pl = polyhedra;

namespace {

// x gets the operation op; an existing vertex keeps its edges.
OpGraph set_operation(const OpGraph& g, const Key& x, const Operation& op) {
  OpGraph out = g;
  if (const OpGraph::Vertex* r = g.vertex_map.lookup(x))
    out.vertex_map = g.vertex_map.add(x, OpGraph::Vertex{r->succ, r->pred, op});
  else
    out.vertex_map = g.vertex_map.add(x, OpGraph::Vertex{{}, {}, op});
  return out;
}

Key key_of(const Target& t) { return t.is_bool ? Key::bvar(t.index) : Key::nvar(t.index); }

Bdd::t simplify_bdd(const Bdd::t& f, const Bdd::t& care) {
  return settings.simpl_seq == SimplMode::Restrict ? Bdd::restrict(f, care) : Bdd::tdrestrict(f, care);
}

Idd::t simplify_vdd(const Idd::t& f, const Bdd::t& care) {
  return settings.simpl_seq == SimplMode::Restrict ? Idd::restrict(f, care) : Idd::tdrestrict(f, care);
}

}  // namespace

// An edge from x to d means that x reads d, which another assignment overwrites, so x must run
// first. Identity assignments are dropped, and a repeated target keeps its last operation.
// Dependences on the target itself or on unassigned variables add no edge.
OpGraph build_graph(const std::vector<Assignment>& assigns) {
  OpGraph g;
  std::vector<std::pair<Key, Dependance::Set>> recorded;
  for (const Assignment& a : assigns) {
    if (Transition::is_affectation_identity(a.target, a.value)) continue;
    const Key x = key_of(a.target);
    g = set_operation(g, x, Operation::assign(x, a.value));
    recorded.emplace_back(x, Dependance::of_op(a.value));
  }
  for (const auto& [x, deps] : recorded)
    for (const Key& d : deps)
      if (!(d == x) && g.vertex_map.lookup(d)) g = g.add_edge({x, d}, {});
  return g;
}

std::pair<OpGraph, int> buffer_cycles(const OpGraph& graph) {
  OpGraph g = graph;
  const std::vector<Key> starts = g.vertices().elements();
  const Ilist<Key> decomposition = scfc_multi(Key::nvar(INT_MAX), g, starts);
  std::vector<Key> heads;
  // A head is the first item of a nested component with more than one item, when that first item
  // is an atom. Nested levels are searched too.
  auto collect = [&heads](auto& self, const Ilist<Key>& l) -> void {
    for (const auto& item : l.items()) {
      if (item.is_atom()) continue;
      const auto& inner = item.nested().items();
      if (inner.size() > 1 && inner.front().is_atom()) heads.push_back(inner.front().atom());
      self(self, item.nested());
    }
  };
  collect(collect, decomposition);

  const int first = NCorresp::table.dim;
  int counter = first;
  // Each head v gets a buffer b that computes v's value. Numeric buffers take fresh columns
  // counting up from dim, and a Boolean buffer takes index v.index + 1. v becomes a copy of b, v's
  // reads move to b, and b precedes v, so v no longer has to run before the variables it reads.
  // With dim 10 and two numeric heads, the buffers are 10 and 11 and the count returned is 2.
  for (const Key& v : heads) {
    const Operation op = g.vertex_map.find(v).label;
    if (op.is_copy) throw Failure("sequentialisation: tamponnage");
    const Key b = v.is_num ? Key::nvar(counter++) : Key::bvar(v.index + 1);
    g = set_operation(g, v, Operation::copy(v, b));
    g = set_operation(g, b, Operation::assign(b, op.value));
    const SetList<Key> succ = g.vertex_map.find(v).succ;
    for (const Key& d : succ) {
      g = g.remove_edge({v, d});
      g = g.add_edge({b, d}, {});
    }
    g = g.add_edge({b, v}, {});
  }
  return {g, counter - first};
}

OpGraph dep_restrict(const OpGraph& graph, const Bdd::t& careset) {
  OpGraph g = graph;
  // Each assignment is simplified under the care set and removed when it becomes the identity. A
  // numeric target with a Boolean value, or the reverse, throws Failure.
  graph.iter_vertex([&](const Key& x, const Operation& op) {
    if (op.is_copy) return;
    if (x.is_num && !op.value.is_bool) {
      const Idd::t d = simplify_vdd(op.value.diagram, careset);
      if (Transition::is_num_identity(x.index, d))
        g = g.remove_vertex(x);
      else
        g = set_operation(g, x, Operation::assign(x, {false, d}));
    } else if (!x.is_num && op.value.is_bool) {
      const Bdd::t b = simplify_bdd(op.value.diagram, careset);
      if (Dd::is_equal(b, Bdd::ithvar(x.index)))
        g = g.remove_vertex(x);
      else
        g = set_operation(g, x, Operation::assign(x, {true, b}));
    } else {
      throw Failure("sequentialisation: dep_restrict");
    }
  });
  // Edges are then checked against the simplified values, iterating over a snapshot because g
  // changes. An edge stays only while its source still reads the target, or when the target is the
  // copy from that buffer.
  const OpGraph restricted = g;
  restricted.iter_vertex([&](const Key& x, const Operation& op) {
    if (op.is_copy) return;
    const Dependance::Set deps = Dependance::of_op(op.value);
    for (const Key& d : restricted.vertex_map.find(x).succ) {
      if (deps.mem(d)) continue;
      // A buffer runs before the copy into its variable, whatever it reads.
      const Operation& target = restricted.vertex_map.find(d).label;
      if (target.is_copy && target.y == x) continue;
      g = g.remove_edge({x, d});
    }
  });
  return g;
}

Seq::Action action_of_op(int n, const Operation& op) {
  if (!op.is_copy) {
    if (op.x.is_num && !op.value.is_bool) {
      const VddModule::Inspect leaf = Common::vdd_module().inspect(op.value.diagram);
      if (!leaf.is_leaf) throw Failure("sequentialisation: action_of_op");
      // The leaf vector is padded with n columns. The kind is kState for a state column and
      // kBuffer otherwise.
      const int k = NCorresp::is_state_dim(op.x.index) ? Seq::kState : Seq::kBuffer;
      return Seq::Action::nassign(op.x.index, pl::Vector::add_dims(n, *leaf.leaf), k);
    }
    if (!op.x.is_num && op.value.is_bool) {
      const int k = BCorresp::is_state_index(op.x.index) ? Seq::kState : Seq::kBuffer;
      return Seq::Action::bassign(op.x.index, op.value.diagram, k);
    }
  } else if (op.x.is_num && op.y.is_num) {
    // A numeric copy is a vector of dim + n columns with 1 in column 0 and in y's column; a
    // Boolean copy assigns y's variable. Mixed kinds throw Failure.
    pl::Vector e = pl::Vector::make(NCorresp::table.dim + n);
    e.set(0, 1);
    e.set(op.y.index, 1);
    return Seq::Action::nassign(op.x.index, e, Seq::kCopy);
  } else if (!op.x.is_num && !op.y.is_num) {
    return Seq::Action::bassign(op.x.index, Bdd::ithvar(op.y.index), Seq::kCopy);
  }
  throw Failure("sequentialise: action_of_op");
}

}  // namespace numeric::Sequentialisation
