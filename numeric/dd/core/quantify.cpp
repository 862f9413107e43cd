// Quantification over positive cubes, and-abstract, composition, renaming and
// cofactors by cubes.
#include <algorithm>
#include <utility>

#include "numeric/dd/core/core.h"

namespace ddcore {

// Quantifies existentially every variable of the positive cube out of f, walking the cube along
// its then-edges in step with f's levels. An empty cube (one) or a constant f leaves nothing to
// quantify.
Edge Manager::exist_rec(Edge f, Edge cube) {
  if (cube == one() || is_constant(f)) return f;
  const unsigned lf = level(f);
  while (level(cube) < lf) cube = raw_then(cube);  // variables above f: absent from f
  // Skipping the variables above f may use up the whole cube.
  if (cube == one()) return f;
  // The lookup comes after the trimming, so calls that differ only in cube variables above f share
  // one entry.
  if (Edge r = cache_lookup(kTagExist, f, cube, 0); r != kNull) return r;
  Edge ft, fe;
  split(f, lf, ft, fe);
  Edge r;
  // When f's top variable is quantified, the result is ft OR fe, written as not(not t AND not e).
  // A then-result of one already makes the OR one, so the else branch is not computed.
  if (level(cube) == lf) {
    const Edge rest = raw_then(cube);
    const Edge t = exist_rec(ft, rest);
    r = t == one() ? one() : negate(and_rec(negate(t), negate(exist_rec(fe, rest))));
  } else {
    const Edge t = exist_rec(ft, cube);
    const Edge e = exist_rec(fe, cube);
    r = make(index(f), t, e);
  }
  cache_insert(kTagExist, f, cube, 0, r);
  return r;
}

// A positive cube is a chain of regular, non-constant nodes whose else child is zero, ending at
// one. Any other node on the then-chain, including a zero ending, gives false.
bool Manager::is_positive_cube(Edge cube) const {
  while (cube != one()) {
    if (is_complemented(cube) || is_constant(cube) || raw_else(cube) != zero()) return false;
    cube = raw_then(cube);
  }
  return true;
}

// Only a cube that passed is remembered, so repeated calls with the same cube skip the walk.
bool Manager::checked_positive_cube(Edge cube) {
  if (cube == positive_cube_) return true;
  if (!is_positive_cube(cube)) return false;
  positive_cube_ = cube;
  return true;
}

// A cube that is not positive gives kNull before any work.
Edge Manager::exist_abstract(Edge f, Edge cube) {
  if (!checked_positive_cube(cube)) return kNull;
  return run({f, cube}, [&] { return exist_rec(f, cube); });
}

// By duality, for all x, f equals not (exists x, not f).
Edge Manager::univ_abstract(Edge f, Edge cube) {
  if (!checked_positive_cube(cube)) return kNull;
  return run({f, cube}, [&] { return negate(exist_rec(negate(f), cube)); });
}

// Computes exists cube of (f AND g) in one recursion, without building the conjunction first.
// Complementary operands give zero. A cube emptied by the trimming falls back to a plain AND. With
// one operand one, or both equal, only the other is quantified.
Edge Manager::and_abstract_rec(Edge f, Edge g, Edge cube) {
  if (f == zero() || g == zero() || f == negate(g)) return zero();
  if (f == one() && g == one()) return one();
  if (cube == one()) return and_rec(f, g);
  if (f == one() || f == g) return exist_rec(g, cube);
  if (g == one()) return exist_rec(f, cube);
  // AND is commutative, so ordering the operands lets (f, g) and (g, f) share one cache entry.
  if (f > g) std::swap(f, g);
  // The top is the higher of the two top levels. It may belong to g alone, and split then yields f
  // for both of f's branches.
  const unsigned top = std::min(level(f), level(g));
  while (level(cube) < top) cube = raw_then(cube);
  if (cube == one()) return and_rec(f, g);
  if (Edge r = cache_lookup(kTagAndAbstract, f, g, cube); r != kNull) return r;
  Edge ft, fe, gt, ge;
  split(f, top, ft, fe);
  split(g, top, gt, ge);
  Edge r;
  // Quantified top variable: OR of the two branch results, with the else branch skipped when the
  // then-result is one.
  if (level(cube) == top) {
    const Edge rest = raw_then(cube);
    const Edge t = and_abstract_rec(ft, gt, rest);
    if (t == one()) {
      r = one();
    } else {
      const Edge e = and_abstract_rec(fe, ge, rest);
      r = negate(and_rec(negate(t), negate(e)));
    }
  } else {
    const Edge t = and_abstract_rec(ft, gt, cube);
    const Edge e = and_abstract_rec(fe, ge, cube);
    // The index comes from invperm_ because the top level need not be f's own.
    r = make(invperm_[top], t, e);
  }
  cache_insert(kTagAndAbstract, f, g, cube, r);
  return r;
}

Edge Manager::and_abstract(Edge f, Edge g, Edge cube) {
  if (!checked_positive_cube(cube)) return kNull;
  return run({f, g, cube}, [&] { return and_abstract_rec(f, g, cube); });
}

// Substitutes g for variable v in f. Negation commutes with composition, so only the regular node
// is cached and the complement is applied to the result. The projection edge var keys the cache
// for v.
Edge Manager::compose_rec(Edge f, Edge g, unsigned v, Edge var) {
  const unsigned lf = level(f);
  // Constants have the deepest level, so they are returned here as well.
  if (lf > perm_[v]) return f;  // v lies above f's top: f does not depend on it
  const bool c = is_complemented(f);
  f = regular(f);
  if (Edge r = cache_lookup(kTagCompose, f, g, var); r != kNull) return negate_if(r, c);
  const Edge t = raw_then(f), e = raw_else(f);
  Edge r;
  // At v's node the branches are chosen by g. Elsewhere the composed children may depend on g's
  // variables above this node, so the node is rebuilt with ite_rec over its own literal rather
  // than with make.
  if (index(f) == v) {
    r = ite_rec(g, t, e);
  } else {
    const Edge ct = compose_rec(t, g, v, var);
    const Edge ce = compose_rec(e, g, v, var);
    r = ite_rec(vars_[index(f)], ct, ce);
  }
  cache_insert(kTagCompose, f, g, var, r);
  return negate_if(r, c);
}

// No function can depend on a variable that does not exist yet, so f is returned unchanged.
Edge Manager::compose(Edge f, Edge g, unsigned v) {
  if (v >= num_vars()) return f;
  return run({f, g}, [&] { return compose_rec(f, g, v, vars_[v]); });
}

// The cache is flushed before the numbering restarts at kFirstCallTag, so the returned tags always
// stay below kFirstSentinel - 1.
std::uint32_t Manager::fresh_tag() {
  if (next_tag_ >= kFirstSentinel - 1) {
    flush_cache();
    next_tag_ = kFirstCallTag;
  }
  return next_tag_++;
}

// Raising the stamp makes every slot of earlier calls stale without clearing them. If the stamp
// wraps to zero, every slot is reset to 0 and counting restarts at 1, so no old slot can match.
void Manager::Memo::begin() {
  if (++stamp == 0) {
    for (MemoSlot& s : slots) s.stamp = 0;
    stamp = 1;
  }
  count = 0;
}

// The new table has every slot stamped 0. Only slots carrying the current stamp are reinserted,
// under a restarted stamp of 1.
void Manager::Memo::enlarge() {
  std::vector<MemoSlot> old(slots.size() * 2, MemoSlot{0, 0, 0});
  old.swap(slots);
  const std::uint32_t previous = stamp;
  stamp = 1;
  count = 0;
  for (const MemoSlot& s : old)
    if (s.stamp == previous) insert(s.key, s.value);
}

namespace {

// Simultaneous substitution over the nodes of f, memoised per call; `replace`
// builds the node of one variable from its substituted children.
template <class Memo, class Replace>
Edge substitute(Manager& m, Edge f, unsigned deepest, Memo& memo, Replace&& replace) {
  // Constants lie below every level; children left alone are not descended into.
  if (m.level(f) > deepest) return f;
  // The memo is keyed by the regular node's id, and the complement is put back on the result.
  const bool c = is_complemented(f);
  const Edge rf = regular(f);
  if (Edge r = memo.find(node_id(rf)); r != kNull) return negate_if(r, c);
  Edge t = m.raw_then(rf), e = m.raw_else(rf);
  // Children below the deepest level are kept as they are, without visiting them.
  if (m.level(t) <= deepest) t = substitute(m, t, deepest, memo, replace);
  if (m.level(e) <= deepest) e = substitute(m, e, deepest, memo, replace);
  const Edge r = replace(m.index(rf), t, e);
  memo.insert(node_id(rf), r);
  return negate_if(r, c);
}

}  // namespace

// The deepest level whose variable a renaming moves, or false when it moves none.
bool Manager::deepest_moved(const std::vector<int>& perm, unsigned* deepest) const {
  // any tells whether deepest holds a value yet. Entries of perm past the existing variables are
  // ignored.
  bool any = false;
  for (unsigned i = 0; i < perm.size() && i < num_vars(); ++i)
    if (perm[i] != static_cast<int>(i)) {
      *deepest = any ? std::max(*deepest, perm_[i]) : perm_[i];
      any = true;
    }
  return any;
}

// deepest_moved, and the variables the renaming names created, unless the
// same permutation was just seen.
bool Manager::renaming_span(const std::vector<int>& perm, unsigned* deepest) {
  LastRenaming& last = last_renaming_;
  // The cached span is reused only for an equal permutation over the same number of variables.
  if (!last.valid || last.vars != num_vars() || last.perm != perm) {
    // valid is cleared first, so the entry counts again only once every field has been rewritten.
    last.valid = false;
    // The count from before create_vars is stored. If the call created variables, the next call
    // sees a different num_vars() and recomputes.
    const unsigned vars = num_vars();
    last.any = deepest_moved(perm, &last.deepest);
    if (last.any && !perm.empty())
      create_vars(static_cast<unsigned>(std::max(0, *std::max_element(perm.begin(), perm.end()))));
    last.perm = perm;
    last.vars = vars;
    last.valid = true;
  }
  *deepest = last.deepest;
  return last.any;
}

Edge Manager::vector_compose(Edge f, const std::vector<Edge>& vector) {
  return run({f}, [&] {
    // Only levels down to the deepest variable actually replaced matter.
    unsigned deepest = 0;
    bool any = false;
    for (unsigned i = 0; i < vector.size() && i < num_vars(); ++i)
      if (vector[i] != vars_[i]) {
        // Example: if the replaced variables sit on levels 2 and 5, deepest is 5 and only levels 0
        // to 5 are visited.
        deepest = any ? std::max(deepest, perm_[i]) : perm_[i];
        any = true;
      }
    if (!any) return f;
    // A fresh memo round, so nodes memoised by an earlier call are not reused.
    memo_.begin();
    return substitute(*this, f, deepest, memo_, [&](unsigned i, Edge t, Edge e) {
      // Variables past the end of vector keep their own literal. ite_rec places the replacement
      // wherever its support lies.
      const Edge x = i < vector.size() ? vector[i] : vars_[i];
      return ite_rec(x, t, e);
    });
  });
}

// Renames the variables of f by perm, rebuilding each node over the literal of
// its new variable with the given if-then-else (BDD or ADD).
template <class Ite>
Edge Manager::permute_with(Edge f, const std::vector<int>& perm, Ite ite) {
  return run({f}, [&] {
    unsigned deepest = 0;
    // A permutation that moves no variable returns f untouched.
    if (!renaming_span(perm, &deepest)) return f;
    memo_.begin();
    return substitute(*this, f, deepest, memo_, [&](unsigned i, Edge t, Edge e) {
      // Variable i is renamed to perm[i]; indices past perm's end keep their own.
      return ite(i < perm.size() ? static_cast<unsigned>(perm[i]) : i, t, e);
    });
  });
}

Edge Manager::permute(Edge f, const std::vector<int>& perm) {
  return permute_with(f, perm, [&](unsigned j, Edge t, Edge e) {
    // The new variable above both branches: what ite_rec would make, and the
    // computed-table entries it would leave, without its terminal tests.
    if (t == e) return t;
    // A node can be built directly only when the new variable lies above both branches.
    const unsigned lj = perm_[j];
    if (lj < level(t) && lj < level(e)) {
      const Edge v = vars_[j];
      const bool ct = is_constant(t), ce = is_constant(e);
      if (!ct && !ce) return make(j, t, e);
      // t differs from e, so two constants give either the literal or its complement.
      if (ct && ce) return t == one() ? v : negate(v);
      // Each one-constant case writes ite(v, t, e) as an AND of a literal with a branch, or as the
      // complement of one. For example, t == one is v OR e, which is not(not v AND not e).
      if (t == one()) return negate(and_literal_above(negate(v), negate(e)));
      if (e == zero()) return and_literal_above(v, t);
      if (t == zero()) return and_literal_above(negate(v), e);
      if (e == one()) return negate(and_literal_above(v, negate(t)));
    }
    // Otherwise the new variable sits at or below a branch, and the general ite_rec reorders the
    // result.
    return ite_rec(vars_[j], t, e);
  });
}

Edge Manager::add_permute(Edge f, const std::vector<int>& perm) {
  // The ADD form uses the ADD projection of the target variable and the ADD if-then-else.
  return permute_with(f, perm, [&](unsigned j, Edge t, Edge e) { return add_ite_rec(add_vars_[j], t, e); });
}

// Restricts f to the literals of cube. A literal is positive when the cube node's else child is
// zero, and the walk follows the other, non-zero child.
Edge Manager::cofactor_rec(Edge f, Edge cube) {
  if (cube == one() || is_constant(f)) return f;
  const unsigned lf = level(f);
  // Literals above f's top do not concern f.
  while (level(cube) < lf) {
    const Edge ce = else_of(cube);
    cube = ce == zero() ? then_of(cube) : ce;
  }
  if (cube == one()) return f;
  // As in exist_rec, the lookup follows the trimming, so cubes that differ only above f share an
  // entry.
  if (Edge r = cache_lookup(kTagCofactor, f, cube, 0); r != kNull) return r;
  Edge ft, fe;
  split(f, lf, ft, fe);
  Edge r;
  // A literal on f's top variable selects ft or fe, and the rest of the cube then applies to that
  // branch alone.
  if (level(cube) == lf) {
    const Edge ce = else_of(cube);
    r = ce == zero() ? cofactor_rec(ft, then_of(cube)) : cofactor_rec(fe, ce);
  } else {
    const Edge t = cofactor_rec(ft, cube);
    const Edge e = cofactor_rec(fe, cube);
    r = make(index(f), t, e);
  }
  cache_insert(kTagCofactor, f, cube, 0, r);
  return r;
}

Edge Manager::cofactor(Edge f, Edge cube) {
  // A zero cube has no satisfying literals to restrict by, so it gives kNull.
  if (cube == zero()) return kNull;
  return run({f, cube}, [&] { return cofactor_rec(f, cube); });
}

}  // namespace ddcore
