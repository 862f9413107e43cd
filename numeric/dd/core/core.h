#pragma once
// Decision-diagram core: one arena of nodes addressed by 32-bit ids, a unique
// table per manager, a lossy computed table and mark-and-sweep collection at safe
// points (the entry of a top-level operation).
//
// An edge is (node id << 1) | complement bit. Complement edges appear on BDDs
// only; the then-edge of a stored node is never complemented, so a BDD and its
// negation share one node. ADDs (algebraic diagrams with double leaves) never
// use the complement bit. Constants are nodes with index kConstIndex; node 0 is
// the constant 1.0, which is the BDD one as well; the BDD zero is its complement.
//
// Operations return kNull when the memory limit would be exceeded; nodes made by
// a failed operation stay unreferenced and go at the next collection.
//
// References count external owners only (handles, pinned nodes); a node is
// alive while reachable from a referenced node. Recursions never collect, so
// their intermediate results need no reference.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "numeric/dd/core/arena.h"
#include "numeric/dd/core/edge.h"

namespace ddcore {

struct Node {
  std::uint32_t index;  // variable index, kConstIndex for a constant, kFreeIndex when free
  std::uint32_t ref;    // external references
  std::uint32_t hi;     // then-edge (the low word of the value for a constant)
  std::uint32_t lo;     // else-edge (the high word of the value for a constant)
  std::uint32_t next;   // unique-table chain, or free list
};

// Computed-table tags of the core's own recursions. Extensions and user
// operators use tags from kFirstUserTag on.
enum Tag : std::uint32_t {
  kTagAnd = 1,
  kTagXor,
  kTagIte,
  kTagLeq,
  kTagExist,
  kTagAndAbstract,
  kTagCompose,
  kTagCofactor,
  kTagEssential,
  kTagConstrain,
  kTagRestrict,
  kTagBddToAdd,
  kTagAddIte,
  kTagEvalConst,
  kTagIteConst,
  kFirstUserTag = 0x40,
  kFirstCallTag = 0x1000,  // tags given to single calls (renamings, substitutions)
};

class Manager;

// Leaf operator of `add_apply`: sees both operands (and may swap them), returns a
// node, or kNull to let the apply split on the top variable.
using ApplyFn = Edge (*)(Manager& m, Edge* f, Edge* g, void* context);

// One cube of a walk: entry v is 0 (negated), 1 (positive) or 2 (absent) for every
// variable v; `leaf` is the constant the path ends on.
using CubeFn = std::function<void(const std::vector<int>& cube, Edge leaf)>;

class Manager {
 public:
  // `max_memory` in bytes; 0 means no limit.
  explicit Manager(std::size_t max_memory = 0);
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  // Constants and variables.
  Edge one() const { return 0; }
  Edge zero() const { return 1; }
  Edge add_zero() const { return add_zero_; }
  Edge plus_infinity() const { return plus_inf_; }
  Edge minus_infinity() const { return minus_inf_; }
  Edge add_const(double value);
  Edge ith_var(unsigned index);  // creates variables up to index; kNull past kMaxVars - 1
  Edge add_ith_var(unsigned index);
  unsigned num_vars() const { return static_cast<unsigned>(vars_.size()); }
  unsigned level_of_index(unsigned index) const { return index < perm_.size() ? perm_[index] : index; }

  // Node fields (complement bit of the edge ignored, except by cofactor_top).
  const Node& node(Edge e) const { return nodes_[node_id(e)]; }
  bool is_constant(Edge e) const { return node(e).index == kConstIndex; }
  unsigned index(Edge e) const { return node(e).index; }
  unsigned level(Edge e) const {
    const unsigned i = node(e).index;
    return i == kConstIndex ? kConstIndex : perm_[i];
  }
  double value(Edge e) const;
  Edge raw_then(Edge e) const { return node(e).hi; }
  Edge raw_else(Edge e) const { return node(e).lo; }
  // Children of the edge, complemented when the edge is.
  Edge then_of(Edge e) const { return node(e).hi ^ (e & 1u); }
  Edge else_of(Edge e) const { return node(e).lo ^ (e & 1u); }

  // References.
  void ref(Edge e) { ++nodes_[node_id(e)].ref; }
  void deref(Edge e);

  // The node (index, t, e) in canonical form: t when t == e, complement bits moved
  // off the then-edge. Only inside an operation scope.
  Edge make(unsigned index, Edge t, Edge e) {
    if (t == e) return t;
    if (is_complemented(t)) return negate(make_raw(index, negate(t), negate(e)));
    return make_raw(index, t, e);
  }

