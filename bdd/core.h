// Internal core of the BDD package: edge encoding, nodes, the node memory, the
// per-node operation cache, the memo table and the root stack of operations in
// progress. Only the package's own files include it.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "bdd/deep_call.h"
#include "bdd/gbdd.h"

namespace gbdd {

using Edge = GBddEdge;
using Datum = GBddDatum;

constexpr Edge kCompl = 1;  // the edge designates the negation (Boolean edges only)
constexpr Edge kBool = 2;   // every leaf below is the true or the false leaf
constexpr Edge kTags = 3;
constexpr int kLeafVar = INT_MAX;
constexpr std::int32_t kFreeGc = -1;  // gc stamp of a slot on the free list

// One node, in two parts. The hot part holds everything an operation or the
// collector reads and fills one cache line; pages keep the hot parts together
// and the cold parts (counting, printing, memo slots, marks) in a second array.
// Leaves have var kLeafVar, their datum in hi and lo 0.
struct alignas(64) Node {
  std::int32_t var;
  std::int32_t gc;  // last collection that found the node reachable; kFreeGc when free
  Edge hi;          // then child (the datum of a leaf)
  Edge lo;          // else child
  Node* next;       // unique-table chain or free list
  // Operation cache, one entry per polarity of the node as first operand: the
  // second operand with the operation code in bits 2-4 (node addresses leave
  // them clear), and the result.
  Edge operand[2];
  Edge result[2];
};
static_assert(sizeof(Node) == 64, "the hot part of a node is one cache line");

struct NodeCold {
  std::int32_t number;            // serial number, for the node listing
  std::int32_t visit;             // stamp of the last counting or printing walk
  std::int32_t slot_stamp[2][2];  // [slot][polarity]
  Edge slot_result[2][2];
  std::int32_t mark_key[2];
  std::int32_t mark_value[2];
};

inline Node* node_of(Edge e) { return reinterpret_cast<Node*>(e & ~kTags); }
inline Edge edge_of(const Node* n) { return reinterpret_cast<Edge>(n); }
inline int polarity(Edge e) { return static_cast<int>(e & kCompl); }
inline bool is_bool(Edge e) { return (e & kBool) != 0; }
inline Edge negate(Edge e) { return e ^ kCompl; }  // Boolean edges only
inline bool same_node(Edge a, Edge b) { return ((a ^ b) & ~kTags) == 0; }
inline int var_of(Edge e) { return node_of(e)->var; }
inline bool is_leaf_edge(Edge e) { return node_of(e)->var == kLeafVar; }
inline Datum datum_of(const Node* n) { return n->hi; }  // leaves only
// Children with the complement of the edge carried down (non-Boolean edges
// never have bit 0 set).
inline Edge then_of(Edge e) { return node_of(e)->hi ^ (e & kCompl); }
inline Edge else_of(Edge e) { return node_of(e)->lo ^ (e & kCompl); }

inline int min_var(Edge a, Edge b) {
  const int va = var_of(a), vb = var_of(b);
  return va < vb ? va : vb;
}
// The cofactors of x by v: its children when v is its top variable, else x twice.
inline void cofactors(Edge x, int v, Edge& t, Edge& e) {
  if (var_of(x) == v) {
    t = then_of(x);
    e = else_of(x);
  } else {
    t = e = x;
  }
}

// Operation codes of the per-node cache.
enum CacheOp : std::int32_t { kOpAnd = 1, kOpXor = 2, kOpRestrict = 3, kOpConstrain = 4, kOpConstrainOnF = 5 };

// Operation codes of the memo table (operations without a per-node cache).
enum MemoOp : std::uint32_t {
  kMemoIte = 1,
  kMemoPosCofactor,
  kMemoNegCofactor,
  kMemoMinimize,
  kMemoForallVar,
  kMemoForallCube,
  kMemoForallX2max,
  kMemoSmooth,
  kMemoShift,
  kMemoRename,
  kMemoSupport,
  kMemoDependsOn,
  kMemoTestImpl,
  kMemoTestAnd,
};

struct MemoEntry {
  Edge a, b, c, result;
  std::uint32_t op;
  std::uint32_t epoch;
};

// The texts of the sum-of-products printer (GBdd::set_sop_strings).
struct SopStrings {
  const char* true_string = "true";
  const char* false_string = "false";
  const char* negative_prefix = "!";
  const char* conjunction = ".";
  const char* disjunction = " +\n";
  const char* positive_prefix = "";
  const char* term_prefix = "";
  const char* term_suffix = "";
};

// The node memory. Constant-initialised, so it is usable before main.
struct Manager {
  Node* pages = nullptr;  // most recent page; slot 0 of a page links to the previous one
  std::int32_t page_count = 0;
  std::int32_t page_size = 10000;
  Node* free_list = nullptr;
  std::int64_t allocation_count = 0;
  std::int32_t collections = 0;  // also the stamp of the collection in progress

