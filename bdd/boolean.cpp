// Boolean connectives, if-then-else and the implication and satisfiability tests.
#include "bdd/core.h"

namespace gbdd {

// Conjunction by Shannon expansion on the smaller top variable of a and b. The else half is
// computed first and pushed as a root, so it stays live while the then half allocates nodes and
// may trigger a collection.
Edge and_rec(Edge a, Edge b) {
  const Edge T = M.T, F = M.F;
  if (a == T) return b;
  if (b == F) return F;
  if (b == T) return a;
  if (a == F) return F;
  if (a == b) return a;
  if (a == negate(b)) return F;
  // The per-node cache holds one entry per node of the first operand, so both orders are tried
  // here and both are stored below.
  if (Edge r = cache_lookup(kOpAnd, a, b)) return r;
  if (Edge r = cache_lookup(kOpAnd, b, a)) return r;
  // When the thread's stack is short, the same call is rerun on a fresh stack and its result is
  // returned here.
  if (deep::stack_low()) return deep::call([=] { return and_rec(a, b); });
  const int v = min_var(a, b);
  Edge at, ae, bt, be;
  cofactors(a, v, at, ae);
  cofactors(b, v, bt, be);
  // The then cofactors are read only after the whole else recursion, so their nodes are fetched
  // early.
  __builtin_prefetch(node_of(at));
  __builtin_prefetch(node_of(bt));
  const Edge e = and_rec(ae, be);
  push_root(e);
  const Edge t = and_rec(at, bt);
  const Edge r = find_or_add_node(v, t, e);
  pop_roots(1);
  cache_store(kOpAnd, a, b, r);
  cache_store(kOpAnd, b, a, r);
  return r;
}

// Same scheme as and_rec. A true operand negates the other one, and complementary operands give
// true.
Edge xor_rec(Edge a, Edge b) {
  const Edge T = M.T, F = M.F;
  if (a == T) return negate(b);
  if (a == F) return b;
  if (b == T) return negate(a);
  if (b == F) return a;
  if (a == b) return F;
  if (a == negate(b)) return T;
  if (Edge r = cache_lookup(kOpXor, a, b)) return r;
  if (Edge r = cache_lookup(kOpXor, b, a)) return r;
  if (deep::stack_low()) return deep::call([=] { return xor_rec(a, b); });
  const int v = min_var(a, b);
  Edge at, ae, bt, be;
  cofactors(a, v, at, ae);
  cofactors(b, v, bt, be);
  const Edge e = xor_rec(ae, be);
  push_root(e);
  const Edge t = xor_rec(at, bt);
  const Edge r = find_or_add_node(v, t, e);
  pop_roots(1);
  cache_store(kOpXor, a, b, r);
  cache_store(kOpXor, b, a, r);
  return r;
}

// 0 when the condition reaches a leaf other than true and false (the error has
// been reported and its handler returned).
Edge ite_rec(Edge f, Edge g, Edge h) {
  if (g == h) return g;
  if (is_leaf_edge(f)) {
    if (f == M.T) return g;
    if (f == M.F) return h;
    GBdd::internal_error("%s", "first operand of `ite' must be purely boolean");
    return 0;
  }
  // Within the then branch f is true, so a g on f's node becomes true if it equals f and false if
  // it is !f. In the else branch f is false, so h is mapped the other way. Example: ite(f, f, h)
  // becomes ite(f, T, h), which is f or h.
  if (same_node(g, f)) g = (g == f) ? M.T : M.F;
  if (same_node(h, f)) h = (h == f) ? M.F : M.T;
  // A condition that is not purely Boolean stays on the general path, which
  // reports its first non-Boolean leaf.
  if (is_bool(f) && is_bool(g) && is_bool(h)) {
    // ite(f, !h, h) yields !h when f holds and h otherwise, which is f xor h.
    if (g == M.T) return or_rec(f, h);
    if (g == M.F) return and_rec(negate(f), h);
    if (h == M.T) return or_rec(negate(f), g);
    if (h == M.F) return and_rec(f, g);
    if (g == negate(h)) return xor_rec(f, h);
  }
  // The substitutions above can make g and h equal.
  if (g == h) return g;
  Edge r;
  if (memo_lookup(kMemoIte, f, g, h, r)) return r;
  if (deep::stack_low()) return deep::call([=] { return ite_rec(f, g, h); });
  // f is not a leaf here, so v is a real variable; leaves carry INT_MAX and never win the minimum.
  int v = var_of(f);
  if (var_of(g) < v) v = var_of(g);
  if (var_of(h) < v) v = var_of(h);
  Edge ft, fe, gt, ge, ht, he;
  cofactors(f, v, ft, fe);
  cofactors(g, v, gt, ge);
  cofactors(h, v, ht, he);
  const Edge e = ite_rec(fe, ge, he);
  // 0 means a non-Boolean leaf was reached in the condition. It is passed up before any root is
  // pushed.
  if (!e) return 0;
  push_root(e);
  const Edge t = ite_rec(ft, gt, ht);
  // The pop still runs when the then half failed, which keeps the root stack balanced.
  r = t ? find_or_add_node(v, t, e) : 0;
  pop_roots(1);
  if (!r) return 0;
  memo_store(kMemoIte, f, g, h, r);
  return r;
}

// The literal of v is made first, also when it is not needed, so that the
// nodes made (and counted) are those of ite on that literal.
Edge ite_var_rec(int v, Edge g, Edge h) {
  // g and h are held as roots before the literal is made, since making it may allocate.
  push_root(g);
  push_root(h);
  const Edge x = ithvar_edge(v);
  Edge r;
  if (g == h) {
    r = g;
  } else if (v < var_of(g) && v < var_of(h)) {
    r = find_or_add_node(v, g, h);  // what ite makes of a literal above g and h
  } else {
    push_root(x);
    r = ite_rec(x, g, h);
    pop_roots(1);
  }
  pop_roots(2);
  return r;
}

// Decides whether a implies b without building nodes. Results are memoised as the true or false
// edge. The && skips the then cofactors once the else cofactors fail.
bool test_impl_rec(Edge a, Edge b) {
  if (a == M.F || b == M.T) return true;
  if (a == M.T || b == M.F) return false;
  if (a == b) return true;
  Edge r;
  if (memo_lookup(kMemoTestImpl, a, b, 0, r)) return r == M.T;
  if (deep::stack_low()) return deep::call([=] { return test_impl_rec(a, b); });
  const int v = min_var(a, b);
  Edge at, ae, bt, be;
  cofactors(a, v, at, ae);
  cofactors(b, v, bt, be);
  const bool answer = test_impl_rec(ae, be) && test_impl_rec(at, bt);
  memo_store(kMemoTestImpl, a, b, 0, answer ? M.T : M.F);
  return answer;
}

namespace {

// Decides whether a and b can both hold. The || stops at the first satisfiable branch.
bool test_and_rec(Edge a, Edge b) {
  if (a == M.F || b == M.F) return false;
  if (a == M.T || b == M.T || a == b) return true;
  if (a == negate(b)) return false;
  Edge r;
  if (memo_lookup(kMemoTestAnd, a, b, 0, r)) return r == M.T;
  if (deep::stack_low()) return deep::call([=] { return test_and_rec(a, b); });
  const int v = min_var(a, b);
  Edge at, ae, bt, be;
  cofactors(a, v, at, ae);
  cofactors(b, v, bt, be);
  const bool answer = test_and_rec(ae, be) || test_and_rec(at, bt);
  memo_store(kMemoTestAnd, a, b, 0, answer ? M.T : M.F);
  return answer;
}

}  // namespace

}  // namespace gbdd

