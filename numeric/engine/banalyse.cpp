#include "numeric/engine/banalyse.h"

#include <algorithm>

#include "numeric/base/failure.h"
#include "numeric/format/format.h"
#include "numeric/model/calcul.h"
#include "numeric/model/semantique.h"
#include "numeric/model/option.h"

namespace numeric::BAnalyse {

namespace {

Pairs constrained(const Pairs& l, std::size_t from, const Bdd::t& c) {
  Pairs out;
  out.reserve(l.size() - from);
  for (std::size_t i = from; i < l.size(); ++i) out.emplace_back(l[i].first, Bdd::constrain(l[i].second, c));
  return out;
}

Pairs rest(const Pairs& l) { return Pairs(l.begin() + 1, l.end()); }

}  // namespace

Bdd::t postcondition(const Pairs& l) {
  if (l.empty()) throw Failure("bAnalyse: postcondition");
  const auto& [x, g] = l.front();
  if (l.size() == 1) {
    if (Bdd::is_true(g)) return Bdd::ithvar(x);
    if (Bdd::is_false(g)) return Bdd::nithvar(x);
    return Bdd::dtrue();
  }
  if (Bdd::is_true(g)) return Bdd::dand(Bdd::ithvar(x), postcondition(rest(l)));
  if (Bdd::is_false(g)) return Bdd::dand(Bdd::nithvar(x), postcondition(rest(l)));
  const Pairs r1 = constrained(l, 1, g), r0 = constrained(l, 1, Bdd::dnot(g));
  if (post(r1, r0)) return postcondition(r1);
  const Bdd::t p0 = postcondition(r0);
  const Bdd::t p1 = postcondition(r1);
  return Bdd::ite(Bdd::ithvar(x), p1, p0);
}

bool post(const Pairs& l1, const Pairs& l0) {
  std::size_t i = 0;
  for (; i < l1.size() && i < l0.size(); ++i)
    if (!Dd::is_equal(l1[i].second, l0[i].second)) return false;
  if (l1.size() != l0.size()) throw Failure("bAnalyse: post");
  return true;
}

Bdd::t precondition(const Bdd::t& f, const Pairs& l) {
  if (l.empty()) throw Failure("bAnalyse: precondition");
  // Splitting on each state variable in turn and recursing on both halves
  // walks every path of the list, 2^n calls; the simultaneous substitution
  // rebuilds each node of f once. Both give the same canonical diagram.
  return Bdd::vectorsubstitute(l, f);
}

Bdd::t bpost(const Bdd::t& f) {
  // Functions constrained by the empty set say nothing: their vector would
  // read as one state, while nothing is reached from no state.
  if (Bdd::is_false(f)) return Bdd::dfalse();
  const Pairs& l = Semantique::cells.bdd_transitions;
  // Without Boolean state variables the only state is the empty vector.
  if (l.empty()) return Bdd::dtrue();
  return postcondition(constrained(l, 0, f));
}

Bdd::t bpre(const Bdd::t& f) {
  const Pairs& l = Semantique::cells.bdd_transitions;
  if (l.empty()) return f;
  return precondition(f, l);
}

Bdd::t bpost_and(const Bdd::t& a, const Bdd::t& b) { return bpost(Bdd::dand(a, b)); }

Bdd::t bpre_states(const Bdd::t& a, const Bdd::t& b) {
  return Bdd::exist(Calcul::cubes.cont_and_input_vars, Bdd::dand(bpre(b), a));
}

Bdd::t banalyse_avant(const Bdd::t& initial, const Bdd::t& c) {
  fmt::printf("analyse booleenne avant: @[<h>");
  Pairs& l = Semantique::cells.bdd_transitions;
  std::stable_sort(l.begin(), l.end(),
                   [](const auto& a, const auto& b) { return Dd::level_of_var(a.first) < Dd::level_of_var(b.first); });
  Bdd::t r = initial;
  for (int i = 0;;) {
    const Bdd::t n = bpost(Bdd::dand(r, c));
    const bool done = Bdd::is_leq(n, r);
    if (!done) r = Bdd::dor(r, n);
    ++i;
    if (settings.verbose >= 0) fmt::printf("%i@ ", i % 10);
    if (done) break;
  }
  fmt::printf("@]@ ");
  return r;
}

Bdd::t banalyse_arriere(const Bdd::t& c, const Bdd::t& target) {
  fmt::printf("analyse booleenne arriere: @[<h>");
  Bdd::t r = target;
  for (int i = 0;;) {
    const Bdd::t n = Bdd::exist(Calcul::cubes.cont_and_input_vars,
                                Bdd::dand(c, Bdd::vectorsubstitute(Semantique::cells.bdd_transitions, r)));
    const bool done = Bdd::is_leq(n, r);
    if (!done) r = Bdd::dor(r, n);
    ++i;
    if (settings.verbose >= 0) fmt::printf("%i@?", i % 10);
    if (done) break;
  }
  fmt::printf("@]@ ");
  return r;
}

}  // namespace numeric::BAnalyse
