// Boolean view of the handles: constants, connectives, quantifiers, renaming,
// generalised cofactors and cube walks.
#include <cstdio>
#include <cstdlib>

#include "numeric/dd/dd_core.h"
#include "numeric/dd/tolvex.h"
#include "numeric/base/failure.h"

namespace numeric::Bdd {

namespace {

// Each function here reaches the shared manager through Dd::manager() at call time rather than
// holding a reference of its own.
ddcore::Manager& mgr() { return Dd::manager(); }
// Results of manager operations are wrapped through Dd::vnode_make, while the constants and
// negations below build t straight from an edge.
t make(ddcore::Edge e) { return Dd::vnode_make(e); }

// Suspends automatic reordering while a walk is live, restoring it on every exit.
struct NoReorder {
  // Receives the method that autodyn reports, so the destructor re-enables that same method.
  int method = 0;
  // Only a guard that found reordering on disables it and later re-enables it; a guard nested
  // inside another sees it off and leaves the restoring to the outer one.
  bool was_on;
  NoReorder() : was_on(mgr().autodyn(&method)) {
    if (was_on) mgr().autodyn_disable();
  }
  ~NoReorder() {
    if (was_on) mgr().autodyn_enable(method);
  }
  NoReorder(const NoReorder&) = delete;
  NoReorder& operator=(const NoReorder&) = delete;
};

}  // namespace

t dtrue() { return t(mgr().one()); }
t dfalse() { return t(mgr().zero()); }

t ithvar(int i) {
  // A negative index is rejected before the unsigned cast, which would otherwise turn -1 into a
  // huge variable index.
  if (i < 0) throw Failure("vorn_dd_vnode_make: some function returned NULL");
  return make(mgr().ith_var(static_cast<unsigned>(i)));
}
// Built as the negation of ithvar, so it takes the same index check and variable creation.
t nithvar(int i) { return dnot(ithvar(i)); }

bool is_true(const t& f) { return f.edge() == mgr().one(); }
bool is_false(const t& f) { return f.edge() == mgr().zero(); }
bool is_leq(const t& f, const t& g) { return mgr().bdd_leq(f.edge(), g.edge()); }
// f and g share no point exactly when f implies not g, so one leq test decides it without building
// f and g.
bool is_inter_empty(const t& f, const t& g) { return mgr().bdd_leq(f.edge(), ddcore::negate(g.edge())); }

// Negation works on the edge alone with no manager operation, so it is not passed through make.
t dnot(const t& f) { return t(ddcore::negate(f.edge())); }
t dand(const t& f, const t& g) { return make(mgr().bdd_and(f.edge(), g.edge())); }
t dor(const t& f, const t& g) { return make(mgr().bdd_or(f.edge(), g.edge())); }
t imply(const t& f, const t& g) { return make(mgr().bdd_or(ddcore::negate(f.edge()), g.edge())); }
t eq(const t& f, const t& g) { return make(mgr().bdd_xnor(f.edge(), g.edge())); }
t ite(const t& c, const t& f, const t& g) { return make(mgr().bdd_ite(c.edge(), f.edge(), g.edge())); }

t compose(int v, const t& g, const t& f) {
  if (v < 0) throw Failure("vorn_dd_vnode_make: some function returned NULL");
  // Only the side effect of ithvar is wanted; its returned handle is dropped.
  ithvar(v);  // the variable exists from now on
  return make(mgr().compose(f.edge(), g.edge(), static_cast<unsigned>(v)));
}

// vec starts as the identity map, each variable to itself, and listed pairs overwrite their slot,
// the later of two pairs for one index winning; with three variables and pairs {(1,g)} it becomes
// [x0, g, x2]. Unlike compose, an index at or above the current variable count is rejected rather
// than created.
t vectorsubstitute(const std::vector<std::pair<int, t>>& pairs, const t& f) {
  if (pairs.empty()) return f;
  ddcore::Manager& m = mgr();
  const int n = static_cast<int>(m.num_vars());
  std::vector<ddcore::Edge> vec(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) vec[static_cast<std::size_t>(i)] = m.ith_var(static_cast<unsigned>(i));
  std::vector<t> held;  // one reference on each listed function during the composition
  held.reserve(pairs.size());
  for (const auto& [i, g] : pairs) {
    if (i < 0 || i >= n) throw Failure("dd: vectorsubstitute: wrong variable index in array");
    vec[static_cast<std::size_t>(i)] = g.edge();
    held.push_back(g);
  }
  return make(m.vector_compose(f.edge(), vec));
}

t permute(const std::vector<std::pair<int, int>>& pairs, const t& f) {
  // With no pairs, f is returned without any manager call.
  if (pairs.empty()) return f;
  return make(mgr().permute(f.edge(), Dd::permutation_array(pairs)));
}

// The public argument order puts the cube first; the manager takes f first and the cube last.
t exist(const t& cube, const t& f) { return make(mgr().exist_abstract(f.edge(), cube.edge())); }
t forall(const t& cube, const t& f) { return make(mgr().univ_abstract(f.edge(), cube.edge())); }
t existand(const t& cube, const t& f, const t& g) { return make(mgr().and_abstract(f.edge(), g.edge(), cube.edge())); }
t essential(const t& f) { return make(mgr().essential(f.edge())); }
t constrain(const t& f, const t& c) { return make(mgr().constrain(f.edge(), c.edge())); }
t restrict(const t& f, const t& c) { return make(Tolvex::bddRestrict(mgr(), f.edge(), c.edge())); }
t tdrestrict(const t& f, const t& c) { return make(Tolvex::bddTDRestrict(mgr(), f.edge(), c.edge())); }
t cube_inter(const t& a, const t& b) { return make(mgr().literal_set_intersection(a.edge(), b.edge())); }

double bddcardinal(int n, const t& f) {
  // count_minterm reports failure with -1, which becomes a Failure here.
  const double c = mgr().count_minterm(f.edge(), n);
  if (c == -1) throw Failure("bdd: CUDD_OUT_OF_MEM in bddcardinal");
  return c;
}

// Walks then-children from the top node down to a constant, which is not checked further; a
// constant cube gives an empty list. Inserting at the front reverses the walk, so if x0 sits above
// x2, the cube x0∧x2 gives [2, 0].
std::vector<int> int_of_support(const t& cube) {
  ddcore::Manager& m = mgr();
  std::vector<int> out;
  ddcore::Edge e = cube.edge();
  while (!m.is_constant(e)) {
    // A positive literal has the false function as its else-child.
    if (m.else_of(e) != m.zero()) throw Failure("Bdd.int_of_support not called on a positive cube\n");
    out.insert(out.begin(), static_cast<int>(m.index(e)));
    e = m.then_of(e);
  }
  return out;
}

Inspect bddinspect(const t& f) {
  ddcore::Manager& m = mgr();
  const ddcore::Edge e = f.edge();
  if (m.is_constant(e)) {
    // For a constant, index is 0 and both children are f itself.
    if (e == m.one()) return {true, true, 0, f, f};
    if (e == m.zero()) return {true, false, 0, f, f};
    // A constant that is neither one nor zero (an ADD leaf) ends with exit code 255 instead of a
    // Failure.
    throw LibraryExit(255, "bdd: _vorn_bdd_bddinspect called on an ADD\n");
  }
  return {false, false, static_cast<int>(m.index(e)), t(m.then_of(e)), t(m.else_of(e))};
}

// Each node must have exactly one false child; a false else-child marks a positive literal.
// Literals come out top-down, so x1∧¬x3 gives [(1,true),(3,false)]; the walk stops at true, and
// reaching false throws.
Literals list_of_monome(const t& cube) {
  Literals out;
  t f = cube;
  for (;;) {
    const Inspect x = bddinspect(f);
    if (x.is_bool) {
      if (!x.value) throw Failure("bdd : list_of_monome called with a false bdd");
      return out;
    }
    if (is_false(x.delse)) {
      out.emplace_back(x.index, true);
      f = x.dthen;
    } else if (is_false(x.dthen)) {
      out.emplace_back(x.index, false);
      f = x.delse;
    } else {
      throw Failure("bdd : list_of_monome bdd called where bdd is not a monome");
    }
  }
}

void iter_cube(const std::function<void(const Cube&)>& fn, const t& f) {
  // Reordering stays off for the whole walk and is restored even if fn throws.
  NoReorder pause;
  mgr().for_each_cube(f.edge(), [&](const std::vector<int>& cube, ddcore::Edge) {
    const Cube copy(cube);
    fn(copy);
  });
}

}  // namespace numeric::Bdd
