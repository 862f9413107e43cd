// The process-wide manager, handles and the operations common to every kind of
// diagram.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <numeric>

#include "numeric/dd/dd_core.h"
#include "numeric/dd/tolvex.h"
#include "numeric/base/failure.h"

namespace numeric::Dd {

namespace detail {

// Null until init_manager runs or manager() is first used; once made, it is kept for the rest of
// the process.
ddcore::Manager* the_manager = nullptr;

// Lazy creation with a 512 MB limit (512 << 20 bytes). Unlike init_manager, it neither reads the
// test variable nor empties the Idd operator tables.
ddcore::Manager& create_manager() {
  if (!the_manager) the_manager = new ddcore::Manager(std::size_t{512} << 20);
  return *the_manager;
}

// Both go through manager(), so creating the first handle also creates the manager.
void ref(ddcore::Edge e) { manager().ref(e); }
void deref(ddcore::Edge e) { manager().deref(e); }

}  // namespace detail

namespace {

using detail::the_manager;
unsigned ratio = 1u << 18;

constexpr int kSizeCap = 1073741823;

// Set only by the test suite (environment variable ECTOOLS_TEST_AUTOREORDER=N):
// automatic reordering from the start, at the first safe point after every N
// new nodes, kept on through every caller's disable.
bool forced_reordering = false;

}  // namespace

// A megabytes value of zero or less passes a limit of 0 to the core. A second call keeps the same
// manager, so existing handles stay valid. The exponent is capped at 30, and a negative one means
// 30: 10 gives 1024, 40 gives 2^30.
void init_manager(int megabytes, int accounting_exponent) {
  const std::size_t memory = megabytes > 0 ? static_cast<std::size_t>(megabytes) << 20 : 0;
  if (!the_manager) {
    // Never freed: handles may live until the process exits.
    the_manager = new (std::nothrow) ddcore::Manager(memory);
    if (!the_manager) throw LibraryExit(255, "dd: unable to initialize the manager\n");
  } else {
    the_manager->set_max_memory(memory);
    the_manager->flush_cache();  // operator slots are given out anew
  }
  the_manager->autodyn_disable();
  // atoi reads text that is not a number as 0, so only a positive count turns the forced mode on.
  if (const char* s = std::getenv("ECTOOLS_TEST_AUTOREORDER"); s && std::atoi(s) > 0) {
    const auto n = static_cast<std::size_t>(std::atoi(s));
    forced_reordering = true;
    the_manager->set_autodyn_threshold(1, n, false);
    the_manager->autodyn_enable(4);
  }
  ratio = accounting_exponent < 0 ? 1u << 30 : 1u << std::min(accounting_exponent, 30);
  Idd::reset_operators();
}

unsigned accounting_ratio() { return ratio; }

// stdout is flushed first so the report lands after any output already buffered.
void check() {
  std::string report;
  if (const int problems = manager().check(&report); problems > 0) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s", report.c_str());
    std::fprintf(stderr, "dd: _vorn_dd_check: problems in %d table\n", problems);
    // The core's own tables are broken: the one stop that is no library stop.
    std::abort();
  }
}

void print_info() {
  std::cout.flush();
  std::fflush(stdout);
  ddcore::Manager& m = manager();
  std::printf("**** decision-diagram manager statistics ****\n");
  std::printf("Number of variables: %u\n", m.num_vars());
  std::printf("Live nodes: %zu\n", m.live_nodes());
  std::printf("Peak number of nodes: %zu\n", m.peak_nodes());
  std::printf("Nodes made: %llu\n", m.nodes_made());
  std::printf("Number of collections: %zu\n", m.collections());
  std::printf("Number of reorderings: %zu\n", m.reorderings());
  std::printf("Computed table slots: %zu\n", m.cache_slots());
  std::printf("Memory in use: %zu\n", m.memory_in_use());
  std::printf("Maximum memory: %zu\n", m.max_memory());
  std::fflush(stdout);
}

int level_of_var(int index) { return static_cast<int>(manager().level_of_index(static_cast<unsigned>(index))); }

void reduce_heap(int method) {
  if (!manager().reduce_heap(method)) throw LibraryExit(255, "dd: problem in reordering\n");
}

