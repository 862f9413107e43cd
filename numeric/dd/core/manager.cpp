// Arena, unique table, constants, variables, collection and the self-check.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <tuple>

#include "numeric/dd/core/core.h"

namespace ddcore {

namespace {

constexpr std::size_t kInitialNodes = 1u << 16;
constexpr std::size_t kMinCache = 1u << 12;
constexpr std::size_t kMaxNodes = (static_cast<std::size_t>(kFirstSentinel) >> 1) - 1;

std::uint64_t bits_of(double v) {
  if (v == 0.0) v = 0.0;  // -0.0 and 0.0 are one leaf
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

std::size_t pow2_at_least(std::size_t n) {
  std::size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

// Unique-table chains of one to two nodes; a computed table of an eighth to a
// quarter of the arena.
std::size_t buckets_for(std::size_t capacity) { return pow2_at_least((capacity + 1) / 2); }
std::size_t cache_for(std::size_t capacity) { return std::max(kMinCache, pow2_at_least(capacity) / 8); }

}  // namespace

Manager::Manager(std::size_t max_memory) : max_memory_(max_memory) {
  if (!nodes_.grow(kInitialNodes)) throw std::bad_alloc();
  for (std::size_t i = nodes_.size(); i-- > 0;) {
    nodes_[i] = Node{kFreeIndex, 0, 0, 0, free_head_};
    free_head_ = static_cast<std::uint32_t>(i);
  }
  buckets_.assign(kInitialNodes, kNone);
  cache_.assign(kMinCache, Entry{0, 0, 0, 0, 0});
  Depth d(*this);
  const Edge one_edge = add_const(1.0);
  (void)one_edge;  // node 0, the first allocated
  add_zero_ = add_const(0.0);
  plus_inf_ = add_const(std::numeric_limits<double>::infinity());
  minus_inf_ = add_const(-std::numeric_limits<double>::infinity());
  pin(0);
  pin(add_zero_);
  pin(plus_inf_);
  pin(minus_inf_);
}

double Manager::value(Edge e) const {
  const Node& n = node(e);
  const std::uint64_t b = static_cast<std::uint64_t>(n.hi) | (static_cast<std::uint64_t>(n.lo) << 32);
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

bool Manager::can_hold(std::size_t capacity) const {
  if (capacity > kMaxNodes) return false;
  if (max_memory_ == 0) return true;
  return capacity * sizeof(Node) + buckets_for(capacity) * sizeof(std::uint32_t) +
             cache_for(capacity) * sizeof(Entry) <=
         max_memory_;
}

std::size_t Manager::memory_in_use() const {
  return nodes_.size() * sizeof(Node) + buckets_.size() * sizeof(std::uint32_t) + cache_.size() * sizeof(Entry);
}

void Manager::grow(std::size_t min_capacity) {
  std::size_t want = std::max(nodes_.size() + nodes_.size() / 2, min_capacity);
  if (!can_hold(want)) {
    // Take what the limit still allows, if anything.
    std::size_t lo = nodes_.size(), hi = want;
    while (lo + 1 < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      (can_hold(mid) ? lo : hi) = mid;
    }
    if (lo < min_capacity || lo == nodes_.size()) throw MemoryOut{};
    want = lo;
  }
  const std::size_t old = nodes_.size();
  if (!nodes_.grow(want)) throw MemoryOut{};
  for (std::size_t i = want; i-- > old;) {
    nodes_[i] = Node{kFreeIndex, 0, 0, 0, free_head_};
    free_head_ = static_cast<std::uint32_t>(i);
  }
  rehash();
  if (cache_for(want) != cache_.size()) cache_.assign(cache_for(want), Entry{0, 0, 0, 0, 0});
}

void Manager::rehash() {
  buckets_.assign(buckets_for(nodes_.size()), kNone);
  for (std::uint32_t n = 0; n < nodes_.size(); ++n) {
    Node& x = nodes_[n];
    if (x.index == kFreeIndex || x.index == kConstIndex) continue;
    const std::size_t h = unique_hash(x.index, x.hi, x.lo);
    x.next = buckets_[h];
    buckets_[h] = n;
  }
}

std::uint32_t Manager::alloc_node() {
  if (free_head_ == kNone) grow(nodes_.size() + 1);
  const std::uint32_t n = free_head_;
  free_head_ = nodes_[n].next;
  ++used_;
  ++made_;
  if (used_ > peak_) peak_ = used_;
  return n;
}

Edge Manager::make_raw(unsigned index, Edge t, Edge e) {
  std::size_t h = unique_hash(index, t, e);
  for (std::uint32_t n = buckets_[h]; n != kNone;) {
    const Node& x = nodes_[n];
    if (x.hi == t && x.lo == e && x.index == index) return n << 1;
    n = x.next;
  }
  const std::uint32_t n = alloc_node();
  h = unique_hash(index, t, e);  // the table may have grown
  nodes_[n] = Node{index, 0, t, e, buckets_[h]};
  buckets_[h] = n;
  return n << 1;
}

Edge Manager::add_const(double v) {
  const std::uint64_t b = bits_of(v);
  if (auto it = constants_.find(b); it != constants_.end()) return it->second << 1;
  return run({}, [&]() -> Edge {
    const std::uint32_t n = alloc_node();
    nodes_[n] = Node{kConstIndex, 0, static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32), kNone};
    constants_.emplace(b, n);
    return n << 1;
  });
}

void Manager::create_vars(unsigned upto) {
  while (vars_.size() <= upto) {
    const unsigned i = static_cast<unsigned>(vars_.size());
    perm_.push_back(i);
    invperm_.push_back(i);
    const Edge v = make(i, one(), zero());
    pin(v);
    vars_.push_back(v);
    const Edge a = make(i, one(), add_zero_);
    pin(a);
    add_vars_.push_back(a);
  }
}

Edge Manager::ith_var(unsigned index) {
  if (index >= kMaxVars) return kNull;
  if (index < vars_.size()) return vars_[index];
  return run({}, [&] {
    create_vars(index);
    return vars_[index];
  });
}

Edge Manager::add_ith_var(unsigned index) {
  if (index >= kMaxVars) return kNull;
  if (index < vars_.size()) return add_vars_[index];
  return run({}, [&] {
    create_vars(index);
    return add_vars_[index];
  });
}

void Manager::deref(Edge e) {
  Node& n = nodes_[node_id(e)];
  if (n.ref > 0) --n.ref;
}

void Manager::safe_point(std::initializer_list<Edge> roots) {
  if (autodyn_ && walks_ == 0 && used_ >= dyn_check_at_) auto_reorder(roots);
  // Collect when seven eighths of the arena are taken; grow when more than five
  // eighths are still alive afterwards.
  const std::size_t cap = nodes_.size();
  if (used_ < cap / 8 * 7) return;
  collect_with(roots);
  if (used_ > cap / 8 * 5 && can_hold(cap + cap / 2)) {
    try {
      grow(cap + cap / 2);
    } catch (const MemoryOut&) {
    }
  }
}

void Manager::collect() { collect_with({}); }

// Mark and sweep rather than reference counts on every edge: references count
// external owners only, so a recursion builds its intermediate results without
// touching a counter, and collection can only happen at a safe point, where the
// referenced nodes and the operation's own arguments (roots) are all that is
// alive. Marking uses an explicit stack, since diagrams are as deep as there are
// variables. The free list is rebuilt in increasing order so that new nodes
// fill the low ids first and stay close together, and the unique table is
// rebuilt from the survivors. Computed-table entries are kept unless they name
// a freed node: the results of earlier operations stay usable across the
// collection.
void Manager::collect_with(std::initializer_list<Edge> roots) {
  ++collections_;
  forget_checks();
  std::vector<std::uint8_t> mark(nodes_.size(), 0);
  std::vector<std::uint32_t> stack;
  auto push = [&](std::uint32_t n) {
    if (!mark[n]) {
      mark[n] = 1;
      stack.push_back(n);
    }
  };
  for (std::uint32_t n = 0; n < nodes_.size(); ++n)
    if (nodes_[n].index != kFreeIndex && nodes_[n].ref > 0) push(n);
  for (Edge r : roots)
    if (!is_sentinel(r)) push(node_id(r));
  while (!stack.empty()) {
    const Node& x = nodes_[stack.back()];
    stack.pop_back();
    if (x.index == kConstIndex) continue;
    push(node_id(x.hi));
    push(node_id(x.lo));
  }
  for (std::size_t i = nodes_.size(); i-- > 0;) {
    Node& x = nodes_[i];
    if (x.index == kFreeIndex || mark[i]) continue;
    if (x.index == kConstIndex)
      constants_.erase(static_cast<std::uint64_t>(x.hi) | (static_cast<std::uint64_t>(x.lo) << 32));
    x = Node{kFreeIndex, 0, 0, 0, kNone};
    --used_;
  }
  // Free list in increasing order so that low ids are reused first.
  free_head_ = kNone;
  for (std::size_t i = nodes_.size(); i-- > 0;)
    if (nodes_[i].index == kFreeIndex) {
      nodes_[i].next = free_head_;
      free_head_ = static_cast<std::uint32_t>(i);
    }
  rehash();
  auto alive = [&](Edge e) { return is_sentinel(e) || mark[node_id(e)]; };
  for (Entry& x : cache_)
    if (x.tag != 0 && !(alive(x.a) && alive(x.b) && alive(x.c) && alive(x.r))) x = Entry{0, 0, 0, 0, 0};
  assert(check() == 0);
}

void Manager::flush_cache() {
  forget_checks();
  std::fill(cache_.begin(), cache_.end(), Entry{0, 0, 0, 0, 0});
}

int Manager::check(std::string* report) const {
  int problems = 0;
  auto fail = [&](const std::string& what) {
    ++problems;
    if (report) *report += what + "\n";
  };
  std::size_t in_use = 0;
  std::set<std::tuple<unsigned, Edge, Edge>> seen;
  auto valid = [&](Edge e) { return node_id(e) < nodes_.size() && nodes_[node_id(e)].index != kFreeIndex; };
  for (std::uint32_t n = 0; n < nodes_.size(); ++n) {
    const Node& x = nodes_[n];
    if (x.index == kFreeIndex) continue;
    ++in_use;
    const std::string id = "node " + std::to_string(n);
    if (x.index == kConstIndex) {
      const std::uint64_t b = static_cast<std::uint64_t>(x.hi) | (static_cast<std::uint64_t>(x.lo) << 32);
      auto it = constants_.find(b);
      if (it == constants_.end() || it->second != n) fail(id + ": constant missing from the constant table");
      continue;
    }
    if (x.index >= vars_.size()) {
      fail(id + ": unknown variable");
      continue;
    }
    if (!valid(x.hi) || !valid(x.lo)) {
      fail(id + ": child is not a node in use");
      continue;
    }
    if (is_complemented(x.hi)) fail(id + ": complemented then-edge");
    if (x.hi == x.lo) fail(id + ": equal children");
    if (level(x.hi) <= perm_[x.index] || level(x.lo) <= perm_[x.index]) fail(id + ": child not below its parent");
    if (!seen.emplace(x.index, x.hi, x.lo).second) fail(id + ": duplicate node");
    bool found = false;
    for (std::uint32_t m = buckets_[unique_hash(x.index, x.hi, x.lo)]; m != kNone; m = nodes_[m].next)
      if (m == n) {
        found = true;
        break;
      }
    if (!found) fail(id + ": missing from the unique table");
  }
  if (in_use != used_) fail("count of nodes in use is " + std::to_string(used_) + ", found " + std::to_string(in_use));
  std::size_t free_count = 0;
  for (std::uint32_t n = free_head_; n != kNone && free_count <= nodes_.size(); n = nodes_[n].next) {
    if (nodes_[n].index != kFreeIndex) {
      fail("free list holds node " + std::to_string(n));
      break;
    }
    ++free_count;
  }
  if (free_count + used_ != nodes_.size()) fail("free list length does not match");
  if (constants_.size() > used_) fail("constant table larger than the nodes in use");
  for (const Entry& x : cache_) {
    if (x.tag == 0) continue;
    for (Edge e : {x.a, x.b, x.c, x.r})
      if (!is_sentinel(e) && !valid(e)) {
        fail("computed table names a free node");
        break;
      }
  }
  for (std::size_t i = 0; i < perm_.size(); ++i)
    if (perm_[i] >= invperm_.size() || invperm_[perm_[i]] != i) fail("order tables disagree");
  return problems;
}

bool Manager::make_group(unsigned first, unsigned size, bool fixed) {
  if (size == 0) return true;  // an empty block constrains nothing
  if (first > kMaxVars || size > kMaxVars - first) return false;
  // Groups nest or are disjoint.
  const unsigned last = first + size;
  for (const Group& g : groups_) {
    const unsigned glast = g.first + g.size;
    const bool disjoint = last <= g.first || glast <= first;
    const bool inside = g.first <= first && last <= glast;
    const bool around = first <= g.first && glast <= last;
    if (!disjoint && !inside && !around) return false;
  }
  groups_.push_back(Group{first, size, fixed});
  return true;
}

}  // namespace ddcore