  // BDD operations.
  Edge bdd_and(Edge f, Edge g);
  Edge bdd_or(Edge f, Edge g);
  Edge bdd_xor(Edge f, Edge g);
  Edge bdd_xnor(Edge f, Edge g);
  Edge bdd_ite(Edge f, Edge g, Edge h);
  bool bdd_leq(Edge f, Edge g);  // f implies g; builds no node
  // The quantifiers take a positive cube; any other cube gives kNull.
  bool is_positive_cube(Edge cube) const;
  Edge exist_abstract(Edge f, Edge cube);
  Edge univ_abstract(Edge f, Edge cube);
  Edge and_abstract(Edge f, Edge g, Edge cube);
  Edge compose(Edge f, Edge g, unsigned v);
  Edge vector_compose(Edge f, const std::vector<Edge>& vector);  // one BDD per variable
  Edge permute(Edge f, const std::vector<int>& perm);            // variable i becomes perm[i]
  Edge cofactor(Edge f, Edge cube);                              // BDDs and ADDs
  Edge support(Edge f);                                          // positive cube, BDDs and ADDs
  std::vector<unsigned> support_indices(Edge f);
  // Common support, support of f only, support of g only.
  bool classify_support(Edge f, Edge g, Edge* common, Edge* only_f, Edge* only_g);
  std::size_t dag_size(Edge f);
  double count_minterm(Edge f, int nvars);  // -1 when out of memory
  Edge essential(Edge f);
  Edge literal_set_intersection(Edge a, Edge b);
  Edge constrain(Edge f, Edge c);
  Edge restrict(Edge f, Edge c);

  // ADD operations.
  Edge bdd_to_add(Edge f);
  Edge add_ite(Edge f, Edge g, Edge h);  // f a 0/1 ADD
  Edge add_permute(Edge f, const std::vector<int>& perm);
  std::size_t count_leaves(Edge f);
  Edge add_apply(std::uint32_t tag, ApplyFn fn, void* context, Edge f, Edge g);
  Edge add_eval_const(Edge f, Edge g);            // g's constant where the 0/1 ADD f is 1, or kNonConstant
  Edge add_ite_constant(Edge f, Edge g, Edge h);  // constant of ite(f, g, h), or kNonConstant

  // Cube walk: depth first, else-branch first, paths to the BDD zero or to the ADD
  // 0.0 skipped. No collection can free f's nodes meanwhile (f must be referenced).
  void for_each_cube(Edge f, const CubeFn& fn);
  bool walking() const { return walks_ > 0; }

  // Collection and consistency.
  void collect();
  // Number of problems found; each described in `report` when given.
  int check(std::string* report = nullptr) const;

  // Variable order. Groups (nested or disjoint ranges of indices) move as one
  // block; a fixed group keeps the order of its sub-blocks. Reordering keeps
  // every node's id and function; it only changes levels and the node count.
  // `reduce_heap` sifts now; it is false when it could not start or ran out of
  // room part-way, leaving the order its last whole move reached (every group
  // on adjacent levels, as before). `swap_levels` exchanges the variables of
  // two adjacent levels (false when out of memory: nothing changed). Automatic
  // reordering sifts at the safe point of a top-level operation, never during a
  // cube walk, once the live nodes reach the threshold, which then doubles
  // (after a whole sifting only).
  bool make_group(unsigned first, unsigned size, bool fixed);
  bool reduce_heap(int method);
  bool swap_levels(unsigned level);
  void autodyn_enable(int method) { autodyn_ = true, autodyn_method_ = method; }
  void autodyn_disable() { autodyn_ = false; }
  bool autodyn(int* method) const {
    if (method) *method = autodyn_method_;
    return autodyn_;
  }
  // The live-node threshold of the next automatic reordering, how many nodes
  // may be made between two checks of it (0: an eighth of the arena) and
  // whether it doubles after each reordering.
  void set_autodyn_threshold(std::size_t threshold, std::size_t check_every = 0, bool doubling = true) {
    dyn_threshold_ = dyn_check_at_ = threshold;
    dyn_step_ = check_every;
    dyn_doubling_ = doubling;
  }
  std::size_t autodyn_threshold() const { return dyn_threshold_; }
  std::size_t reorderings() const { return reorderings_; }
  unsigned index_at_level(unsigned level) const { return level < invperm_.size() ? invperm_[level] : level; }

