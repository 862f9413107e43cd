// Algebraic decision diagrams: conversion from BDDs, if-then-else, user apply,
// constant tests.
#include <algorithm>

#include "numeric/dd/core/core.h"

namespace ddcore {

// One maps to one and zero to add_zero_; each inner node is rebuilt with make at the same index,
// and results are cached per node under kTagBddToAdd.
Edge Manager::bdd_to_add_rec(Edge f) {
  if (f == one()) return one();
  if (f == zero()) return add_zero_;
  if (Edge r = cache_lookup(kTagBddToAdd, f, 0, 0); r != kNull) return r;
  const Edge t = bdd_to_add_rec(then_of(f));
  const Edge e = bdd_to_add_rec(else_of(f));
  const Edge r = make(index(f), t, e);
  cache_insert(kTagBddToAdd, f, 0, 0, r);
  return r;
}

Edge Manager::bdd_to_add(Edge f) {
  return run({f}, [&] { return bdd_to_add_rec(f); });
}

Edge Manager::add_ite_rec(Edge f, Edge g, Edge h) {
  if (f == one()) return g;
  if (f == add_zero_) return h;
  if (g == h) return g;
  // When f is itself a 0/1 function, ite(f, one, zero) is f.
  if (g == one() && h == add_zero_) return f;
  if (Edge r = cache_lookup(kTagAddIte, f, g, h); r != kNull) return r;
  // top is the smallest level among the operands, so all three are split on the same variable;
  // invperm_ turns that level back into the variable index that make needs.
  const unsigned top = std::min({level(f), level(g), level(h)});
  Edge ft, fe, gt, ge, ht, he;
  split(f, top, ft, fe);
  split(g, top, gt, ge);
  split(h, top, ht, he);
  const Edge t = add_ite_rec(ft, gt, ht);
  const Edge e = add_ite_rec(fe, ge, he);
  const Edge r = make(invperm_[top], t, e);
  cache_insert(kTagAddIte, f, g, h, r);
  return r;
}

Edge Manager::add_ite(Edge f, Edge g, Edge h) {
  return run({f, g, h}, [&] { return add_ite_rec(f, g, h); });
}

Edge Manager::apply_rec(std::uint32_t tag, ApplyFn fn, void* context, Edge f, Edge g) {
  // fn gets the operands by address and ends the recursion with any non-null result; only
  // otherwise is the cache, keyed by the caller's tag, consulted, so distinct operators need
  // distinct tags.
  if (Edge r = fn(*this, &f, &g, context); r != kNull) return r;
  if (Edge r = cache_lookup(tag, f, g, 0); r != kNull) return r;
  const unsigned top = std::min(level(f), level(g));
  Edge ft, fe, gt, ge;
  split(f, top, ft, fe);
  split(g, top, gt, ge);
  const Edge t = apply_rec(tag, fn, context, ft, gt);
  const Edge e = apply_rec(tag, fn, context, fe, ge);
  const Edge r = make(invperm_[top], t, e);
  cache_insert(tag, f, g, 0, r);
  return r;
}

Edge Manager::add_apply(std::uint32_t tag, ApplyFn fn, void* context, Edge f, Edge g) {
  return run({f, g}, [&] { return apply_rec(tag, fn, context, f, g); });
}

// Returns g's constant value over the points where f is not add_zero_, kNonConstant when g takes
// two values there, and plus_inf_ when there are no such points; with ft=one, gt=3 and
// fe=add_zero_, the else branch is skipped and the result is 3.
Edge Manager::eval_const_rec(Edge f, Edge g) {
  if (is_constant(g)) return g;
  if (f == one()) return kNonConstant;
  if (f == add_zero_) return plus_inf_;
  if (Edge r = cache_lookup(kTagEvalConst, f, g, 0); r != kNull) return r;
  const unsigned top = std::min(level(f), level(g));
  Edge ft, fe, gt, ge;
  split(f, top, ft, fe);
  split(g, top, gt, ge);
  Edge r = kNull;
  for (auto [fb, gb] : {std::pair{ft, gt}, std::pair{fe, ge}}) {
    if (fb == add_zero_) continue;
    const Edge v = eval_const_rec(fb, gb);
    if (v == kNonConstant || (r != kNull && r != v)) {
      r = kNonConstant;
      break;
    }
    r = v;
  }
  if (r == kNull) r = plus_inf_;
  cache_insert(kTagEvalConst, f, g, 0, r);
  return r;
}

Edge Manager::add_eval_const(Edge f, Edge g) {
  return run({f, g}, [&] { return eval_const_rec(f, g); });
}

Edge Manager::ite_constant_rec(Edge f, Edge g, Edge h) {
  if (f == one()) return is_constant(g) ? g : kNonConstant;
  if (f == add_zero_) return is_constant(h) ? h : kNonConstant;
  if (g == h) return is_constant(g) ? g : kNonConstant;
  if (is_constant(g) && is_constant(h)) return kNonConstant;  // f takes both values
  if (Edge r = cache_lookup(kTagIteConst, f, g, h); r != kNull) return r;
  const unsigned top = std::min({level(f), level(g), level(h)});
  Edge ft, fe, gt, ge, ht, he;
  split(f, top, ft, fe);
  split(g, top, gt, ge);
  split(h, top, ht, he);
  Edge r = ite_constant_rec(ft, gt, ht);
  // The else branch is explored only when the then branch came out constant.
  if (r != kNonConstant) {
    const Edge e = ite_constant_rec(fe, ge, he);
    if (e != r) r = kNonConstant;
  }
  cache_insert(kTagIteConst, f, g, h, r);
  return r;
}

Edge Manager::add_ite_constant(Edge f, Edge g, Edge h) {
  return run({f, g, h}, [&] { return ite_constant_rec(f, g, h); });
}

void Manager::for_each_cube(Edge f, const CubeFn& fn) {
  struct Walk {
    Manager& m;
    Edge f;
    // Counts the walk and references f until the guard leaves scope, also when fn throws.
    Walk(Manager& mm, Edge ff) : m(mm), f(ff) {
      ++m.walks_;
      m.ref(f);
    }
    ~Walk() {
      m.deref(f);
      --m.walks_;
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
  } walk(*this, f);
  std::vector<int> cube(num_vars(), 2);
  auto rec = [&](auto&& self, Edge e) -> void {
    // Zero leaves, Boolean or ADD, yield no cube; any other constant passes the current cube and
    // that leaf to fn.
    if (e == zero() || e == add_zero_) return;
    if (is_constant(e)) {
      fn(cube, e);
      return;
    }
    // The else branch (entry 0) is visited before the then branch (entry 1), and the entry is
    // reset to 2 afterwards so sibling paths see the variable as unassigned.
    const unsigned i = index(e);
    cube[i] = 0;
    self(self, else_of(e));
    cube[i] = 1;
    self(self, then_of(e));
    cube[i] = 2;
  };
  rec(rec, f);
}

}  // namespace ddcore
