/*
 * Runs sequences forward (post) and backward (pre) over abstract values that pair a BDD with a
 * polyhedron. Every point reached is met with its `def`, and the result is written into its `acc`,
 * so a run changes the sequence it reads. post_seq and pre_seq split the value at each test with
 * the condition and its negation, then join the branches. The transfer variants run both branches
 * on the unsplit value and also carry a flag for a path whose first point was empty but now
 * reaches its end. dead_condition reads back the `acc` values left by a run.
 */
#include "numeric/engine/postpre.h"

#include "numeric/engine/sequentialisation.h"
#include "numeric/base/failure.h"

namespace numeric::Postpre {

namespace pl = polyhedra;

namespace {

Etat with_poly(const Etat& s, const pl::Poly& p) { return {s.bdd, p}; }

// s met with the condition of a test, or with its negation.
Etat and_condition(const Etat& s, const Seq::Condition& c, bool sign) {
  // A decision-variable test becomes a NumCond with the wanted sign; a BDD condition is negated
  // with dnot for the else-branch.
  if (c.is_var) return Etat::etat_and_cond(s, NumCond{c.var, sign});
  return Etat::etat_and_cond(s, BoolCond{sign ? c.bdd : Bdd::dnot(c.bdd)});
}

// The acc of every point of seq from position `from` on, branches included.
void set_acc(const Seq::t& seq, std::size_t from, const Etat& v) {
  // The copied vector holds the same shared pointers, so iter_points writes into the original
  // points, including those inside later tests.
  const Seq::t rest(seq.begin() + static_cast<std::ptrdiff_t>(from), seq.end());
  Seq::iter_points([&v](Seq::Point& p) { p.acc = v; }, rest);
}

Etat post_step(const Etat& s, const Seq::Item& item) {
  if (Seq::Point* p = Seq::as_point(item)) {
    const Etat d = Etat::meet(s, p->def);
    p->acc = d;
    return d;
  }
  if (const Seq::Action* a = Seq::as_action(item)) {
    const Etat r = post_action(*a, s);
    // A non-empty value after an elapse has its polyhedron relaxed against the action's rays; an
    // empty one is returned as it is.
    if (a->kind != Seq::Action::Elapse || Etat::is_bottom(r)) return r;
    return with_poly(r, Sequentialisation::relax_vs_derivative(r.poly, a->rays));
  }
  const Seq::Test& t = *Seq::as_test(item);
  // Exact form: each branch starts from s restricted by the condition or by its negation, and the
  // two ends are joined.
  return Etat::join(post_seq(and_condition(s, t.cond, true), t.then_),
                    post_seq(and_condition(s, t.cond, false), t.else_));
}

std::pair<Etat, bool> transfer_step(const std::pair<Etat, bool>& sf, const Seq::Item& item) {
  const auto& [s, f] = sf;
  if (Seq::Point* p = Seq::as_point(item)) {
    const Etat d = Etat::meet(s, p->def);
    p->acc = d;
    // The flag survives a point only if the value there is non-empty.
    return {d, f && !Etat::is_bottom(d)};
  }
  if (const Seq::Action* a = Seq::as_action(item)) return {post_action(*a, s), f};
  const Seq::Test& t = *Seq::as_test(item);
  // Fast form: both branches start from s unrestricted, and only their own points cut the value
  // down. Either branch coming to life sets the flag.
  const auto [s1, f1] = post_transfer(s, t.then_);
  const auto [s0, f0] = post_transfer(s, t.else_);
  return {Etat::join(s1, s0), f || f1 || f0};
}

// False for an empty sequence or one that does not start with a point.
bool first_point_empty(const Seq::t& seq) {
  const Seq::Point* p = seq.empty() ? nullptr : Seq::as_point(seq.front());
  return p && Etat::is_bottom(p->acc);
}

}  // namespace

Etat post_action(const Seq::Action& a, const Etat& s) {
  // An empty value passes through every action unchanged.
  if (Etat::is_bottom_fast(s)) return s;
  switch (a.kind) {
    case Seq::Action::BAssign: {
      const Bdd::t x = Bdd::ithvar(a.index);
      // State variable: the new x is true exactly where some old state satisfied a.bdd, false
      // where some satisfied its negation.
      if (a.k == Seq::kState)
        return {Bdd::ite(x, Bdd::existand(x, s.bdd, a.bdd), Bdd::existand(x, s.bdd, Bdd::dnot(a.bdd))), s.poly};
      // Buffer: x is tied to a.bdd by conjunction, with no quantification of x.
      if (a.k == Seq::kBuffer) return {Bdd::dand(s.bdd, Bdd::eq(x, a.bdd)), s.poly};
      const Bdd::Inspect y = Bdd::bddinspect(a.bdd);
      // For a copy, a.bdd must be one positive variable (then-branch true, else-branch false); any
      // other shape throws Failure("post_action").
      if (y.is_bool || !Bdd::is_true(y.dthen) || !Bdd::is_false(y.delse)) throw Failure("post_action");
      return {Bdd::compose(y.index, x, Bdd::exist(x, s.bdd)), s.poly};
    }
    case Seq::Action::NAssign: {
      pl::Poly p = pl::Poly::assign_variable(s.poly, a.index, a.expr);
      if (a.k == Seq::kCopy) {
        // The buffer is freed: a line along it. The action's vector is shared.
        pl::Vector line = a.expr.copy();
        line.set(0, 0);
        p = pl::Poly::add_frame(p, line);
      }
      return with_poly(s, p);
    }
    case Seq::Action::Ext:
      // Ext adds `index` dimensions when positive, removes `-index` when negative, and does
      // nothing at zero; pre_action does the inverse.
      if (a.index > 0) return with_poly(s, pl::Poly::add_dims_and_embed(s.poly, a.index));
      if (a.index < 0) return with_poly(s, pl::Poly::remove_dims(s.poly, -a.index));
      return s;
    case Seq::Action::Elapse:
      return with_poly(s, pl::Poly::add_frames(s.poly, a.rays));
  }
  return s;
}

Etat pre_action(const Seq::Action& a, const Etat& s) {
  if (Etat::is_bottom_fast(s)) return s;
  switch (a.kind) {
    case Seq::Action::BAssign:
      // Backward BAssign substitutes a.bdd for the variable `index` in s.
      return {Bdd::compose(a.index, a.bdd, s.bdd), s.poly};
    case Seq::Action::NAssign:
      return with_poly(s, pl::Poly::substitute_variable(s.poly, a.index, a.expr));
    case Seq::Action::Ext:
      if (a.index > 0) return with_poly(s, pl::Poly::remove_dims(s.poly, a.index));
      if (a.index < 0) return with_poly(s, pl::Poly::add_dims_and_embed(s.poly, -a.index));
      return s;
    case Seq::Action::Elapse:
      // Backward elapse uses the reversed rays.
      return with_poly(s, pl::Poly::add_frames(s.poly, a.negrays));
  }
  return s;
}

Etat post_seq(const Etat& s, const Seq::t& seq) {
  Etat cur = s;
  std::size_t i = 0;
  // When the leading point makes the value empty, every later point, branches included, gets that
  // empty `acc`, and no action runs.
  if (!seq.empty() && Seq::as_point(seq.front())) {
    cur = post_step(s, seq.front());
    if (Etat::is_bottom(cur)) {
      set_acc(seq, 1, cur);
      return cur;
    }
    i = 1;
  }
  for (; i < seq.size(); ++i) cur = post_step(cur, seq[i]);
  return cur;
}

Etat pre_seq(const Seq::t& seq, const Etat& s) {
  Etat cur = s;
  // Items are visited from last to first, so each test's branches start from the value that holds
  // after the test.
  for (auto it = seq.rbegin(); it != seq.rend(); ++it) {
    if (Seq::Point* p = Seq::as_point(*it)) {
      cur = Etat::meet(cur, p->def);
      p->acc = cur;
    } else if (const Seq::Action* a = Seq::as_action(*it)) {
      cur = pre_action(*a, cur);
    } else {
      const Seq::Test& t = *Seq::as_test(*it);
      cur = Etat::join(pre_seq(t.then_, cur), pre_seq(t.else_, cur));
    }
  }
  return cur;
}

std::pair<Etat, bool> post_transfer(const Etat& s, const Seq::t& seq) {
  std::pair<Etat, bool> cur{s, false};
  std::size_t i = 0;
  if (!seq.empty() && Seq::as_point(seq.front())) {
    // The flag must be read before transfer_step overwrites this point's `acc`.
    const bool f0 = first_point_empty(seq);
    cur = transfer_step({s, f0}, seq.front());
    if (Etat::is_bottom(cur.first)) {
      set_acc(seq, 1, cur.first);
      // An empty first point ends the run with the flag off.
      return {cur.first, false};
    }
    i = 1;
  }
  for (; i < seq.size(); ++i) cur = transfer_step(cur, seq[i]);
  // The path only counts as coming to life if the value at its end is non-empty.
  return {cur.first, cur.second && !Etat::is_bottom(cur.first)};
}

std::pair<Etat, bool> pre_transfer(const Seq::t& seq, const Etat& s) {
  // The first point's old `acc` is read here, before the backward loop reaches that point last and
  // overwrites it.
  std::pair<Etat, bool> cur{s, first_point_empty(seq)};
  for (auto it = seq.rbegin(); it != seq.rend(); ++it) {
    if (Seq::Point* p = Seq::as_point(*it)) {
      const Etat d = Etat::meet(cur.first, p->def);
      p->acc = d;
      cur = {d, cur.second && !Etat::is_bottom(d)};
    } else if (const Seq::Action* a = Seq::as_action(*it)) {
      cur.first = pre_action(*a, cur.first);
    } else {
      const Seq::Test& t = *Seq::as_test(*it);
      const auto [s1, f1] = pre_transfer(t.then_, cur.first);
      const auto [s0, f0] = pre_transfer(t.else_, cur.first);
      cur = {Etat::join(s1, s0), cur.second || f1 || f0};
    }
  }
  return cur;
}

Bdd::t dead_condition(const Seq::t& seq) {
  Bdd::t out = Bdd::dfalse();
  for (const Seq::Item& item : seq) {
    if (const Seq::Point* p = Seq::as_point(item)) {
      // An empty point in this list makes the whole list dead, on every path.
      if (Etat::is_bottom(p->acc)) out = Bdd::dtrue();
    } else if (const Seq::Test* t = Seq::as_test(item)) {
      const Bdd::t c = t->cond.is_var ? Bdd::ithvar(t->cond.var) : t->cond.bdd;
      // At a test, the condition chooses whose dead condition applies: the then-branch's where it
      // holds, the else-branch's elsewhere.
      out = Bdd::dor(out, Bdd::ite(c, dead_condition(t->then_), dead_condition(t->else_)));
    }
  }
  return out;
}

}  // namespace numeric::Postpre
