// Variable reordering: adjacent levels swapped in place, sifting of variables
// and of groups of variables, automatic reordering at safe points.
//
// A swap rewrites the nodes of the upper level in place, so every node keeps
// its id and its function: handles, computed results held by callers and the
// ordering of handles by id survive a reordering unchanged. While reordering,
// every node counts its parents and external owners, so that nodes left
// without parents are freed at once and the number of live nodes is exact after
// every swap.
//
// A move of several swaps (gathering the groups, exchanging two blocks) is whole
// or not made: when a swap finds no room, the swaps already made are undone, so
// that every group stays on adjacent levels. The diagrams after a swap depend on
// the order only, so undoing a swap makes again exactly the nodes the swap freed,
// and the arena, which never shrinks while reordering, already held that many
// when the swap made its new nodes: an undo always has room.
#include <algorithm>
#include <memory>
#include <new>
#include <numeric>

#include "numeric/dd/core/core.h"

namespace ddcore {

namespace {

// A move of a block stops once the diagrams have grown this much past the best
// size met so far.
constexpr double kMaxGrowth = 1.2;

// The tree of groups over the existing variables: each node lists its
// sub-groups; the variables of a node that no sub-group holds are blocks of
// their own.
struct GroupNode {
  unsigned first = 0, size = 0;
  bool fixed = false;
  std::vector<GroupNode> kids;
  bool holds(unsigned f, unsigned s) const { return first <= f && f + s <= first + size; }
};

void insert_group(GroupNode& parent, GroupNode g) {
  for (GroupNode& k : parent.kids)
    if (k.holds(g.first, g.size)) return insert_group(k, std::move(g));
  // Sub-groups of the new one that are already there move under it.
  std::vector<GroupNode> stay;
  for (GroupNode& k : parent.kids) (g.holds(k.first, k.size) ? g.kids : stay).push_back(std::move(k));
  parent.kids = std::move(stay);
  parent.kids.push_back(std::move(g));
}

}  // namespace

struct Manager::Reorderer {
  Manager& m;
  std::vector<std::uint32_t> rc;               // parents and external owners of each node
  std::vector<std::vector<std::uint32_t>> at;  // the nodes of each variable index
  std::vector<std::uint32_t> scratch_x, scratch_y, dying = std::vector<std::uint32_t>(64);
  bool stopped = false;  // out of room: no further swap
  // The swaps of the move under way: the level and the nodes the swap freed.
  std::vector<std::pair<unsigned, std::size_t>> done;
  std::size_t fresh = 0;  // nodes made by the swap under way

  Reorderer(Manager& mm, std::initializer_list<Edge> roots, bool collected) : m(mm) {
    if (!collected) m.collect_with(roots);
    rc.assign(m.nodes_.size(), 0);
    at.assign(m.vars_.size(), {});
    for (std::uint32_t n = 0; n < m.nodes_.size(); ++n) {
      const Node& x = m.nodes_[n];
      if (x.index == kFreeIndex) continue;
      if (x.ref > 0) ++rc[n];
      if (x.index == kConstIndex) continue;
      ++rc[node_id(x.hi)];
      ++rc[node_id(x.lo)];
      at[x.index].push_back(n);
    }
    for (Edge r : roots)
      if (!is_sentinel(r)) ++rc[node_id(r)];
  }

  std::size_t keys(unsigned index) const { return at[index].size(); }

  void unlink(std::uint32_t n) {
    const Node& x = m.nodes_[n];
    std::uint32_t* p = &m.buckets_[m.unique_hash(x.index, x.hi, x.lo)];
    while (*p != n) p = &m.nodes_[*p].next;
    *p = x.next;
  }
  void link(std::uint32_t n) {
    Node& x = m.nodes_[n];
    const std::size_t h = m.unique_hash(x.index, x.hi, x.lo);
    x.next = m.buckets_[h];
    m.buckets_[h] = n;
  }

  // Frees n and whatever it alone kept alive.
  void release(std::uint32_t n, unsigned swapped) {
    std::vector<std::uint32_t>& stack = dying;
    stack.assign(1, n);
    while (!stack.empty()) {
      const std::uint32_t k = stack.back();
      stack.pop_back();
      Node& x = m.nodes_[k];
      unlink(k);
      for (Edge c : {x.hi, x.lo}) {
        const std::uint32_t id = node_id(c);
        if (--rc[id] == 0 && m.nodes_[id].index != kConstIndex) stack.push_back(id);
      }
      if (x.index != swapped) {
        // Not the level being rebuilt: take it off its variable's list.
        auto& list = at[x.index];
        list.erase(std::find(list.begin(), list.end(), k));
      }
      x = Node{kFreeIndex, 0, 0, 0, m.free_head_};
      m.free_head_ = k;
      --m.used_;
    }
  }

