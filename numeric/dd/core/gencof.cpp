// Generalised cofactors: constrain (Coudert and Madre) and restrict.
//
// constrain(f, c) agrees with f wherever c holds and maps every other point to
// the nearest point of c in the variable order: it splits on every variable of c.
// restrict(f, c) also agrees with f on c, but quantifies away the variables of c
// that lie above f's top instead of splitting on them, so its support stays
// within f's.
#include <algorithm>

#include "numeric/dd/core/core.h"

namespace ddcore {

Edge Manager::constrain_rec(Edge f, Edge c) {
  if (c == one() || is_constant(f)) return f;
  if (c == zero()) return zero();
  if (f == c) return one();
  if (f == negate(c)) return zero();
  // constrain(!f, c) = !constrain(f, c)
  const bool neg = is_complemented(f);
  f = regular(f);
  if (Edge r = cache_lookup(kTagConstrain, f, c, 0); r != kNull) return negate_if(r, neg);
  const unsigned top = std::min(level(f), level(c));
  Edge ft, fe, ct, ce;
  split(f, top, ft, fe);
  split(c, top, ct, ce);
  Edge r;
  if (ct == zero())
    r = constrain_rec(fe, ce);
  else if (ce == zero())
    r = constrain_rec(ft, ct);
  else
    r = ite_rec(vars_[invperm_[top]], constrain_rec(ft, ct), constrain_rec(fe, ce));
  cache_insert(kTagConstrain, f, c, 0, r);
  return negate_if(r, neg);
}

Edge Manager::constrain(Edge f, Edge c) {
  return run({f, c}, [&] { return constrain_rec(f, c); });
}

Edge Manager::restrict_rec(Edge f, Edge c) {
  if (c == one() || is_constant(f)) return f;
  if (c == zero()) return zero();
  if (f == c) return one();
  if (f == negate(c)) return zero();
  const bool neg = is_complemented(f);
  f = regular(f);
  if (Edge r = cache_lookup(kTagRestrict, f, c, 0); r != kNull) return negate_if(r, neg);
  const unsigned lf = level(f), lc = level(c);
  Edge r;
  if (lc < lf) {
    // c's top variable is not f's: abstract it from the care set.
    Edge ct, ce;
    split(c, lc, ct, ce);
    r = restrict_rec(f, negate(and_rec(negate(ct), negate(ce))));
  } else {
    Edge ft, fe, ct, ce;
    split(f, lf, ft, fe);
    split(c, lf, ct, ce);
    if (ct == zero())
      r = restrict_rec(fe, ce);
    else if (ce == zero())
      r = restrict_rec(ft, ct);
    else
      r = make(index(f), restrict_rec(ft, ct), restrict_rec(fe, ce));
  }
  cache_insert(kTagRestrict, f, c, 0, r);
  return negate_if(r, neg);
}

Edge Manager::restrict(Edge f, Edge c) {
  return run({f, c}, [&] { return restrict_rec(f, c); });
}

}  // namespace ddcore
