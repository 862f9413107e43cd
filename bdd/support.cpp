// Support of a BDD: the variables it depends on.
#include "bdd/core.h"

namespace gbdd {

namespace {

// The disjunction of the positive literals of the variables of f.
Edge support_rec(Edge f) {
  if (is_leaf_edge(f)) return M.F;
  Edge r;
  if (memo_lookup(kMemoSupport, f, 0, 0, r)) return r;
  if (deep::stack_low()) return deep::call([=] { return support_rec(f); });
  const std::size_t depth = M.root_count;
  r = ithvar_edge(var_of(f));
  push_root(r);
  const Edge st = support_rec(then_of(f));
  push_root(st);
  r = or_rec(r, st);
  M.root_count = depth;  // the literal and the support of the then side are no longer needed
  push_root(r);
  const Edge se = support_rec(else_of(f));
  push_root(se);
  r = or_rec(r, se);
  M.root_count = depth;
  memo_store(kMemoSupport, f, 0, 0, r);
  if (is_bool(f)) memo_store(kMemoSupport, negate(f), 0, 0, r);
  return r;
}

bool depends_rec(Edge f, int v) {
  if (is_leaf_edge(f)) return false;
  const int vf = var_of(f);
  if (v < vf) return false;
  if (v == vf) return true;
  Edge r;
  if (memo_lookup(kMemoDependsOn, f, static_cast<Edge>(v), 0, r)) return r == M.T;
  if (deep::stack_low()) return deep::call([=] { return depends_rec(f, v); });
  const bool answer = depends_rec(else_of(f), v) || depends_rec(then_of(f), v);
  memo_store(kMemoDependsOn, f, static_cast<Edge>(v), 0, answer ? M.T : M.F);
  return answer;
}

}  // namespace

}  // namespace gbdd

using namespace gbdd;

GBdd GBdd::support(const GBdd& f) {
  if (!f.edge_) return GBdd();
  RootScope scope;
  return GBdd(support_rec(f.edge_));
}

bool GBdd::depends_on(const GBdd& f, int v) { return f.edge_ && depends_rec(f.edge_, v); }

// The support is a chain on the else side, one node per variable in
// increasing order: its last node holds the largest variable.
int GBdd::max_var(const GBdd& f) {
  if (!f.edge_) return -1;
  RootScope scope;
  Edge s = support_rec(f.edge_);
  if (is_leaf_edge(s)) return -1;
  while (!is_leaf_edge(else_of(s))) s = else_of(s);
  return var_of(s);
}
