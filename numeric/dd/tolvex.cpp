// Generalised cofactors under care sets and ADD helpers over the core's nodes.
#include "numeric/dd/tolvex.h"

#include <algorithm>
#include <new>
#include <unordered_set>

namespace numeric::Tolvex {

namespace {

using ddcore::is_complemented;
using ddcore::kIncompatible;
using ddcore::kNull;
using ddcore::negate;
using ddcore::negate_if;

// Common prelude of the restricts: settles the terminal cases and, when f and c
// share no variable, returns f; otherwise gives c with its own variables
// quantified away.
struct Prelude {
  bool done;
  Edge result;  // when done
  Edge care;    // otherwise
};

// A failed support split ends with kNull as the result. When the shared cube is one, f does not
// depend on c at all.
Prelude prelude(Manager& m, Edge f, Edge c) {
  Edge common, only_f, only_c;
  if (!m.classify_support(f, c, &common, &only_f, &only_c)) return {true, kNull, kNull};
  if (common == m.one()) return {true, f, kNull};
  return {false, kNull, m.exist_abstract(c, only_c)};
}

void children(Manager& m, Edge f, Edge& t, Edge& e) {
  t = m.then_of(f);
  e = m.else_of(f);
}

// Works top down on the interval [lower, upper]. A complemented upper is mirrored ([l, u] becomes
// [not u, not l]) and the answer negated, so the cache only sees a regular upper. A variable found
// only in upper is removed by taking ut and ue, and one only in lower by taking lt or le. At a
// shared variable, if lt or le <= ut and ue, one function fits both branches and the variable is
// dropped; otherwise it splits.
Edge tdr(Manager& m, Edge lower, Edge upper) {
  if (lower == m.zero()) return m.zero();
  if (upper == m.one()) return m.one();
  bool neg = false;
  if (is_complemented(upper)) {
    const Edge l = negate(upper);
    upper = negate(lower);
    lower = l;
    neg = true;
  }
  if (Edge r = m.cache_lookup(kTagTDRestrict, lower, upper, 0); r != kNull) return negate_if(r, neg);
  Edge lt, le, ut, ue;
  children(m, lower, lt, le);
  children(m, upper, ut, ue);
  const unsigned ll = m.level(lower), lu = m.level(upper);
  Edge r;
  if (lu < ll) {
    r = tdr(m, lower, m.bdd_and(ut, ue));
  } else if (ll < lu) {
    r = tdr(m, m.bdd_or(lt, le), upper);
  } else {
    const Edge o = m.bdd_or(lt, le), a = m.bdd_and(ut, ue);
    if (m.bdd_leq(o, a)) {
      r = tdr(m, o, a);
    } else {
      const Edge t = tdr(m, lt, ut);
      const Edge e = tdr(m, le, ue);
      r = m.bdd_ite(m.ith_var(m.index(lower)), t, e);
    }
  }
  m.cache_insert(kTagTDRestrict, lower, upper, 0, r);
  return negate_if(r, neg);
}

// f restricted by the 0/1 ADD c.
Edge add_restrict(Manager& m, Edge f, Edge c) {
  if (c == m.one() || m.is_constant(f)) return f;
  if (Edge r = m.cache_lookup(kTagAddRestrict, f, c, 0); r != kNull) return r;
  const unsigned lf = m.level(f), lc = m.level(c);
  Edge r;
  if (lc < lf) {
    r = add_restrict(m, f, m.add_ite(m.raw_then(c), m.one(), m.raw_else(c)));
  } else {
    Edge ft = m.raw_then(f), fe = m.raw_else(f), ct = c, ce = c;
    if (lc == lf) ct = m.raw_then(c), ce = m.raw_else(c);
    if (ct == m.add_zero())
      r = add_restrict(m, fe, ce);
    else if (ce == m.add_zero())
      r = add_restrict(m, ft, ct);
    else
      r = m.make(m.index(f), add_restrict(m, ft, ct), add_restrict(m, fe, ce));
  }
  m.cache_insert(kTagAddRestrict, f, c, 0, r);
  return r;
}

// An ADD equal to x and to y wherever neither is +infinity, or kIncompatible.
// Both answers are cached, so shared sub-pairs are merged once.
Edge merge(Manager& m, Edge x, Edge y) {
  if (x == y || x == m.plus_infinity()) return y;
  if (y == m.plus_infinity()) return x;
  if (m.is_constant(x) && m.is_constant(y)) return kIncompatible;
  // Ordering the pair lets (x, y) and (y, x) share one cache entry; two different leaves, neither
  // +infinity, cannot be merged.
  if (y < x) std::swap(x, y);
  if (Edge r = m.cache_lookup(kTagMerge, x, y, 0); r != kNull) return r;
  const unsigned top = std::min(m.level(x), m.level(y));
  Edge xt = x, xe = x, yt = y, ye = y;
  if (m.level(x) == top) xt = m.raw_then(x), xe = m.raw_else(x);
  if (m.level(y) == top) yt = m.raw_then(y), ye = m.raw_else(y);
  const unsigned index = m.level(x) == top ? m.index(x) : m.index(y);
  Edge r = merge(m, xt, yt);
  if (r != kIncompatible) {
    const Edge e = merge(m, xe, ye);
    r = e == kIncompatible ? kIncompatible : m.make(index, r, e);
  }
  m.cache_insert(kTagMerge, x, y, 0, r);
  return r;
}

// Drops a node whose branches merge: a then leaf 3 and an else of +infinity merge to 3, so the
// node becomes the leaf 3. Otherwise both branches are simplified under the same node.
Edge tda(Manager& m, Edge n) {
  if (m.is_constant(n)) return n;
  if (Edge r = m.cache_lookup(kTagAddTD, n, 0, 0); r != kNull) return r;
  const Edge t = m.raw_then(n), e = m.raw_else(n);
  const Edge merged = merge(m, t, e);
  Edge r;
  if (merged == kIncompatible)
    r = m.make(m.index(n), tda(m, t), tda(m, e));
  else
    r = tda(m, merged);
  m.cache_insert(kTagAddTD, n, 0, 0, r);
  return r;
}

// True for a non-constant node whose raw children are the one and zero edges, the shape of a
// single variable.
bool is_projection(Manager& m, Edge c) {
  return m.raw_then(c) == m.one() && m.raw_else(c) == m.zero() && !m.is_constant(c);
}

// f where c holds, the 0.0 leaf elsewhere.
Edge bite(Manager& m, Edge c, Edge f) {
  if (c == m.one()) return f;
  if (c == m.zero() || f == m.add_zero()) return m.add_zero();
  // A single-variable c above f needs only one node: f on the then side, or on the else side when
  // c is complemented.
  if (m.level(c) < m.level(f) && is_projection(m, c)) {
    return is_complemented(c) ? m.make(m.index(c), m.add_zero(), f) : m.make(m.index(c), f, m.add_zero());
  }
  if (Edge r = m.cache_lookup(kTagAddBite, c, f, 0); r != kNull) return r;
  const unsigned top = std::min(m.level(c), m.level(f));
  Edge ct = c, ce = c, ft = f, fe = f;
  if (m.level(c) == top) ct = m.then_of(c), ce = m.else_of(c);
  if (m.level(f) == top) ft = m.raw_then(f), fe = m.raw_else(f);
  const unsigned index = m.level(c) == top ? m.index(c) : m.index(f);
  const Edge r = m.make(index, bite(m, ct, ft), bite(m, ce, fe));
  m.cache_insert(kTagAddBite, c, f, 0, r);
  return r;
}

// Terminal cases come first, and those with a zero-leaf branch go to bite. A complemented c is
// made regular by swapping f and g, so the cache key never holds a complemented condition.
Edge ite(Manager& m, Edge c, Edge f, Edge g) {
  if (c == m.one()) return f;
  if (c == m.zero()) return g;
  if (f == g) return f;
  if (g == m.add_zero()) return bite(m, c, f);
  if (f == m.add_zero()) return bite(m, negate(c), g);
  if (is_complemented(c)) {
    c = negate(c);
    std::swap(f, g);
  }
  const unsigned lc = m.level(c), lf = m.level(f), lg = m.level(g);
  if (lc < std::min(lf, lg) && is_projection(m, c)) return m.make(m.index(c), f, g);
  if (Edge r = m.cache_lookup(kTagAddIte, c, f, g); r != kNull) return r;
  const unsigned top = std::min({lc, lf, lg});
  Edge ct = c, ce = c, ft = f, fe = f, gt = g, ge = g;
  unsigned index = 0;
  if (lc == top) ct = m.then_of(c), ce = m.else_of(c), index = m.index(c);
  // The arguments at the top level all sit on one variable, so whichever of them sets index last
  // gives the same value.
  if (lf == top) ft = m.raw_then(f), fe = m.raw_else(f), index = m.index(f);
  if (lg == top) gt = m.raw_then(g), ge = m.raw_else(g), index = m.index(g);
  const Edge t = ite(m, ct, ft, gt);
  const Edge e = ite(m, ce, fe, ge);
  const Edge r = m.make(index, t, e);
  m.cache_insert(kTagAddIte, c, f, g, r);
  return r;
}

// BDD of the paths of f that reach node n. f equal to n gives one; since a node is reached only
// from nodes above it, a constant, or a node at or below n's level, gives zero.
Edge guard(Manager& m, Edge f, Edge n) {
  if (f == n) return m.one();
  if (m.is_constant(f) || m.level(f) >= m.level(n)) return m.zero();
  if (Edge r = m.cache_lookup(kTagGuard, f, n, 0); r != kNull) return r;
  const Edge t = guard(m, m.raw_then(f), n);
  const Edge e = guard(m, m.raw_else(f), n);
  const Edge r = m.make(m.index(f), t, e);
  m.cache_insert(kTagGuard, f, n, 0, r);
  return r;
}

// Tells whether variable v, whose projection node is x, occurs in f. f is made regular first,
// nodes below v's level answer false, and the cache stores the answer as the one or zero edge.
bool occurs(Manager& m, unsigned v, Edge x, Edge f) {
  f = ddcore::regular(f);
  if (m.is_constant(f)) return false;
  if (f == x || m.index(f) == v) return true;
  if (m.level_of_index(v) < m.level(f)) return false;
  if (Edge r = m.cache_lookup(kTagOccurs, f, x, 0); r != kNull) return r == m.one();
  const bool r = occurs(m, v, x, m.raw_then(f)) || occurs(m, v, x, m.raw_else(f));
  m.cache_insert(kTagOccurs, f, x, 0, r ? m.one() : m.zero());
  return r;
}

}  // namespace

// Trivial cases are settled before run: restricting f to c itself gives one, and to its negation
// gives zero.
Edge bddRestrict(Manager& m, Edge f, Edge c) {
  if (c == m.zero()) return m.zero();
  if (m.is_constant(f)) return f;
  if (f == c) return m.one();
  if (f == negate(c)) return m.zero();
  return m.run({f, c}, [&] {
    const Prelude p = prelude(m, f, c);
    return p.done ? p.result : m.restrict(f, p.care);
  });
}

// The restrict becomes an interval: lower is f where care holds, and upper is f or outside care,
// so tdr is free to choose any value outside care.
Edge bddTDRestrict(Manager& m, Edge f, Edge c) {
  if (c == m.one()) return f;
  if (c == m.zero()) return m.zero();
  if (m.is_constant(f)) return f;
  if (f == c) return m.one();
  if (f == negate(c)) return m.zero();
  return m.run({f, c}, [&] {
    const Prelude p = prelude(m, f, c);
    if (p.done) return p.result;
    return tdr(m, m.bdd_and(f, p.care), m.bdd_or(f, negate(p.care)));
  });
}

// An empty care set returns kNull, which Idd::restrict reports as a Failure.
Edge addRestrict(Manager& m, Edge f, Edge c) {
  if (c == m.zero()) return kNull;
  if (c == m.one() || m.is_constant(f)) return f;
  return m.run({f, c}, [&] {
    const Prelude p = prelude(m, f, c);
    return p.done ? p.result : add_restrict(m, f, m.bdd_to_add(p.care));
  });
}

// Outside care, f is replaced by +infinity, and tda then merges those leaves into their sibling
// branches.
Edge addTDRestrict(Manager& m, Edge f, Edge c) {
  if (c == m.one() || m.is_constant(f)) return f;
  if (c == m.zero()) return kNull;
  return m.run({f, c}, [&] {
    const Prelude p = prelude(m, f, c);
    if (p.done) return p.result;
    return tda(m, m.add_ite(m.bdd_to_add(p.care), f, m.plus_infinity()));
  });
}

Edge addBddIte(Manager& m, Edge c, Edge f, Edge g) {
  return m.run({c, f, g}, [&] { return ite(m, c, f, g); });
}

Edge addGuardOfNode(Manager& m, Edge f, Edge n) {
  return m.run({f, n}, [&] { return guard(m, f, n); });
}

// Collects each node whose level is at least level once, without entering it, and skips the zero
// leaf. found is in discovery order and out receives it reversed; on bad_alloc, out is emptied and
// false is returned.
bool NodesBelowLevel(Manager& m, Edge f, unsigned level, std::vector<Edge>* out) {
  try {
    std::unordered_set<Edge> visited;
    std::vector<Edge> found;
    auto walk = [&](auto&& self, Edge n) -> void {
      if (n == m.add_zero() || visited.count(n)) return;
      if (m.level(n) >= level) {
        found.push_back(n);
      } else {
        self(self, m.then_of(n));
        self(self, m.else_of(n));
      }
      visited.insert(n);
    };
    walk(walk, f);
    out->assign(found.rbegin(), found.rend());
    return true;
  } catch (const std::bad_alloc&) {
    out->clear();
    return false;
  }
}

// An index past the last variable is reported absent without any walk.
bool IsVarIn(Manager& m, unsigned v, Edge f) {
  if (v >= m.num_vars()) return false;
  const Edge x = m.ith_var(v);
  return m.run({f}, [&] { return occurs(m, v, x, f) ? m.one() : m.zero(); }) == m.one();
}

}  // namespace numeric::Tolvex
