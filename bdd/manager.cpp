// The node memory: initialisation, pages, the free list, node allocation,
// stamps, memo slots, marks and the package's error reporting.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include <sys/mman.h>

#include "bdd/core.h"
#include "eclib/error.h"

namespace gbdd {

// The single node memory is constant-initialised, so it is in place before any dynamic
// initialisation in other files.
constinit Manager M;

namespace {

// The default leaf data are the addresses of these texts, so the two are distinct and never 0.
const char kTrueText[] = "true_bdd";
const char kFalseText[] = "false_bdd";
constexpr std::size_t kMinTable = 4096;

void reset_true_leaf(Datum true_datum) {
  Node& n = M.true_leaf;
  // Zeroing first leaves every field not set below at 0.
  std::memset(&n, 0, sizeof n);
  n.var = kLeafVar;
  n.hi = true_datum;
  NodeCold& c = M.true_leaf_cold;
  std::memset(&c, 0, sizeof c);
  // next_counter never hands out -1, so no stamp or mark key matches a freshly reset leaf.
  c.visit = -1;
  for (int p = 0; p < 2; ++p) {
    c.slot_stamp[0][p] = c.slot_stamp[1][p] = -1;
    c.mark_key[p] = -1;
  }
  // The true leaf is always node number 1.
  if (M.serial == 0) M.serial = 1;
  c.number = 1;
}

// The argument must be a power of two: 4096 gives 12.
int log2_of(std::size_t pow2) {
  int k = 0;
  while ((std::size_t{1} << k) < pow2) ++k;
  return k;
}

void allocate_tables(std::size_t buckets, std::size_t memo) {
  std::free(M.buckets);
  std::free(M.memo);
  M.buckets = static_cast<Node**>(std::calloc(buckets, sizeof(Node*)));
  M.memo = static_cast<MemoEntry*>(std::calloc(memo, sizeof(MemoEntry)));
  if (!M.buckets || !M.memo) fatal_memory_error();
  // The masks and shifts are valid only because both sizes are powers of two; 4096 entries give
  // mask 4095 and shift 52.
  M.bucket_mask = buckets - 1;
  M.bucket_shift = 64 - log2_of(buckets);
  M.memo_mask = memo - 1;
  M.memo_shift = 64 - log2_of(memo);
}

bool init_manager(int page_size, Datum true_datum, Datum false_datum) {
  // Initialisation is refused once any page exists.
  if (slot_count() != 0) return false;
  M.pages = nullptr;
  M.page_count = 0;
  M.page_size = page_size;
  // The hot part of a page is page_size + 1 Node slots, with slot 0 holding the page link; the
  // cold part starts right after it.
  const std::uintptr_t hot = (static_cast<std::uintptr_t>(page_size) + 1) * sizeof(Node);
  M.page_align = 64;
  while (M.page_align < hot) M.page_align *= 2;
  M.cold_offset = hot;
  M.free_list = nullptr;
  M.allocation_count = 0;
  allocate_tables(kMinTable, kMinTable);
  M.true_datum = true_datum;
  M.false_datum = false_datum;
  reset_true_leaf(true_datum);
  // False is the complemented edge to the same true leaf, so no false leaf node exists.
  M.T = edge_of(&M.true_leaf) | kBool;
  M.F = edge_of(&M.true_leaf) | kBool | kCompl;
  M.collections = 0;
  // The constant handles are made once and reused across re-initialisations. M.T and M.F keep
  // their values because the true leaf is a member of M.
  if (M.init_count == 0) {
    M.true_handle = new GBdd(GBddAccess::make(M.T));
    M.false_handle = new GBdd(GBddAccess::make(M.F));
    M.undefined_handle = new GBdd();
  }
  ++M.init_count;
  M.stamp_counter = 0;
  M.mark_key_counter = 0;
  ++M.epoch;
  return true;
}

std::string message(const char* title, const char* format, va_list args) {
  return title + format_text_v(format, args) + "\n";
}

void report(const std::string& text) {
  // Standard output is flushed first so the message follows what was printed before it.
  std::fflush(stdout);
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// Counters hand out 0, 1, 2 ...; -1 means "empty" in the nodes and is skipped
// when a counter wraps.
std::int32_t next_counter(std::int32_t& counter) {
  std::int32_t value = counter;
  // The counter is incremented as unsigned to avoid signed overflow. After INT32_MAX it wraps to
  // INT32_MIN and goes upward, and on reaching -1 it skips to 0: from -2, the next values handed
  // out are -2 and then 0.
  counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
  if (counter == -1) counter = 0;
  return value;
}

}  // namespace

void ensure_ready() {
  // The lazy default uses page size 10000 and the addresses of the two texts as leaf data.
  if (M.init_count == 0) init_manager(10000, reinterpret_cast<Datum>(kTrueText), reinterpret_cast<Datum>(kFalseText));
}

std::int64_t slot_count() { return static_cast<std::int64_t>(M.page_size) * M.page_count; }

void grow_roots() {
  // Capacity doubles from 1024, and realloc keeps the roots already pushed.
  std::size_t capacity = M.root_capacity ? 2 * M.root_capacity : 1024;
  Edge* roots = static_cast<Edge*>(std::realloc(M.roots, capacity * sizeof(Edge)));
  if (!roots) fatal_memory_error();
  M.roots = roots;
  M.root_capacity = capacity;
}

bool add_page() {
  const std::size_t slots = static_cast<std::size_t>(M.page_size) + 1;
  void* block = nullptr;
  // The hot and cold parts are one aligned block of page_size + 1 slots each.
  if (posix_memalign(&block, M.page_align, slots * (sizeof(Node) + sizeof(NodeCold))) != 0) return false;
  // Large pages are walked by every collection: ask for huge pages, which
  // spare most of the translation misses.
  const std::size_t bytes = slots * (sizeof(Node) + sizeof(NodeCold));
  // Only whole 2 MiB spans are advised: the length is rounded down, blocks under 2 MiB are
  // skipped, and the result of madvise is not checked.
  if (bytes >= (std::size_t{2} << 20)) madvise(block, bytes & ~((std::size_t{2} << 20) - 1), MADV_HUGEPAGE);
  Node* page = static_cast<Node*>(block);
  *reinterpret_cast<Node**>(page) = M.pages;
  M.pages = page;
  Node* rest = M.free_list;
  // Slots are pushed from the top down, so the free list hands out page[1], page[2] and so on in
  // address order, ahead of the older free nodes.
  for (std::size_t i = slots - 1; i >= 1; --i) {
    page[i].gc = kFreeGc;
    page[i].next = rest;
    rest = &page[i];
  }
  M.free_list = rest;
  ++M.page_count;
  grow_tables();
  return true;
}

// The unique table keeps about one bucket per slot; the memo table half as
// many entries. Both grow with the pages.
void grow_tables() {
  const std::int64_t slots = slot_count();
  std::size_t buckets = M.bucket_mask + 1;
  std::size_t target = buckets;
  while (static_cast<std::int64_t>(target) < slots) target *= 2;
  if (target != buckets) {
    Node** fresh = static_cast<Node**>(std::calloc(target, sizeof(Node*)));
    if (!fresh) return;  // keep the smaller table: slower, still correct
    std::free(M.buckets);
    M.buckets = fresh;
    M.bucket_mask = target - 1;
    M.bucket_shift = 64 - log2_of(target);
    // The nodes in use are found in address order, page by page, rather than
    // along the old chains, which jump across the whole memory.
    for (Node* page = M.pages; page; page = *reinterpret_cast<Node**>(page)) {
      for (std::int32_t i = M.page_size; i >= 1; --i) {
        Node* n = &page[i];
        // Free slots carry kFreeGc. Only nodes in use are rehashed: leaves by their datum, inner
        // nodes by var, hi and lo.
        if (n->gc == kFreeGc) continue;
        Node*& head =
            M.buckets[n->var == kLeafVar ? node_hash(kLeafVar, datum_of(n), 0) : node_hash(n->var, n->hi, n->lo)];
        n->next = head;
        head = n;
      }
    }
  }
  std::size_t memo_target = M.memo_mask + 1;
  while (static_cast<std::int64_t>(memo_target) * 2 < slots) memo_target *= 2;
  if (memo_target != M.memo_mask + 1) {
    MemoEntry* fresh = static_cast<MemoEntry*>(std::calloc(memo_target, sizeof(MemoEntry)));
    // A larger memo table starts zeroed, so earlier entries are dropped.
    if (!fresh) return;
    std::free(M.memo);
    M.memo = fresh;
    M.memo_mask = memo_target - 1;
    M.memo_shift = 64 - log2_of(memo_target);
  }
}

Node* new_node(Edge keep1, Edge keep2) {
  if (!M.free_list) {
    // The two edges being built from are pushed as roots so the collection keeps them.
    push_root(keep1);
    push_root(keep2);
    // A page is added only when collect() returns 9 or less. A failed page ends the run here only
    // if no page exists at all, which means a page of the asked size cannot be allocated.
    if (collect() <= 9 && !add_page() && M.page_count == 0) {
      // Not even the first page: the page size asked for is too large.
      pop_roots(2);
      throw EcError(EcErrorKind::User,
                    format_text("Error :\nthe page of %d bdd nodes cannot be allocated\n", M.page_size));
    }
    pop_roots(2);
    // The free list is still empty when the collection freed nothing and no page was added.
    if (!M.free_list) fatal_memory_error();
  }
  Node* n = M.free_list;
  M.free_list = n->next;
  ++M.allocation_count;
  return n;
}

void fatal_memory_error() {
  throw EcError(EcErrorKind::Internal,
                format_text("Internal Error :\n%s %lld\n", "garbage collect has failed, memory size was ",
                            static_cast<long long>(slot_count())));
}

}  // namespace gbdd

using namespace gbdd;

void GBdd::init_module(int page_size, GBddDatum true_datum, GBddDatum false_datum) {
  // A page size below 1 is refused before anything changes.
  if (page_size < 1) {
    internal_error("bad command : integer expected after '-bddpage' option");
    return;
  }
  // Re-initialising is allowed only while no page has been allocated.
  if (M.init_count != 0 && slot_count() != 0) {
    internal_error("GBdd::init_module : can't initialize, memory not empty");
    return;
  }
  init_manager(page_size, true_datum, false_datum);
}

void GBdd::init_module(int page_size) {
  init_module(page_size, reinterpret_cast<Datum>(kTrueText), reinterpret_cast<Datum>(kFalseText));
}

void GBdd::init_module(GBddDatum true_datum, GBddDatum false_datum) { init_module(10000, true_datum, false_datum); }

std::int64_t GBdd::nb_allocated_nodes() { return M.allocation_count; }

int GBdd::new_stamp() { return next_counter(M.stamp_counter); }

int GBdd::new_mark_key() { return next_counter(M.mark_key_counter); }

void GBdd::put_cache(const GBdd& f, int slot, int stamp, const GBdd& result) {
  const Edge e = f.edge_;
  // Undefined handles, leaves and slots other than 0 and 1 are ignored without an error.
  if (e == 0 || is_leaf_edge(e) || slot < 0 || slot > 1) return;
  NodeCold* n = cold_of(node_of(e));
  (slot == 0 ? M.slot0_used : M.slot1_used) = true;
  n->slot_stamp[slot][polarity(e)] = stamp;
  n->slot_result[slot][polarity(e)] = result.edge_;
}

GBdd GBdd::get_cache(const GBdd& f, int slot, int stamp) {
  const Edge e = f.edge_;
  if (e == 0 || is_leaf_edge(e) || slot < 0 || slot > 1) return GBdd();
  const NodeCold* n = cold_of(node_of(e));
  // A stamp left by an earlier pass does not match, so stale results read as undefined.
  if (n->slot_stamp[slot][polarity(e)] != stamp) return GBdd();
  return GBdd(n->slot_result[slot][polarity(e)]);
}

void GBdd::put_mark(const GBdd& f, int key, int value) {
  const Edge e = f.edge_;
  if (e == 0) return;
  if (is_leaf_edge(e)) {
    internal_error("GBdd put_mark:: cannot be called on leafs");
    return;
  }
  NodeCold* n = cold_of(node_of(e));
  n->mark_key[polarity(e)] = key;
  n->mark_value[polarity(e)] = value;
}

int GBdd::get_mark(const GBdd& f, int key) {
  const Edge e = f.edge_;
  if (e == 0) return 0;
  if (is_leaf_edge(e)) {
    internal_error("GBdd get_mark:: cannot be called on leafs");
    return 0;
  }
  const NodeCold* n = cold_of(node_of(e));
  // An unmatched key reads as 0, the same as a stored 0.
  return n->mark_key[polarity(e)] == key ? n->mark_value[polarity(e)] : 0;
}

void GBdd::set_error_handler(void (*handler)()) { M.error_handler = handler; }

int GBdd::set_verbose(int flag) {
  int previous = M.verbose;
  M.verbose = flag;
  return previous;
}

// Without a handler the error is thrown for the program's main to print;
// a replaced handler runs after the text is printed here.
void GBdd::internal_error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = message("Internal Error :\n", format, args);
  va_end(args);
  if (!M.error_handler) throw EcError(EcErrorKind::Internal, std::move(text));
  report(text);
  // When the handler returns, internal_error returns too, and its caller goes on with its own
  // fallback result.
  M.error_handler();
}

void GBdd::warning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  report(message("Gbdd Warning :\n", format, args));
  va_end(args);
}

void GBdd::verbose_printf(const char* format, ...) {
  // Nothing is formatted unless verbose is set.
  if (!M.verbose) return;
  std::fflush(stdout);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
}