  // Memory and statistics.
  void set_max_memory(std::size_t bytes) { max_memory_ = bytes; }
  std::size_t max_memory() const { return max_memory_; }
  std::size_t memory_in_use() const;
  std::size_t live_nodes() const { return used_; }
  std::size_t peak_nodes() const { return peak_; }
  std::size_t collections() const { return collections_; }
  unsigned long long nodes_made() const { return made_; }
  std::size_t cache_slots() const { return cache_.size(); }

  // Computed table, for extensions running inside an operation scope.
  Edge cache_lookup(std::uint32_t tag, Edge a, Edge b, Edge c) const {
    const Entry& x = cache_[cache_hash(tag, a, b, c)];
    return x.tag == tag && x.a == a && x.b == b && x.c == c ? x.r : kNull;
  }
  void cache_insert(std::uint32_t tag, Edge a, Edge b, Edge c, Edge r) {
    cache_[cache_hash(tag, a, b, c)] = Entry{a, b, c, tag, r};
  }
  void flush_cache();
  // A tag no cache entry carries yet, for memoising one call.
  std::uint32_t fresh_tag();

  // Runs `body` as one operation: at the outermost level a safe point first
  // (collection, with `roots` kept alive), then the body; running out of memory
  // gives kNull at the outermost level and propagates below it.
  template <class Body>
  Edge run(std::initializer_list<Edge> roots, Body&& body) {
    if (depth_ > 0) return body();
    safe_point(roots);
    Depth d(*this);
    try {
      return body();
    } catch (const MemoryOut&) {
      return kNull;
    }
  }
  struct MemoryOut {};

 private:
  struct Entry {
    std::uint32_t a, b, c, tag, r;
  };
  struct Depth {
    Manager& m;
    explicit Depth(Manager& mm) : m(mm) { ++m.depth_; }
    ~Depth() { --m.depth_; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
  };
  static constexpr std::uint32_t kFreeIndex = 0xFFFFFFFEu;
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  static std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    return x;
  }
  std::size_t cache_hash(std::uint32_t tag, Edge a, Edge b, Edge c) const {
    const std::uint64_t x = ((static_cast<std::uint64_t>(a) << 32) | b) * 0x9E3779B97F4A7C15ull +
                            ((static_cast<std::uint64_t>(c) << 32) | tag);
    return static_cast<std::size_t>(mix(x)) & (cache_.size() - 1);
  }
  std::size_t unique_hash(unsigned index, Edge t, Edge e) const {
    const std::uint64_t x = ((static_cast<std::uint64_t>(t) << 32) | e) + index * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mix(x)) & (buckets_.size() - 1);
  }

  struct Reorderer;
  bool reorder(std::initializer_list<Edge> roots, bool collected);
  void auto_reorder(std::initializer_list<Edge> roots);
  Edge make_raw(unsigned index, Edge t, Edge e);
  std::uint32_t alloc_node();
  void grow(std::size_t min_capacity);
  bool can_hold(std::size_t capacity) const;
  void rehash();
  void safe_point(std::initializer_list<Edge> roots);
  void collect_with(std::initializer_list<Edge> roots);
  void pin(Edge e) { nodes_[node_id(e)].ref = 0x80000000u; }
  void create_vars(unsigned upto);
  bool deepest_moved(const std::vector<int>& perm, unsigned* deepest) const;
  bool renaming_span(const std::vector<int>& perm, unsigned* deepest);
  bool checked_positive_cube(Edge cube);
  template <class Ite>
  Edge permute_with(Edge f, const std::vector<int>& perm, Ite ite);

  // Top-level-free recursions.
  Edge and_rec(Edge f, Edge g);
  Edge and_literal_above(Edge literal, Edge g);
  Edge xor_rec(Edge f, Edge g);
  Edge ite_rec(Edge f, Edge g, Edge h);
  bool leq_rec(Edge f, Edge g);
  Edge exist_rec(Edge f, Edge cube);
  Edge and_abstract_rec(Edge f, Edge g, Edge cube);
  Edge compose_rec(Edge f, Edge g, unsigned v, Edge var);
  Edge cofactor_rec(Edge f, Edge cube);
  Edge essential_rec(Edge f);
  Edge constrain_rec(Edge f, Edge c);
  Edge restrict_rec(Edge f, Edge c);
  Edge bdd_to_add_rec(Edge f);
  Edge add_ite_rec(Edge f, Edge g, Edge h);
  Edge apply_rec(std::uint32_t tag, ApplyFn fn, void* context, Edge f, Edge g);
  Edge eval_const_rec(Edge f, Edge g);
  Edge ite_constant_rec(Edge f, Edge g, Edge h);
  Edge cube_of(std::vector<unsigned> indices);
  Edge literal_intersection_noscope(Edge a, Edge b);
  // Splits f on the given level: its children there, or f twice.
  void split(Edge f, unsigned lev, Edge& t, Edge& e) const {
    const Node& n = nodes_[node_id(f)];
    if (n.index != kConstIndex && perm_[n.index] == lev) {
      t = n.hi ^ (f & 1u);
      e = n.lo ^ (f & 1u);
    } else {
      t = e = f;
    }
  }
  template <class Visit>
  void walk_nodes(Edge f, Visit&& visit);

