// Universal and existential quantification: of one variable, of a cube of
// positive literals, and of every variable from an index on.
#include "bdd/core.h"

namespace gbdd {

namespace {

Edge forall_var_rec(int v, Edge f) {
  if (is_leaf_edge(f)) return f;  // also for v = INT_MAX, the variable of leaves
  const int vf = var_of(f);
  // Variables increase toward the leaves, so v lies above every node of f and f does not depend on
  // it.
  if (v < vf) return f;
  // At v, forall is the conjunction of both cofactors.
  if (v == vf) return and_rec(then_of(f), else_of(f));
  Edge r;
  if (memo_lookup(kMemoForallVar, f, static_cast<Edge>(v), 0, r)) return r;
  if (deep::stack_low()) return deep::call([=] { return forall_var_rec(v, f); });
  const Edge t = forall_var_rec(v, then_of(f));
  // t stays a root while the else side is built and the node is made, because either step may
  // allocate and so collect garbage.
  push_root(t);
  const Edge e = forall_var_rec(v, else_of(f));
  // Both t and e depend only on variables below vf, so vf stays on top and a plain node suffices.
  r = find_or_add_node(vf, t, e);
  pop_roots(1);
  memo_store(kMemoForallVar, f, static_cast<Edge>(v), 0, r);
  return r;
}

Edge smooth_rec(Edge f, int v) {
  if (is_leaf_edge(f)) return f;
  const int vf = var_of(f);
  if (v < vf) return f;
  // Smoothing is existential quantification, done here directly with a disjunction instead of
  // through negation.
  if (v == vf) return or_rec(then_of(f), else_of(f));
  Edge r;
  if (memo_lookup(kMemoSmooth, f, static_cast<Edge>(v), 0, r)) return r;
  if (deep::stack_low()) return deep::call([=] { return smooth_rec(f, v); });
  const Edge t = smooth_rec(then_of(f), v);
  push_root(t);
  const Edge e = smooth_rec(else_of(f), v);
  push_root(e);
  r = ite_var_rec(vf, t, e);
  pop_roots(2);
  memo_store(kMemoSmooth, f, static_cast<Edge>(v), 0, r);
  return r;
}

// For all variables of the cube: walks the cube and f together.
Edge forall_cube_rec(Edge cube, Edge f) {
  if (is_leaf_edge(f)) return f;  // also when the cube does not end on true
  const int vf = var_of(f);
  while (var_of(cube) < vf) cube = then_of(cube);
  // When the cube is used up, nothing more is quantified.
  if (cube == M.T) return f;
  Edge r;
  if (memo_lookup(kMemoForallCube, f, cube, 0, r)) return r;
  if (deep::stack_low()) return deep::call([=] { return forall_cube_rec(cube, f); });
  // The cube advances only when its variable is f's top variable, since deeper variables may still
  // occur on both sides.
  const Edge next = var_of(cube) == vf ? then_of(cube) : cube;
  const Edge t = forall_cube_rec(next, then_of(f));
  push_root(t);
  const Edge e = forall_cube_rec(next, else_of(f));
  push_root(e);
  // A quantified top variable is removed by conjoining the two results; otherwise the node is
  // rebuilt over them.
  r = var_of(cube) == vf ? and_rec(t, e) : find_or_add_node(vf, t, e);
  pop_roots(2);
  memo_store(kMemoForallCube, f, cube, 0, r);
  return r;
}

Edge forall_x2max_rec(int v, Edge f) {
  const int vf = var_of(f);
  // Every variable from v on is quantified, so a subfunction whose top is at or past v is true for
  // all of them only when it is T. For v = 2 and f = x0 and x3, the x3 node gives F, and the x0
  // node is rebuilt with F on both sides.
  if (vf >= v) return f == M.T ? M.T : M.F;
  Edge r;
  if (memo_lookup(kMemoForallX2max, f, static_cast<Edge>(v), 0, r)) return r;
  if (deep::stack_low()) return deep::call([=] { return forall_x2max_rec(v, f); });
  const Edge t = forall_x2max_rec(v, then_of(f));
  push_root(t);
  const Edge e = forall_x2max_rec(v, else_of(f));
  r = find_or_add_node(vf, t, e);
  pop_roots(1);
  memo_store(kMemoForallX2max, f, static_cast<Edge>(v), 0, r);
  return r;
}

}  // namespace

}  // namespace gbdd

using namespace gbdd;

GBdd GBdd::forall(int v, const GBdd& f) {
  if (!is_bool(f.edge_)) {
    internal_error("GBdd forall:: 2d operand must be purely boolean gbdd");
    return GBdd();
  }
  RootScope scope;
  return GBdd(forall_var_rec(v, f.edge_));
}

GBdd GBdd::exist(int v, const GBdd& f) {
  if (!is_bool(f.edge_)) {
    internal_error("GBdd exist:: 2d operand must be purely boolean gbdd");
    return GBdd();
  }
  RootScope scope;
  // Exists v of f is computed as not (for all v of not f).
  return GBdd(negate(forall_var_rec(v, negate(f.edge_))));
}

GBdd GBdd::smooth(const GBdd& f, int v) {
  if (!is_bool(f.edge_)) {
    internal_error("GBdd smooth:: called on not boolean gbdd");
    return GBdd();
  }
  RootScope scope;
  return GBdd(smooth_rec(f.edge_, v));
}

GBdd GBdd::forall(const GBdd& cube, const GBdd& f) {
  if (!is_bool(f.edge_)) {
    internal_error("GBdd forall:: 2d operand must be purely boolean gbdd");
    return GBdd();
  }
  // A cube that is not purely Boolean yields the undefined result without a report, unlike f.
  if (!is_bool(cube.edge_)) return GBdd();
  RootScope scope;
  return GBdd(forall_cube_rec(cube.edge_, f.edge_));
}

GBdd GBdd::exist(const GBdd& cube, const GBdd& f) {
  if (!is_bool(f.edge_)) {
    internal_error("GBdd exist:: 2d operand must be purely boolean gbdd");
    return GBdd();
  }
  if (!is_bool(cube.edge_)) return GBdd();
  RootScope scope;
  return GBdd(negate(forall_cube_rec(cube.edge_, negate(f.edge_))));
}

GBdd GBdd::forall_x2max(int v, const GBdd& f) {
  if (!is_bool(f.edge_)) {
    internal_error("GBdd forall_x2max:: 2d operand must be purely boolean gbdd");
    return GBdd();
  }
  RootScope scope;
  return GBdd(forall_x2max_rec(v, f.edge_));
}

GBdd GBdd::exist_x2max(int v, const GBdd& f) {
  if (!is_bool(f.edge_)) {
    internal_error("GBdd exist_x2max:: 2d operand must be purely boolean gbdd");
    return GBdd();
  }
  RootScope scope;
  return GBdd(negate(forall_x2max_rec(v, negate(f.edge_))));
}