  // The node (index, t, e) during a swap, made when missing (added to `made`);
  // the caller's reference is counted.
  Edge find_or_make(unsigned index, Edge t, Edge e, std::vector<std::uint32_t>& made) {
    if (t == e) {
      ++rc[node_id(t)];
      return t;
    }
    const bool c = is_complemented(t);
    if (c) t = negate(t), e = negate(e);
    const std::size_t h = m.unique_hash(index, t, e);
    for (std::uint32_t n = m.buckets_[h]; n != kNone; n = m.nodes_[n].next) {
      const Node& x = m.nodes_[n];
      if (x.hi == t && x.lo == e && x.index == index) {
        ++rc[n];
        return (n << 1) ^ static_cast<Edge>(c);
      }
    }
    const std::uint32_t n = m.alloc_node();
    ++fresh;
    m.nodes_[n] = Node{index, 0, t, e, m.buckets_[h]};
    m.buckets_[h] = n;
    rc[n] = 1;
    ++rc[node_id(t)];
    ++rc[node_id(e)];
    made.push_back(n);
    return (n << 1) ^ static_cast<Edge>(c);
  }

  // Room for `nodes` new nodes and for the lists of a swap of levels of
  // `xcount` and `ycount` nodes. Every allocation happens here, before anything
  // changes, so that a refusal leaves a consistent manager.
  bool reserve(std::size_t nodes, std::size_t xcount, std::size_t ycount) {
    try {
      const std::size_t need = m.used_ + nodes;
      if (need > m.nodes_.size()) m.grow(need);
      if (rc.size() < m.nodes_.size()) rc.resize(m.nodes_.size(), 0);
      scratch_x.clear();
      scratch_y.clear();
      scratch_x.reserve(3 * xcount);
      scratch_y.reserve(xcount + ycount);
      if (done.size() == done.capacity()) done.reserve(2 * done.size() + 64);
      return true;
    } catch (const MemoryOut&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
  }

  // Exchanges the variables of levels `level` and `level + 1`, and notes the
  // swap in `done`. A swap makes two new nodes per node of the upper level at
  // most.
  bool swap(unsigned level) {
    const unsigned xi = m.invperm_[level], yi = m.invperm_[level + 1];
    if (stopped || !reserve(2 * at[xi].size(), at[xi].size(), at[yi].size())) {
      stopped = true;
      return false;
    }
    const std::size_t before = m.used_;
    exchange_levels(level);
    done.emplace_back(level, before + fresh - m.used_);
    return true;
  }

  // Undoes the swaps of the move under way, last first.
  void undo() {
    while (!done.empty()) {
      const auto [level, freed] = done.back();
      done.pop_back();
      const unsigned xi = m.invperm_[level], yi = m.invperm_[level + 1];
      if (!reserve(freed, at[xi].size(), at[yi].size())) return;  // cannot happen: see the head comment
      exchange_levels(level);
    }
  }

  // Ends a move: whole, or undone when a swap found no room.
  bool settle(bool whole) {
    if (!whole) undo();
    done.clear();
    return whole;
  }

  void exchange_levels(unsigned level) {
    const unsigned xi = m.invperm_[level], yi = m.invperm_[level + 1];
    fresh = 0;
    std::vector<std::uint32_t>& newx = scratch_x;   // xi nodes after the swap
    std::vector<std::uint32_t>& moved = scratch_y;  // former xi nodes now on yi
    for (const std::uint32_t n : at[xi]) {
      const Edge f1 = m.nodes_[n].hi, f0 = m.nodes_[n].lo;
      const bool d1 = m.nodes_[node_id(f1)].index == yi, d0 = m.nodes_[node_id(f0)].index == yi;
      if (!d1 && !d0) {
        newx.push_back(n);  // does not depend on yi: only its level changes
        continue;
      }
      Edge f11 = f1, f10 = f1, f01 = f0, f00 = f0;
      if (d1) f11 = m.then_of(f1), f10 = m.else_of(f1);
      if (d0) f01 = m.then_of(f0), f00 = m.else_of(f0);
      const Edge t = find_or_make(xi, f11, f01, newx);
      const Edge e = find_or_make(xi, f10, f00, newx);
      unlink(n);
      Node& x = m.nodes_[n];
      x.index = yi;
      x.hi = t;  // f11 is a then-edge, so t is regular
      x.lo = e;
      link(n);
      moved.push_back(n);
      --rc[node_id(f1)];
      --rc[node_id(f0)];
    }
    // The former yi nodes: those left without parents go.
    for (const std::uint32_t n : at[yi]) {
      if (rc[n] == 0)
        release(n, yi);
      else
        moved.push_back(n);
    }
    at[xi].assign(newx.begin(), newx.end());
    at[yi].assign(moved.begin(), moved.end());
    m.perm_[xi] = level + 1;
    m.perm_[yi] = level;
    m.invperm_[level] = yi;
    m.invperm_[level + 1] = xi;
  }

  // Exchanges the block of `a` variables starting at level `lo` with the block
  // of `b` variables below it; each keeps its inner order. Whole or not made.
  bool exchange(unsigned lo, unsigned a, unsigned b) {
    for (unsigned j = 0; j < b; ++j)
      for (unsigned l = lo + a + j; l-- > lo + j;)
        if (!swap(l)) return settle(false);
    return settle(true);
  }

  // Moves variable `index` to `level` through adjacent swaps.
  bool bring(unsigned index, unsigned level) {
    while (m.perm_[index] > level)
      if (!swap(m.perm_[index] - 1)) return false;
    while (m.perm_[index] < level)
      if (!swap(m.perm_[index])) return false;
    return true;
  }

  // The variables of a group node in their target order: each block (a
  // sub-group or a lone variable) stays together, blocks in the order of their
  // highest variable.
  void target_order(const GroupNode& g, std::vector<unsigned>& out) const {
    struct Block {
      unsigned top;
      const GroupNode* group;
      unsigned var;
    };
    std::vector<Block> blocks;
    std::vector<bool> in_kid(g.size, false);
    for (const GroupNode& k : g.kids) {
      unsigned top = kConstIndex;
      for (unsigned i = k.first; i < k.first + k.size; ++i) {
        top = std::min(top, m.perm_[i]);
        in_kid[i - g.first] = true;
      }
      blocks.push_back({top, &k, 0});
    }
    for (unsigned i = g.first; i < g.first + g.size; ++i)
      if (!in_kid[i - g.first]) blocks.push_back({m.perm_[i], nullptr, i});
    std::sort(blocks.begin(), blocks.end(), [](const Block& x, const Block& y) { return x.top < y.top; });
    for (const Block& b : blocks) {
      if (b.group)
        target_order(*b.group, out);
      else
        out.push_back(b.var);
    }
  }

  // Sifts inside every group of the tree, innermost first, then the blocks of
  // each group that lets its blocks move.
  void sift_tree(const GroupNode& g) {
    for (const GroupNode& k : g.kids) sift_tree(k);
    if (!g.fixed) sift_blocks(g);
  }

  // The blocks of g in level order: their sizes and their node counts.
  struct Layout {
    unsigned top;                // level of the first block
    std::vector<unsigned> size;  // variables of each block, in level order
    std::vector<unsigned> id;    // block identity at each position
  };

  std::size_t block_keys(unsigned top, unsigned size) const {
    std::size_t k = 0;
    for (unsigned l = top; l < top + size; ++l) k += keys(m.invperm_[l]);
    return k;
  }

  void sift_blocks(const GroupNode& g) {
    if (stopped) return;
    Layout lay;
    lay.top = kConstIndex;
    for (unsigned i = g.first; i < g.first + g.size; ++i) lay.top = std::min(lay.top, m.perm_[i]);
    // Blocks in level order: a sub-group is one block, a lone variable another.
    std::vector<int> kid_of(g.size, -1);
    for (std::size_t k = 0; k < g.kids.size(); ++k)
      for (unsigned i = g.kids[k].first; i < g.kids[k].first + g.kids[k].size; ++i)
        kid_of[i - g.first] = static_cast<int>(k);
    for (unsigned l = lay.top; l < lay.top + g.size;) {
      const unsigned i = m.invperm_[l];
      const int k = kid_of[i - g.first];
      const unsigned s = k < 0 ? 1 : g.kids[static_cast<std::size_t>(k)].size;
      lay.id.push_back(static_cast<unsigned>(lay.size.size()));
      lay.size.push_back(s);
      l += s;
    }
    const std::size_t nblocks = lay.size.size();
    if (nblocks < 2) return;
    // Blocks by decreasing number of nodes; a block holding nothing but the
    // projection functions of its variables changes no size wherever it goes.
    std::vector<std::pair<std::size_t, unsigned>> order;
    {
      unsigned l = lay.top;
      for (std::size_t p = 0; p < nblocks; ++p) {
        const std::size_t k = block_keys(l, lay.size[p]);
        if (k > 2 * lay.size[p]) order.emplace_back(k, lay.id[p]);
        l += lay.size[p];
      }
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    for (const auto& [count, id] : order) {
      (void)count;
      if (stopped) return;
      sift_block(lay, static_cast<std::size_t>(std::find(lay.id.begin(), lay.id.end(), id) - lay.id.begin()));
    }
  }

  unsigned level_at(const Layout& lay, std::size_t p) const {
    return lay.top + std::accumulate(lay.size.begin(), lay.size.begin() + static_cast<long>(p), 0u);
  }

  // Exchanges the blocks at positions p and p + 1.
  bool step_down(Layout& lay, std::size_t p) {
    if (!exchange(level_at(lay, p), lay.size[p], lay.size[p + 1])) return false;
    std::swap(lay.size[p], lay.size[p + 1]);
    std::swap(lay.id[p], lay.id[p + 1]);
    return true;
  }

  // Moves the block at position p to every position of its group and leaves it
  // where the diagrams are smallest.
  void sift_block(Layout& lay, std::size_t p) {
    const std::size_t last = lay.size.size() - 1;
    std::size_t best_pos = p;
    std::size_t best = m.used_;
    auto bound = [&] { return static_cast<double>(m.used_) > kMaxGrowth * static_cast<double>(best); };
    auto note = [&] {
      if (m.used_ < best) best = m.used_, best_pos = p;
    };
    auto go_down = [&] {
      while (p < last && !stopped) {
        if (!step_down(lay, p)) return;
        ++p;
        note();
        if (bound()) return;
      }
    };
    auto go_up = [&] {
      while (p > 0 && !stopped) {
        if (!step_down(lay, p - 1)) return;
        --p;
        note();
        if (bound()) return;
      }
    };
    // The nearer end first.
    if (p > last - p) {
      go_down();
      go_up();
    } else {
      go_up();
      go_down();
    }
    while (p < best_pos && step_down(lay, p)) ++p;
    while (p > best_pos && step_down(lay, p - 1)) --p;
  }
};

bool Manager::reorder(std::initializer_list<Edge> roots, bool collected) {
  if (depth_ > 0 || walks_ > 0) return true;  // never under a recursion or a walk
  Depth d(*this);
  std::unique_ptr<Reorderer> r;
  try {
    r = std::make_unique<Reorderer>(*this, roots, collected);
  } catch (const std::bad_alloc&) {
    return false;
  }
  try {
    // The tree of groups, clipped to the variables that exist.
    const unsigned n = num_vars();
    GroupNode root{0, n, false, {}};
    std::vector<Group> gs;
    for (const Group& g : groups_)
      if (g.first < n) gs.push_back(Group{g.first, std::min(g.size, n - g.first), g.fixed});
    std::stable_sort(gs.begin(), gs.end(), [](const Group& a, const Group& b) {
      return a.first != b.first ? a.first < b.first : a.size > b.size;
    });
    for (const Group& g : gs) insert_group(root, GroupNode{g.first, g.size, g.fixed, {}});
    // Every group on contiguous levels first, as one move.
    std::vector<unsigned> target;
    target.reserve(n);
    r->target_order(root, target);
    bool gathered = true;
    for (unsigned l = 0; l < n && gathered; ++l) gathered = r->bring(target[l], l);
    if (r->settle(gathered)) r->sift_tree(root);
  } catch (const std::bad_alloc&) {
    // Out of memory between two swaps (the swaps allocate beforehand): the
    // move under way is undone.
    r->stopped = true;
    r->settle(false);
  }
  flush_cache();
  ++reorderings_;
  return !r->stopped;
}

bool Manager::reduce_heap(int) { return reorder({}, false); }

bool Manager::swap_levels(unsigned level) {
  if (depth_ > 0 || walks_ > 0 || level + 1 >= num_vars()) return false;
  Depth d(*this);
  bool done = false;
  try {
    Reorderer r(*this, {}, false);
    done = r.swap(level);
  } catch (const std::bad_alloc&) {
  }
  flush_cache();
  return done;
}

void Manager::auto_reorder(std::initializer_list<Edge> roots) {
  collect_with(roots);
  if (used_ >= dyn_threshold_ && reorder(roots, true) && dyn_doubling_)
    dyn_threshold_ = std::max(2 * dyn_threshold_, 2 * used_);
  dyn_check_at_ = std::max(dyn_threshold_, used_ + (dyn_step_ > 0 ? dyn_step_ : nodes_.size() / 8));
}

}  // namespace ddcore