  Arena<Node> nodes_;
  std::vector<std::uint32_t> buckets_;
  std::vector<Entry> cache_;
  std::uint32_t free_head_ = kNone;
  std::size_t used_ = 0, peak_ = 0, collections_ = 0;
  unsigned long long made_ = 0;
  std::unordered_map<std::uint64_t, std::uint32_t> constants_;
  std::vector<unsigned> perm_;     // index -> level
  std::vector<unsigned> invperm_;  // level -> index
  std::vector<Edge> vars_;         // projection functions
  std::vector<Edge> add_vars_;
  struct Group {
    unsigned first, size;
    bool fixed;
  };
  std::vector<Group> groups_;
  Edge add_zero_ = 0, plus_inf_ = 0, minus_inf_ = 0;
  std::size_t max_memory_ = 0;
  // Memo of one substitution: a small open-addressing table reused from call to
  // call (stamps tell the current call's entries), so that renaming small
  // functions stays within the processor's caches.
  struct MemoSlot {
    std::uint32_t key, stamp;
    Edge value;
  };
  struct Memo {
    std::vector<MemoSlot> slots = std::vector<MemoSlot>(64, MemoSlot{0, 0, 0});
    std::uint32_t stamp = 0;
    std::size_t count = 0;
    void begin();
    Edge find(std::uint32_t key) const {
      const std::size_t mask = slots.size() - 1;
      for (std::size_t i = (key * 0x9E3779B1u) & mask;; i = (i + 1) & mask) {
        const MemoSlot& s = slots[i];
        if (s.stamp != stamp) return kNull;
        if (s.key == key) return s.value;
      }
    }
    void insert(std::uint32_t key, Edge value) {
      if (2 * (count + 1) > slots.size()) enlarge();
      const std::size_t mask = slots.size() - 1;
      std::size_t i = (key * 0x9E3779B1u) & mask;
      while (slots[i].stamp == stamp) i = (i + 1) & mask;
      slots[i] = MemoSlot{key, stamp, value};
      ++count;
    }
    void enlarge();
  } memo_;
  // Quantifiers and renamings are often called again and again with the same
  // cube or the same permutation: the last cube found positive, and the last
  // permutation with what it moves, spare checking them anew. Both are
  // forgotten whenever nodes may be freed or the order changes.
  Edge positive_cube_ = kNull;
  struct LastRenaming {
    std::vector<int> perm;
    unsigned vars = 0, deepest = 0;
    bool any = false, valid = false;
  } last_renaming_;
  void forget_checks() {
    positive_cube_ = kNull;
    last_renaming_.valid = false;
  }
  std::uint32_t next_tag_ = kFirstCallTag;
  int depth_ = 0;
  int walks_ = 0;
  bool autodyn_ = false;
  int autodyn_method_ = 0;
  std::size_t dyn_threshold_ = 4096, dyn_check_at_ = 4096, dyn_step_ = 0;
  bool dyn_doubling_ = true;
  std::size_t reorderings_ = 0;
};

}  // namespace ddcore

#include <unordered_set>

namespace ddcore {

// Depth-first walk over the distinct nodes below f (complement bits ignored),
// each visited once, before its children; then-child first.
template <class Visit>
void Manager::walk_nodes(Edge f, Visit&& visit) {
  std::unordered_set<std::uint32_t> seen;
  std::vector<std::uint32_t> stack{node_id(f)};
  while (!stack.empty()) {
    const std::uint32_t n = stack.back();
    stack.pop_back();
    if (!seen.insert(n).second) continue;
    visit(n);
    const Node& x = nodes_[n];
    if (x.index != kConstIndex) {
      stack.push_back(node_id(x.lo));
      stack.push_back(node_id(x.hi));
    }
  }
}

}  // namespace ddcore