using namespace gbdd;

GBdd GBdd::operator!() const {
  if (!is_bool(edge_)) {
    internal_error("GBdd operator!:: operand must be purely boolean gbdd");
    return GBdd();
  }
  // Negation flips the complement bit, which has a meaning only on Boolean edges.
  return GBdd(negate(edge_));
}

GBdd GBdd::bdd_and(const GBdd& a, const GBdd& b) {
  if (!is_bool(a.edge_) || !is_bool(b.edge_)) {
    internal_error("GBdd and:: operands must be purely boolean gbdds");
    return GBdd();
  }
  // Restores the root stack when the call ends, even if an error handler throws.
  RootScope scope;
  return GBdd(and_rec(a.edge_, b.edge_));
}

GBdd GBdd::bdd_or(const GBdd& a, const GBdd& b) {
  if (!is_bool(a.edge_) || !is_bool(b.edge_)) {
    internal_error("GBdd or:: operands must be purely boolean gbdds");
    return GBdd();
  }
  RootScope scope;
  return GBdd(or_rec(a.edge_, b.edge_));
}

GBdd GBdd::impl(const GBdd& a, const GBdd& b) {
  if (!is_bool(a.edge_) || !is_bool(b.edge_)) {
    internal_error("GBdd impl:: operands must be purely boolean gbdds");
    return GBdd();
  }
  RootScope scope;
  // a implies b is computed as !(a and !b).
  return GBdd(negate(and_rec(a.edge_, negate(b.edge_))));
}

GBdd GBdd::bdd_xor(const GBdd& a, const GBdd& b) {
  if (!is_bool(a.edge_) || !is_bool(b.edge_)) {
    internal_error("GBdd xor:: operands must be purely boolean gbdds");
    return GBdd();
  }
  RootScope scope;
  return GBdd(xor_rec(a.edge_, b.edge_));
}

bool GBdd::test_impl(const GBdd& a, const GBdd& b) {
  if (!is_bool(a.edge_) || !is_bool(b.edge_)) {
    internal_error("GBdd test_impl:: operands must be purely boolean gbdds");
    return false;
  }
  // The test builds no nodes and pushes no roots, so no RootScope is needed.
  return test_impl_rec(a.edge_, b.edge_);
}

bool GBdd::test_and(const GBdd& a, const GBdd& b) {
  if (!is_bool(a.edge_) || !is_bool(b.edge_)) {
    internal_error("GBdd test_and:: operands must be purely boolean gbdds");
    return false;
  }
  return test_and_rec(a.edge_, b.edge_);
}

GBdd GBdd::ite(const GBdd& f, const GBdd& g, const GBdd& h) {
  // Checked before f, so ite(f, g, g) returns g even when f is zero.
  if (g.edge_ == h.edge_) return g;
  if (f.edge_ == 0) {
    internal_error("%s", "first operand of `ite' must be purely boolean");
    return GBdd();
  }
  // A zero g or h gives an empty result without an error report.
  if (g.edge_ == 0 || h.edge_ == 0) return GBdd();
  RootScope scope;
  return GBdd(ite_rec(f.edge_, g.edge_, h.edge_));
}

GBdd GBdd::ite_var(int v, const GBdd& g, const GBdd& h) {
  // A zero operand gives an empty result. When both are zero, that result is g itself.
  if (g.edge_ == 0 || h.edge_ == 0) return g.edge_ == h.edge_ ? g : GBdd();
  ensure_ready();
  RootScope scope;
  return GBdd(ite_var_rec(v, g.edge_, h.edge_));
}
