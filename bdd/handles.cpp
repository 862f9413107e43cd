// Handles: the live-handle list, constants and makers, accessors, counting and
// evaluation.
#include <cinttypes>
#include <unordered_map>

#include "bdd/core.h"

using namespace gbdd;

namespace {

// Constant-initialised and never destroyed, so that handles in static storage
// of other files may be created and destroyed at any time.
union SentinelHolder {
  // As a union member the sentinel is never destroyed, since ~SentinelHolder does nothing; the
  // empty ring has next_ and prev_ pointing at the sentinel itself.
  GBdd sentinel;
  constexpr SentinelHolder() : sentinel(GBddAccess::sentinel_tag()) {}
  ~SentinelHolder() {}
};
// constinit puts the sentinel in place before any dynamic initialiser runs, so static handles in
// other files can link into it in any order.
constinit SentinelHolder holder;

}  // namespace

GBdd* GBddAccess::sentinel() { return &holder.sentinel; }

void GBdd::link() {
  // New handles go right after the sentinel. Order in the ring carries no meaning, since unlinking
  // needs only the neighbours.
  GBdd* s = &holder.sentinel;
  next_ = s->next_;
  prev_ = s;
  s->next_ = this;
  next_->prev_ = this;
}

GBdd::GBdd() : edge_(0) { link(); }
GBdd::GBdd(GBddEdge edge) : edge_(edge) { link(); }
GBdd::GBdd(const GBdd& other) : edge_(other.edge_) { link(); }
GBdd::GBdd(GBdd&& other) noexcept : edge_(other.edge_) { link(); }

// Unlinking takes constant time through the neighbours. Every constructor links the handle, so it
// is always in the ring here.
GBdd::~GBdd() {
  next_->prev_ = prev_;
  prev_->next_ = next_;
}

// Only the edge changes: the handle is already in the ring and stays linked where it is.
GBdd& GBdd::operator=(const GBdd& other) {
  edge_ = other.edge_;
  return *this;
}

// The source keeps its edge and stays a live root until it is destroyed.
GBdd& GBdd::operator=(GBdd&& other) noexcept {
  edge_ = other.edge_;
  return *this;
}

void GBdd::check_alive_list(const GBdd* handle) {
  GBdd* s = &holder.sentinel;
  if (M.verbose) {
    verbose_printf("**********************\n");
    verbose_printf("* Alives GBdd refs : *\n");
    verbose_printf("**********************\n");
  }
  for (GBdd* h = s->next_; h != s; h = h->next_) {
    if (M.verbose) {
      verbose_printf("ADDRESS: 0x%" PRIxPTR " ", reinterpret_cast<std::uintptr_t>(h));
      verbose_printf("(next: 0x%" PRIxPTR " pred: 0x%" PRIxPTR ")\n", reinterpret_cast<std::uintptr_t>(h->next_),
                     reinterpret_cast<std::uintptr_t>(h->prev_));
    }
    // A match is only warned about, and the walk goes on.
    if (h == handle)
      warning("GBdd reference 0x%" PRIxPTR " already in alive list", reinterpret_cast<std::uintptr_t>(h));
    // Each handle's neighbours must point back at it; the first broken link ends the walk.
    if (h->prev_->next_ != h || h->next_->prev_ != h) {
      internal_error("gbdd::bad alive list");
      return;
    }
  }
}

// ---- constants and makers ---------------------------------------------------

const GBdd& GBdd::bdd_true() {
  // The first use of any constant or maker initialises the node memory with defaults if
  // init_module has not run.
  ensure_ready();
  return *M.true_handle;
}

const GBdd& GBdd::bdd_false() {
  ensure_ready();
  return *M.false_handle;
}

GBdd GBdd::undefined() { return GBdd(); }

GBdd GBdd::ithvar(int v) {
  ensure_ready();
  return GBdd(ithvar_edge(v));
}

GBdd GBdd::nithvar(int v) {
  ensure_ready();
  // The negative literal is the complemented edge to the same node as ithvar(v).
  return GBdd(negate(ithvar_edge(v)));
}

GBdd GBdd::leaf(GBddDatum datum) {
  ensure_ready();
  return GBdd(find_or_add_leaf(datum));
}

// ---- accessors ----------------------------------------------------------------

int GBdd::top_var() const { return edge_ ? var_of(edge_) : kLeafVar; }

