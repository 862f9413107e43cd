// Free sequentialisation: an acyclic operation graph scheduled into actions,
// with tests on the conditions that its value diagrams branch on.
#include "numeric/engine/sequentialisation.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/common.h"
#include "numeric/model/option.h"

namespace numeric::Sequentialisation {

namespace {

bool is_constraint(int v) { return v < CCorresp::table.nb_cont; }

bool is_single_leaf(const Value& v) { return !v.is_bool && Common::vdd_module().inspect(v.diagram).is_leaf; }

// Decides whether op must go under the test on v. Copies, single leaves and constant Boolean
// values always do. Boolean values whose top variable is at least seuil do when seq_baction is
// kSettingMax or their diagram has at most seq_baction nodes. With seq_vec, a constraint v counts
// when the support shares a variable with v's support; otherwise v must occur in the diagram.
bool depends(int v, const Operation& op) {
  if (op.is_copy) return true;
  const Dd::vnode& d = op.value.diagram;
  if (is_single_leaf(op.value) || (op.value.is_bool && Dd::is_cst(d))) return true;
  if (op.value.is_bool && Dd::topvar(d) >= seuil) {
    if (settings.seq_baction == kSettingMax) return true;
    return Dd::size(d) <= settings.seq_baction;
  }
  if (is_constraint(v) && settings.seq_vec)
    return !Bdd::is_true(Bdd::cube_inter(Dd::support(d), CCorresp::table.supp_of_id[static_cast<std::size_t>(v)]));
  return Dd::is_var_in(v, d);
}

MultiSetList<int> sum(const MultiSetList<int>& a, const MultiSetList<int>& b) { return a.union_(b); }

}  // namespace

// An operation needs no test when it is a copy, a value diagram that is a single leaf, or a
// Boolean diagram that is constant or whose top variable is at or above seuil.
bool is_action_like(const Operation& op) {
  if (op.is_copy) return true;
  if (!op.value.is_bool) return is_single_leaf(op.value);
  return Dd::is_cst(op.value.diagram) || Dd::topvar(op.value.diagram) >= seuil;
}

// Walks a cube along the branch that is not false and counts each variable once, so x3 and not x7
// gives {3:1, 7:1}. A node with no false branch is not a cube, and Failure is thrown.
MultiSetList<int> multiset_of_support(const Bdd::t& cube) {
  MultiSetList<int> m;
  Bdd::t f = cube;
  while (!Dd::is_cst(f)) {
    const Bdd::Inspect x = Bdd::bddinspect(f);
    const bool then_false = Bdd::is_false(x.dthen), else_false = Bdd::is_false(x.delse);
    if (!then_false && !else_false) throw Failure("sequentialisation: multiset_of_support");
    m = m.add({x.index, 1});
    f = then_false ? x.delse : x.dthen;
  }
  return m;
}

std::pair<std::vector<Operation>, SetList<Key>> extrait_actions(OpGraph& g) {
  std::vector<Operation> scheduled;
  // Takes all action-like sources at once, in reverse order of the source list, until none is
  // left. The remaining sources are the blocked operations, and they are empty once the graph is.
  for (;;) {
    const SetList<Key> srcs = g.sources();
    std::vector<Key> batch;
    for (auto it = srcs.elements().rbegin(); it != srcs.elements().rend(); ++it)
      if (is_action_like(g.vertex_map.find(*it).label)) batch.push_back(*it);
    if (batch.empty()) return {scheduled, srcs};
    for (const Key& k : batch) {
      scheduled.push_back(g.vertex_map.find(k).label);
      g = g.remove_vertex(k);
    }
  }
}

// Chooses the variable to test. m0 counts, for each variable, the value diagrams that branch on
// it. When seq_num holds and the smallest counted variable is a constraint, only constraints are
// kept. Otherwise, with seq_bool, Boolean values may also add counts on m0's variables beside the
// constraints. The first variable with the highest count wins: diagrams on constraints 2, 2 and 5,
// plus a Boolean value on 2, give {2:3, 5:1} and so 2.
int select_condition(const std::vector<Operation>& ops) {
  if (ops.empty()) throw Failure("sequentialisation: select_condition 1");
  MultiSetList<int> m0;
  for (const Operation& op : ops)
    if (!op.is_copy && !op.value.is_bool) m0 = sum(m0, multiset_of_support(Dd::support(op.value.diagram)));
  const Bdd::t constraints = CCorresp::table.cont_cube;
  MultiSetList<int> base = m0;
  Bdd::t filter = constraints;
  if (!m0.empty()) {
    if (settings.seq_num && is_constraint(m0.min_elt())) {
      base = MultiSetList<int>();
      for (const auto& e : m0)
        if (is_constraint(e.first)) base = base.add(e);
    } else if (settings.seq_bool) {
      for (const auto& e : m0) filter = Bdd::dand(filter, Bdd::ithvar(e.first));
    }
  }
  MultiSetList<int> m = base;
  for (const Operation& op : ops)
    if (!op.is_copy && op.value.is_bool)
      m = sum(m, multiset_of_support(Bdd::cube_inter(Dd::support(op.value.diagram), filter)));
  if (m.empty()) throw Failure("sequentialisation: select_condition 2");
  return m.maxs().first.elements().front();
}

// Starts from the sources that depend on v. It then repeatedly adds successors of the current
// sinks that depend on v and whose predecessors are all selected, copying their edges. Unless
// seq_simple is set, action-like sinks are then stripped, which leaves them in g to run outside
// the test.
OpGraph select_operations(const OpGraph& g, int v) {
  OpGraph sel;
  SetList<Key> in;
  for (const Key& s : g.sources()) {
    const Operation& op = g.vertex_map.find(s).label;
    if (!depends(v, op)) continue;
    in = in.add(s);
    sel.vertex_map = sel.vertex_map.add(s, OpGraph::Vertex{{}, {}, op});
  }
  SetList<Key> current = in;
  for (bool joined = true; joined;) {
    joined = false;
    SetList<Key> candidates;
    for (const Key& c : current)
      for (const Key& d : g.vertex_map.find(c).succ)
        if (!in.mem(d)) candidates = candidates.add(d);
    for (const Key& d : candidates) {
      const OpGraph::Vertex& r = g.vertex_map.find(d);
      if (!depends(v, r.label) || !r.pred.subset(in)) continue;
      in = in.add(d);
      sel.vertex_map = sel.vertex_map.add(d, OpGraph::Vertex{{}, {}, r.label});
      for (const Key& p : r.pred) sel = sel.add_edge({p, d}, {});
      joined = true;
    }
    current = sel.sinks();
  }
  if (!settings.seq_simple) {
    for (bool removed = true; removed;) {
      removed = false;
      for (const Key& s : sel.sinks())
        if (is_action_like(sel.vertex_map.find(s).label)) {
          sel = sel.remove_vertex(s);
          removed = true;
        }
    }
  }
  if (sel.vertex_map.is_empty()) throw Failure("sequentialisation select_operations 1");
  return sel;
}

Seq::t sequentialise_libre(int n, const Etat& s, const Bdd::t& careset, OpGraph g) {
  Seq::t out;
  while (!g.vertex_map.is_empty()) {
    auto [ops, blocked] = extrait_actions(g);
    for (const Operation& op : ops) out.push_back(Seq::action(action_of_op(n, op)));
    if (blocked.empty()) break;
    std::vector<Operation> blocked_ops;
    for (const Key& k : blocked) blocked_ops.push_back(g.vertex_map.find(k).label);
    const int v = select_condition(blocked_ops);
    const OpGraph h = select_operations(g, v);
    // The selected operations leave g, so they run only inside the test.
    h.iter_vertex([&g](const Key& k, const Operation&) { g = g.remove_vertex(k); });
    const Bdd::t k1 = Bdd::dand(careset, Bdd::ithvar(v)), k0 = Bdd::dand(careset, Bdd::nithvar(v));
    // Both branches must be satisfiable under the care set, or Failure is thrown.
    if (Bdd::is_false(k1)) throw Failure("sequentialise_libre: a");
    if (Bdd::is_false(k0)) throw Failure("sequentialise_libre: b");
    const OpGraph h1 = dep_restrict(h, k1), h0 = dep_restrict(h, k0);
    const Seq::Condition cond = is_constraint(v) ? Seq::Condition::variable(v) : Seq::Condition::cond(Bdd::ithvar(v));
    const Etat bottom = Etat::bottom(s.poly.dim());
    // Each branch starts with a point of s and bottom, followed by the branch's restricted
    // operations. The loop then goes on with what is left of g.
    Seq::t then_{Seq::point(s, bottom)}, else_{Seq::point(s, bottom)};
    for (Seq::Item& i : sequentialise_libre(n, s, k1, h1)) then_.push_back(std::move(i));
    for (Seq::Item& i : sequentialise_libre(n, s, k0, h0)) else_.push_back(std::move(i));
    out.push_back(Seq::test(cond, std::move(then_), std::move(else_)));
  }
  return out;
}

}  // namespace numeric::Sequentialisation