void autodyn_enable(int method) { manager().autodyn_enable(method); }
// Does nothing while the test suite forces reordering.
void autodyn_disable() {
  if (!forced_reordering) manager().autodyn_disable();
}

// Negative arguments fail here, before the cast to unsigned would turn them into huge values.
void group(int first, int size, bool fixed) {
  if (first < 0 || size < 0 || !manager().make_group(static_cast<unsigned>(first), static_cast<unsigned>(size), fixed))
    throw Failure("dd: _vorn_dd_group");
}

// Every core result passes through here: a sentinel edge such as kNull becomes a Failure instead
// of a handle.
vnode vnode_make(ddcore::Edge e) {
  if (ddcore::is_sentinel(e)) throw Failure("vorn_dd_vnode_make: some function returned NULL");
  return vnode(e);
}

// Both use the raw edge value, complement bit included, so f and its negation compare as
// different.
int compare(const vnode& a, const vnode& b) { return a.edge() < b.edge() ? -1 : a.edge() == b.edge() ? 0 : 1; }
std::size_t hash(const vnode& a) { return a.edge(); }

bool is_equal(const vnode& f, const vnode& g) { return f.edge() == g.edge(); }
bool is_cst(const vnode& f) { return manager().is_constant(f.edge()); }
int topvar(const vnode& f) { return static_cast<int>(manager().index(f.edge())); }

vnode dthen(const vnode& f) {
  ddcore::Manager& m = manager();
  if (m.is_constant(f.edge())) return f;
  return vnode_make(m.then_of(f.edge()));
}

vnode cofactor(const vnode& f, const vnode& cube) { return vnode_make(manager().cofactor(f.edge(), cube.edge())); }

// Returns the cofactor where v is true first, then the one where v is false.
std::pair<vnode, vnode> cofactors(int v, const vnode& f) {
  const vnode x = Bdd::ithvar(v);
  return {cofactor(f, x), cofactor(f, Bdd::dnot(x))};
}

// Sizes of kSizeCap - 1 and above all read as kSizeCap.
int size(const vnode& f) {
  const std::size_t n = manager().dag_size(f.edge());
  return n >= static_cast<std::size_t>(kSizeCap) - 1 ? kSizeCap : static_cast<int>(n);
}

vnode support(const vnode& f) { return vnode_make(manager().support(f.edge())); }

bool is_var_in(int v, const vnode& f) {
  if (v < 0) return false;
  return Tolvex::IsVarIn(manager(), static_cast<unsigned>(v), f.edge());
}

// Starts from the identity and overwrites one entry per pair, with later pairs winning. It is not
// a swap: with three variables, {(0, 2)} gives [2, 1, 2], so a swap needs both (0, 2) and (2, 0).
// Any index outside 0..n-1 throws.
const std::vector<int>& permutation_array(const std::vector<std::pair<int, int>>& pairs) {
  static std::vector<int> perm;
  const int n = static_cast<int>(manager().num_vars());
  perm.resize(static_cast<std::size_t>(n));
  std::iota(perm.begin(), perm.end(), 0);
  for (const auto& [i, j] : pairs) {
    if (i < 0 || i >= n || j < 0 || j >= n) throw Failure("dd: permute: wrong variable index in array");
    perm[static_cast<std::size_t>(i)] = j;
  }
  return perm;
}

}  // namespace numeric::Dd

namespace numeric {

// Doubles each '@' and '%', so a@b% becomes a@@b%%.
std::string dd_escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '@' || c == '%') out += c;
  }
  return out;
}

// The sink keeps a reference to f, so the formatter must outlive the sink. Each markup string is
// laid out piece after piece until a piece that is not a conversion.
Dd::Sink Dd::sink(fmt::Formatter& f) {
  return [&f](const std::string& markup) {
    fmt::detail::Lexer lexer(markup);
    for (;;) {
      const fmt::detail::Piece p = fmt::detail::lay_out_until_conversion(f, lexer);
      if (p.item != fmt::detail::Item::conversion) break;  // the printers write no conversion
    }
  };
}

}  // namespace numeric