// The undefined handle (edge 0) is not a leaf.
bool GBdd::is_leaf() const { return edge_ && is_leaf_edge(edge_); }

bool GBdd::is_boolean() const { return is_bool(edge_); }

GBdd GBdd::then_part() const {
  if (!edge_ || is_leaf_edge(edge_)) return GBdd();
  return GBdd(then_of(edge_));
}

GBdd GBdd::else_part() const {
  if (!edge_ || is_leaf_edge(edge_)) return GBdd();
  return GBdd(else_of(edge_));
}

static Datum leaf_value_of(Edge e) {
  // True and false are the two polarities of the one true leaf node, whose datum is the true
  // datum. They must be told apart by edge before the node is read.
  if (e == M.T) return M.true_datum;
  if (e == M.F) return M.false_datum;
  return datum_of(node_of(e));
}

GBddDatum GBdd::leaf_value() const {
  if (!edge_ || !is_leaf_edge(edge_)) return 0;
  return leaf_value_of(edge_);
}

// ---- counting -------------------------------------------------------------------

static std::int64_t count_nodes(Node* n, std::int32_t stamp) {
  NodeCold* c = cold_of(n);
  // A node reached again under the same stamp adds nothing, whatever the polarity, so T and F
  // count as one leaf.
  if (c->visit == stamp) return 0;
  if (deep::stack_low()) return deep::call([=] { return count_nodes(n, stamp); });
  c->visit = stamp;
  if (n->var == kLeafVar) return 1;
  return 1 + count_nodes(node_of(n->lo), stamp) + count_nodes(node_of(n->hi), stamp);
}

std::int64_t GBdd::size() const {
  if (!edge_) return 0;
  if (is_leaf_edge(edge_)) return 1;
  // A fresh stamp makes every node unvisited for this count.
  return count_nodes(node_of(edge_), new_stamp());
}

std::int64_t GBdd::shared_size(const GBdd* handles, int count) {
  // One stamp serves all handles, so nodes shared between them are counted once. Leaf handles add
  // nothing here, though size() counts a leaf as 1.
  const std::int32_t stamp = new_stamp();
  std::int64_t total = 0;
  for (int i = 0; i < count; ++i) {
    const Edge e = handles[i].edge_;
    if (e && !is_leaf_edge(e)) total += count_nodes(node_of(e), stamp);
  }
  return total;
}

// Counted once per node (the count does not depend on the polarity), so the
// walk stays linear although the result grows with the number of paths.
static std::int64_t tree_count(const Node* n, std::unordered_map<const Node*, std::int64_t>& seen) {
  // Leaves count 0, so only inner nodes are counted.
  if (n->var == kLeafVar) return 0;
  auto it = seen.find(n);
  if (it != seen.end()) return it->second;
  if (deep::stack_low()) return deep::call([&] { return tree_count(n, seen); });
  const std::int64_t t = tree_count(node_of(n->hi), seen);
  const std::int64_t e = tree_count(node_of(n->lo), seen);
  std::int64_t r = INT64_MAX;
  // t and e are at most INT64_MAX, so the bound never overflows. When 1 + t + e would reach
  // INT64_MAX the result saturates: t = e = 2^62 gives INT64_MAX.
  if (t < INT64_MAX - 1 - e) r = 1 + t + e;
  seen.emplace(n, r);
  return r;
}

std::int64_t GBdd::tree_size() const {
  if (!edge_) return 0;
  std::unordered_map<const Node*, std::int64_t> seen;
  return tree_count(node_of(edge_), seen);
}

// ---- evaluation -------------------------------------------------------------------

GBddDatum GBdd::eval(const std::function<int(int)>& valuation) const {
  Edge e = edge_;
  // The undefined handle evaluates to 0.
  if (!e) return 0;
  while (!is_leaf_edge(e)) e = valuation(var_of(e)) != 0 ? then_of(e) : else_of(e);
  return leaf_value_of(e);
}

bool GBdd::eval_bool(const std::function<int(int)>& valuation) const {
  if (!is_bool(edge_)) {
    internal_error("GBdd eval_bool:: operand must be purely boolean gbdd");
    return false;
  }
  // A purely Boolean diagram ends in T or F, so comparing with the true datum decides the result.
  return eval(valuation) == M.true_datum;
}
