// Cofactors by one variable, the generalised cofactors constrain and restrict,
// and the top-down constrain by interval minimisation.
#include "bdd/core.h"

namespace gbdd {

namespace {

Edge cofactor_rec(Edge f, int v, bool positive) {
  if (is_leaf_edge(f)) return f;  // also for v = INT_MAX, the variable of leaves
  const int vf = var_of(f);
  if (v < vf) return f;
  if (v == vf) return positive ? then_of(f) : else_of(f);
  const std::uint32_t op = positive ? kMemoPosCofactor : kMemoNegCofactor;
  Edge r;
  if (memo_lookup(op, f, static_cast<Edge>(v), 0, r)) return r;
  if (deep::stack_low()) return deep::call([=] { return cofactor_rec(f, v, positive); });
  const Edge t = cofactor_rec(then_of(f), v, positive);
  push_root(t);
  const Edge e = cofactor_rec(else_of(f), v, positive);
  r = find_or_add_node(vf, t, e);
  pop_roots(1);
  memo_store(op, f, static_cast<Edge>(v), 0, r);
  return r;
}

// The generalised cofactor of f by k; 0 exactly when k is false.
Edge constrain_rec(Edge f, Edge k) {
  if (k == M.T) return f;
  if (k == M.F) return 0;
  if (f == k) return M.T;
  if (f == negate(k)) return M.F;
  if (is_leaf_edge(f)) return f;
  // The entry is kept on the node of the operand whose top variable comes
  // first (the care set on a tie): the recursion walks that operand while the
  // other one stays the same, so the entries of one walk never crowd a node.
  const bool on_f = var_of(f) < var_of(k);
  if (Edge r = on_f ? cache_lookup(kOpConstrainOnF, f, k) : cache_lookup(kOpConstrain, k, f)) return r;
  Edge r;
  if (deep::stack_low()) return deep::call([=] { return constrain_rec(f, k); });
  const int v = min_var(f, k);
  Edge ft, fe, kt, ke;
  cofactors(f, v, ft, fe);
  cofactors(k, v, kt, ke);
  const Edge e = constrain_rec(fe, ke);
  push_root(e);
  const Edge t = constrain_rec(ft, kt);
  r = e == 0 ? t : t == 0 ? e : find_or_add_node(v, t, e);
  pop_roots(1);
  if (on_f)
    cache_store(kOpConstrainOnF, f, k, r);
  else
    cache_store(kOpConstrain, k, f, r);
  return r;
}

}  // namespace

// Like constrain, except that a top variable of the care set absent from f is
// quantified out of the care set, so the result never mentions it.
Edge restrict_rec(Edge f, Edge k) {
  if (k == M.T) return f;
  if (k == M.F) return 0;
  if (f == k) return M.T;
  if (f == negate(k)) return M.F;
  if (is_leaf_edge(f)) return f;
  if (Edge r = cache_lookup(kOpRestrict, f, k)) return r;
  if (deep::stack_low()) return deep::call([=] { return restrict_rec(f, k); });
  const int vf = var_of(f), vk = var_of(k);
  Edge r;
  if (vk < vf) {
    const Edge k2 = or_rec(then_of(k), else_of(k));
    push_root(k2);
    r = restrict_rec(f, k2);
    pop_roots(1);
  } else {
    Edge ft, fe, kt, ke;
    cofactors(f, vf, ft, fe);
    cofactors(k, vf, kt, ke);
    const Edge e = restrict_rec(fe, ke);
    push_root(e);
    const Edge t = restrict_rec(ft, kt);
    r = e == 0 ? t : t == 0 ? e : find_or_add_node(vf, t, e);
    pop_roots(1);
  }
  cache_store(kOpRestrict, f, k, r);
  return r;
}

namespace {

// A BDD g with low => g => high, dropping every variable it can.
Edge minimize_rec(Edge low, Edge high) {
  if (low == M.F) return M.F;
  if (high == M.T) return M.T;
  Edge r;
  if (memo_lookup(kMemoMinimize, low, high, 0, r)) return r;
  if (deep::stack_low()) return deep::call([=] { return minimize_rec(low, high); });
  const int vl = var_of(low), vh = var_of(high);
  if (vl == kLeafVar && vh == kLeafVar) return low;  // only when low does not imply high
  const std::size_t depth = M.root_count;
  if (vl > vh) {
    const Edge hq = and_rec(then_of(high), else_of(high));
    push_root(hq);
    r = minimize_rec(low, hq);
  } else if (vl < vh) {
    const Edge lq = or_rec(then_of(low), else_of(low));
    push_root(lq);
    r = minimize_rec(lq, high);
  } else {
    const Edge lq = or_rec(then_of(low), else_of(low));
    push_root(lq);
    const Edge hq = and_rec(then_of(high), else_of(high));
    push_root(hq);
    if (test_impl_rec(lq, hq)) {
      r = minimize_rec(lq, hq);
    } else {
      const Edge e = minimize_rec(else_of(low), else_of(high));
      push_root(e);
      const Edge t = minimize_rec(then_of(low), then_of(high));
      r = ite_var_rec(vl, t, e);
    }
  }
  M.root_count = depth;
  memo_store(kMemoMinimize, low, high, 0, r);
  return r;
}

}  // namespace

}  // namespace gbdd

using namespace gbdd;

GBdd GBdd::pos_cofactor(const GBdd& f, int v) {
  if (!f.edge_) return GBdd();
  RootScope scope;
  return GBdd(cofactor_rec(f.edge_, v, true));
}

GBdd GBdd::neg_cofactor(const GBdd& f, int v) {
  if (!f.edge_) return GBdd();
  RootScope scope;
  return GBdd(cofactor_rec(f.edge_, v, false));
}

GBdd GBdd::constrain(const GBdd& f, const GBdd& k) {
  if (!is_bool(k.edge_)) {
    internal_error("GBdd constrain:: 2d operand must be purely boolean gbdd");
    return GBdd();
  }
  if (k.edge_ == M.F) {
    internal_error("GBdd constrain:: can't constrain by false gbdd");
    return GBdd();
  }
  if (!f.edge_) return GBdd();
  RootScope scope;
  return GBdd(constrain_rec(f.edge_, k.edge_));
}

GBdd GBdd::restrict(const GBdd& f, const GBdd& k) {
  if (!is_bool(k.edge_)) {
    internal_error("GBdd restrict:: 2d operand must be purely boolean gbdd");
    return GBdd();
  }
  if (k.edge_ == M.F) {
    internal_error("GBdd restrict:: can't restrict by false gbdd");
    return GBdd();
  }
  if (!f.edge_) return GBdd();
  RootScope scope;
  return GBdd(restrict_rec(f.edge_, k.edge_));
}

GBdd GBdd::constrain_td(const GBdd& f, const GBdd& k) {
  if (!is_bool(f.edge_) || !is_bool(k.edge_)) {
    internal_error("GBdd constrain_td:: operands must be purely boolean gbdd");
    return GBdd();
  }
  if (k.edge_ == M.F) return GBdd();
  RootScope scope;
  const Edge low = and_rec(f.edge_, k.edge_);
  push_root(low);
  const Edge high = or_rec(f.edge_, negate(k.edge_));
  push_root(high);
  return GBdd(minimize_rec(low, high));
}

GBdd GBdd::minimize_interval(const GBdd& low, const GBdd& high) {
  if (!is_bool(low.edge_) || !is_bool(high.edge_)) {
    internal_error("GBdd minimize_interval:: operands must be purely boolean gbdd");
    return GBdd();
  }
  RootScope scope;
  return GBdd(minimize_rec(low.edge_, high.edge_));
}
