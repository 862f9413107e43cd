// Shifting and renaming of variables.
#include "bdd/core.h"

namespace gbdd {

namespace {

// New variable index for v; -1 after reporting an index out of range.
template <class Map>
Edge rename_rec(Edge f, const Map& map, std::uint32_t op, Edge key, const char* who) {
  if (is_leaf_edge(f)) return f;
  Edge r;
  if (memo_lookup(op, f, key, 0, r)) return r;
  if (deep::stack_low()) return deep::call([&] { return rename_rec(f, map, op, key, who); });
  const std::int64_t v = map(var_of(f));
  if (v < 0) {
    GBdd::internal_error("GBdd::%s : the %s produces negative index", who, who + 4);
    return 0;
  }
  if (v >= kLeafVar) {
    GBdd::internal_error("GBdd::%s : the %s produces too large index", who, who + 4);
    return 0;
  }
  const std::size_t depth = M.root_count;
  r = 0;
  const Edge e = rename_rec(else_of(f), map, op, key, who);
  if (e) {
    push_root(e);
    const Edge t = rename_rec(then_of(f), map, op, key, who);
    if (t) {
      push_root(t);
      r = ite_var_rec(static_cast<int>(v), t, e);
    }
  }
  M.root_count = depth;
  if (!r) return 0;
  memo_store(op, f, key, 0, r);
  if (is_bool(f)) memo_store(op, negate(f), key, 0, negate(r));
  return r;
}

}  // namespace

}  // namespace gbdd

using namespace gbdd;

GBdd GBdd::shift(const GBdd& f, int n) {
  if (!f.edge_) return GBdd();
  RootScope scope;
  auto map = [n](int v) { return static_cast<std::int64_t>(v) + n; };
  return GBdd(rename_rec(f.edge_, map, kMemoShift, static_cast<Edge>(static_cast<std::uint32_t>(n)), "rec_shift"));
}

// Each call has its own memo key: the same function object may map differently
// from one call to the next.
GBdd GBdd::rename(const GBdd& f, const std::function<int(int)>& renaming) {
  if (!f.edge_) return GBdd();
  RootScope scope;
  const Edge key = static_cast<Edge>(++M.rename_calls);
  auto map = [&renaming](int v) { return static_cast<std::int64_t>(renaming(v)); };
  return GBdd(rename_rec(f.edge_, map, kMemoRename, key, "rec_rename"));
}
