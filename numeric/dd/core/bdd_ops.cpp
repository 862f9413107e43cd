// Boolean connectives, if-then-else and the implication test.
#include <algorithm>
#include <utility>

#include "numeric/dd/core/core.h"

namespace ddcore {

// Constants and equal or opposite operands end the recursion before the computed table is
// consulted; any other pair splits on the higher of the two top levels.
Edge Manager::and_rec(Edge f, Edge g) {
  if (f == g) return f;
  if (f == negate(g) || f == zero() || g == zero()) return zero();
  if (f == one()) return g;
  if (g == one()) return f;
  // AND commutes, so ordering the operands lets and(f, g) and and(g, f) share one cache entry.
  if (f > g) std::swap(f, g);
  if (Edge r = cache_lookup(kTagAnd, f, g, 0); r != kNull) return r;
  const unsigned lf = level(f), lg = level(g);
  const unsigned top = std::min(lf, lg);
  Edge ft, fe, gt, ge;
  split(f, top, ft, fe);
  split(g, top, gt, ge);
  const Edge t = and_rec(ft, gt);
  const Edge e = and_rec(fe, ge);
  // split works on levels but nodes store indices, hence invperm_; make folds t == e and moves a
  // complement off t.
  const Edge r = make(invperm_[top], t, e);
  cache_insert(kTagAnd, f, g, 0, r);
  return r;
}

// and_rec(literal, g) for a literal above a non-constant g: the node it makes
// and the computed-table entry it leaves, without its lookup and recursion.
Edge Manager::and_literal_above(Edge literal, Edge g) {
  const unsigned j = index(literal);
  // For !x3 and g the product is make(3, zero, g): g only where x3 is false.
  const Edge r = is_complemented(literal) ? make(j, zero(), g) : make(j, g, zero());
  // Keyed as and_rec keys it after its swap, so either argument order finds this entry later.
  cache_insert(kTagAnd, std::min(literal, g), std::max(literal, g), 0, r);
  return r;
}

Edge Manager::xor_rec(Edge f, Edge g) {
  if (f == g) return zero();
  if (f == negate(g)) return one();
  if (f == zero()) return g;
  if (g == zero()) return f;
  if (f == one()) return negate(g);
  if (g == one()) return negate(f);
  // xor(!f, g) = !xor(f, g): work on regular operands.
  const bool c = is_complemented(f) != is_complemented(g);
  f = regular(f);
  g = regular(g);
  if (f > g) std::swap(f, g);
  // The entry holds the result for the regular operands; c restores the parity of the stripped
  // complements.
  if (Edge r = cache_lookup(kTagXor, f, g, 0); r != kNull) return negate_if(r, c);
  const unsigned top = std::min(level(f), level(g));
  Edge ft, fe, gt, ge;
  split(f, top, ft, fe);
  split(g, top, gt, ge);
  const Edge t = xor_rec(ft, gt);
  const Edge e = xor_rec(fe, ge);
  const Edge r = make(invperm_[top], t, e);
  cache_insert(kTagXor, f, g, 0, r);
  return negate_if(r, c);
}

Edge Manager::ite_rec(Edge f, Edge g, Edge h) {
  if (f == one()) return g;
  if (f == zero()) return h;
  // Where f is true, g == f means one and g == !f means zero; h is treated alike with f false.
  if (g == f)
    g = one();
  else if (g == negate(f))
    g = zero();
  if (h == f)
    h = zero();
  else if (h == negate(f))
    h = one();
  if (g == h) return g;
  if (g == one() && h == zero()) return f;
  if (g == zero() && h == one()) return negate(f);
  // ite(f, 1, h) = f or h = !(!f and !h), so the AND cache serves it; the lines below reduce the
  // other constant branches alike.
  if (g == one()) return negate(and_rec(negate(f), negate(h)));
  if (h == zero()) return and_rec(f, g);
  if (g == zero()) return and_rec(negate(f), h);
  if (h == one()) return negate(and_rec(f, negate(g)));
  // Regular condition and regular then-branch.
  if (is_complemented(f)) {
    f = negate(f);
    std::swap(g, h);
  }
  bool c = false;
  if (is_complemented(g)) {
    g = negate(g);
    h = negate(h);
    c = true;
  }
  const unsigned lf = level(f), lg = level(g), lh = level(h);
  // A variable above both branches: one node, no recursion.
  if (lf < lg && lf < lh && nodes_[node_id(f)].hi == one() && nodes_[node_id(f)].lo == zero())
    return negate_if(make(index(f), g, h), c);
  if (Edge r = cache_lookup(kTagIte, f, g, h); r != kNull) return negate_if(r, c);
  const unsigned top = std::min({lf, lg, lh});
  Edge ft, fe, gt, ge, ht, he;
  split(f, top, ft, fe);
  split(g, top, gt, ge);
  split(h, top, ht, he);
  const Edge t = ite_rec(ft, gt, ht);
  const Edge e = ite_rec(fe, ge, he);
  const Edge r = make(invperm_[top], t, e);
  cache_insert(kTagIte, f, g, h, r);
  return negate_if(r, c);
}

bool Manager::leq_rec(Edge f, Edge g) {
  if (f == g || f == zero() || g == one()) return true;
  // f == !g with f not false (caught above) leaves some point where f is true and g false.
  if (f == one() || g == zero() || f == negate(g)) return false;
  if (Edge r = cache_lookup(kTagLeq, f, g, 0); r != kNull) return r == one();
  const unsigned top = std::min(level(f), level(g));
  Edge ft, fe, gt, ge;
  split(f, top, ft, fe);
  split(g, top, gt, ge);
  // Short-circuit: the else pair is skipped once the then pair fails.
  const bool r = leq_rec(ft, gt) && leq_rec(fe, ge);
  cache_insert(kTagLeq, f, g, 0, r ? one() : zero());
  return r;
}

Edge Manager::bdd_and(Edge f, Edge g) {
  return run({f, g}, [&] { return and_rec(f, g); });
}
Edge Manager::bdd_or(Edge f, Edge g) {
  // De Morgan, so OR shares the AND recursion and its cache.
  return run({f, g}, [&] { return negate(and_rec(negate(f), negate(g))); });
}
Edge Manager::bdd_xor(Edge f, Edge g) {
  return run({f, g}, [&] { return xor_rec(f, g); });
}
Edge Manager::bdd_xnor(Edge f, Edge g) {
  return run({f, g}, [&] { return negate(xor_rec(f, g)); });
}
Edge Manager::bdd_ite(Edge f, Edge g, Edge h) {
  return run({f, g, h}, [&] { return ite_rec(f, g, h); });
}
bool Manager::bdd_leq(Edge f, Edge g) {
  // A kNull from run compares unequal to one and reads as false.
  return run({f, g}, [&] { return leq_rec(f, g) ? one() : zero(); }) == one();
}

}  // namespace ddcore