  // Unique table: a power of two of buckets, grown with the number of slots.
  Node** buckets = nullptr;
  std::size_t bucket_mask = 0;
  int bucket_shift = 0;

  // Memo table of the operations without a per-node cache; entries of an older
  // epoch are void. The epoch changes at every collection and initialisation.
  MemoEntry* memo = nullptr;
  std::size_t memo_mask = 0;
  int memo_shift = 0;
  std::uint32_t epoch = 1;

  // Edges held by operations in progress: roots of collection, like live handles.
  Edge* roots = nullptr;
  std::size_t root_count = 0;
  std::size_t root_capacity = 0;

  // Work stack of the marking phase.
  Node** mark_stack = nullptr;
  std::size_t mark_capacity = 0;

  Node true_leaf{};
  NodeCold true_leaf_cold{};
  // A page is one block aligned on page_align: its hot parts (slot 0 links to
  // the previous page), then its cold parts at cold_offset.
  std::uintptr_t page_align = 0;
  std::uintptr_t cold_offset = 0;
  Datum true_datum = 0;
  Datum false_datum = 0;
  Edge T = 0;
  Edge F = 0;
  GBdd* true_handle = nullptr;
  GBdd* false_handle = nullptr;
  GBdd* undefined_handle = nullptr;

  std::int32_t serial = 0;  // last serial number given
  std::int32_t stamp_counter = 0;
  std::int32_t mark_key_counter = 0;
  std::uint64_t rename_calls = 0;
  int init_count = 0;
  int verbose = 0;
  bool collecting = false;
  bool slot0_used = false;            // slot 0 written since the last collection
  bool slot1_used = false;            // slot 1 ever written
  void (*error_handler)() = nullptr;  // null: throw the error
  SopStrings sop{};
};

extern constinit Manager M;

inline NodeCold* cold_of(const Node* n) {
  if (n == &M.true_leaf) return &M.true_leaf_cold;
  const std::uintptr_t p = reinterpret_cast<std::uintptr_t>(n);
  const std::uintptr_t base = p & ~(M.page_align - 1);
  return reinterpret_cast<NodeCold*>(base + M.cold_offset) + ((p - base) / sizeof(Node));
}

// Default initialisation, done once before the first use.
void ensure_ready();

// ---- node memory (manager.cpp, unique.cpp, collect.cpp) --------------------
Node* new_node(Edge keep1, Edge keep2);  // a free slot; keep1 and keep2 survive a collection
bool add_page();
int collect();
void grow_tables();
std::int64_t slot_count();

Edge find_or_add_node_slow(int v, Edge t, Edge e);
Edge find_or_add_leaf(Datum d);

inline std::size_t node_hash(int v, Edge t, Edge e) {
  std::uint64_t h = (static_cast<std::uint64_t>(t) * 0x9E3779B97F4A7C15ULL) ^
                    (static_cast<std::uint64_t>(e) * 0xC2B2AE3D27D4EB4FULL) ^ static_cast<std::uint32_t>(v);
  h *= 0x165667B19E3779F9ULL;
  return static_cast<std::size_t>(h >> M.bucket_shift);
}

// The canonical edge of the node (v, then t, else e). A purely Boolean node
// never stores a complemented then edge: the complement moves to the result.
inline Edge find_or_add_node(int v, Edge t, Edge e) {
  if (t == e) return t;
  Edge compl_bit = 0;
  if ((t & e & kBool) && (t & kCompl)) {
    t ^= kCompl;
    e ^= kCompl;
    compl_bit = kCompl;
  }
  const Edge tags = ((t & e & kBool) != 0) ? (kBool | compl_bit) : 0;
  for (Node* n = M.buckets[node_hash(v, t, e)]; n; n = n->next)
    if (n->hi == t && n->lo == e && n->var == v) return edge_of(n) | tags;
  return find_or_add_node_slow(v, t, e) | tags;
}

// ---- per-node operation cache ----------------------------------------------
inline Edge cache_lookup(std::int32_t op, Edge a, Edge b) {
  const Node* n = node_of(a);
  const int p = polarity(a);
  return n->operand[p] == (b | static_cast<Edge>(op) << 2) ? n->result[p] : 0;
}
inline void cache_store(std::int32_t op, Edge a, Edge b, Edge r) {
  Node* n = node_of(a);
  const int p = polarity(a);
  n->operand[p] = b | static_cast<Edge>(op) << 2;
  n->result[p] = r;
}

// ---- memo table --------------------------------------------------------------
inline MemoEntry& memo_slot(std::uint32_t op, Edge a, Edge b, Edge c) {
  std::uint64_t h = (static_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ULL) ^
                    (static_cast<std::uint64_t>(b) * 0xC2B2AE3D27D4EB4FULL) ^
                    (static_cast<std::uint64_t>(c) * 0x27D4EB2F165667C5ULL) ^ op;
  h *= 0x165667B19E3779F9ULL;
  return M.memo[h >> M.memo_shift];
}
inline bool memo_lookup(std::uint32_t op, Edge a, Edge b, Edge c, Edge& result) {
  const MemoEntry& m = memo_slot(op, a, b, c);
  if (m.epoch == M.epoch && m.op == op && m.a == a && m.b == b && m.c == c) {
    result = m.result;
    return true;
  }
  return false;
}
inline void memo_store(std::uint32_t op, Edge a, Edge b, Edge c, Edge result) {
  MemoEntry& m = memo_slot(op, a, b, c);
  m = MemoEntry{a, b, c, result, op, M.epoch};
}

// ---- roots of operations in progress ----------------------------------------
void grow_roots();
inline void push_root(Edge e) {
  if (M.root_count == M.root_capacity) grow_roots();
  M.roots[M.root_count++] = e;
}
inline void pop_roots(std::size_t n) { M.root_count -= n; }

// Restores the root stack when a public operation ends, also when an error
// handler leaves it by an exception.
class RootScope {
 public:
  RootScope() : depth_(M.root_count) {}
  ~RootScope() { M.root_count = depth_; }
  RootScope(const RootScope&) = delete;
  RootScope& operator=(const RootScope&) = delete;

 private:
  std::size_t depth_;
};

// ---- Boolean cores (boolean.cpp) and other recursions ------------------------
Edge and_rec(Edge a, Edge b);
Edge xor_rec(Edge a, Edge b);
inline Edge or_rec(Edge a, Edge b) { return negate(and_rec(negate(a), negate(b))); }
Edge ite_rec(Edge f, Edge g, Edge h);
Edge ite_var_rec(int v, Edge g, Edge h);
bool test_impl_rec(Edge a, Edge b);
Edge ithvar_edge(int v);
Edge restrict_rec(Edge f, Edge k);

// ---- errors (manager.cpp) -----------------------------------------------------
[[noreturn]] void fatal_memory_error();

}  // namespace gbdd

// Access to the private parts of GBdd for the package's own files.
struct GBddAccess {
  static GBddEdge edge(const GBdd& f) { return f.edge_; }
  static GBdd make(GBddEdge e) { return GBdd(e); }
  static GBdd* sentinel();
  static constexpr GBdd::SentinelTag sentinel_tag() { return GBdd::SentinelTag{}; }
  static GBdd* next(const GBdd* h) { return h->next_; }
  static GBdd* prev(const GBdd* h) { return h->prev_; }
};
