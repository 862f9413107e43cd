// GBdd: handles on the verifier's binary decision diagrams.
//
// Every node lives in one process-wide node memory; diagrams are ordered
// (smaller variable index nearer the root), reduced and shared, so two handles
// designate the same function exactly when their edges are equal. Diagrams may
// end in arbitrary leaves (multi-terminal); a diagram whose leaves are all the
// true or the false leaf is "purely Boolean", and only those are accepted by the
// Boolean connectives.
//
// Every GBdd links itself into the list of live handles on construction and
// unlinks itself on destruction; the live handles are the roots of garbage
// collection. Containers of handles may grow and move freely.
//
// Single-threaded.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// One edge: a node address with two tag bits (bit 0 complement, bit 1 purely
// Boolean). 0 is the undefined edge.
using GBddEdge = std::uintptr_t;
// The value carried by a leaf: an opaque pointer-sized word.
using GBddDatum = std::uintptr_t;

class GBdd {
 public:
  // ---- handles -------------------------------------------------------------
  GBdd();                       // undefined
  GBdd(const GBdd& other);      // same diagram, new place in the live list
  GBdd(GBdd&& other) noexcept;  // same as copying
  ~GBdd();
  GBdd& operator=(const GBdd& other);      // copies the edge; keeps its place in the list
  GBdd& operator=(GBdd&& other) noexcept;  // same as copy assignment

  // ---- node memory ---------------------------------------------------------
  // Initialise (or re-initialise) the node memory. Refused with an internal error
  // once nodes have been built. Defaults: page size 10000, leaf data the
  // addresses of the texts "true_bdd" and "false_bdd".
  static void init_module(int page_size, GBddDatum true_datum, GBddDatum false_datum);
  static void init_module(int page_size);
  static void init_module(GBddDatum true_datum, GBddDatum false_datum);

  static std::int64_t nb_allocated_nodes();  // nodes taken from the free list since init
  static std::int64_t total_size();          // distinct nodes reachable from live handles
  static int garbage_collect();              // percentage of all node slots freed

  // Stamps for memo slots and visit marks; keys for user marks.
  static int new_stamp();
  static int new_mark_key();

  // Memo slots (0: emptied by every garbage collection; 1: kept, and its
  // results kept alive), one per node and polarity. Nothing is stored on a leaf
  // or an undefined handle; get_cache gives the undefined BDD unless the stamp
  // matches.
  static void put_cache(const GBdd& f, int slot, int stamp, const GBdd& result);
  static GBdd get_cache(const GBdd& f, int slot, int stamp);
  // User marks, one per node and polarity, found only under the key that stored
  // them. Internal error on a leaf.
  static void put_mark(const GBdd& f, int key, int value);
  static int get_mark(const GBdd& f, int key);

  // Runs after every internal error; without one the error is thrown as an
  // `EcError` (exit code 1) that the program's main prints. When a replaced
  // handler returns, the failing operation yields the undefined BDD.
  static void set_error_handler(void (*handler)());
  static int set_verbose(int flag);  // returns the previous flag
  static void check_alive_list(const GBdd* handle);

  // "Internal Error :\n", text, "\n" on stderr, then the error handler; or,
  // with no handler, that text thrown as an internal `EcError`.
  static void internal_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // "Gbdd Warning :\n", text, "\n" on stderr.
  static void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
  // On stderr, flushed, only in verbose mode.
  static void verbose_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // ---- constants and makers ------------------------------------------------
  static const GBdd& bdd_true();
  static const GBdd& bdd_false();
  static GBdd undefined();
  static GBdd ithvar(int v);
  static GBdd nithvar(int v);
  static GBdd leaf(GBddDatum datum);  // the true and false data give the constants
  static GBdd ite(const GBdd& f, const GBdd& g, const GBdd& h);
  static GBdd ite_var(int v, const GBdd& g, const GBdd& h);  // any v, re-ordered as needed

  // ---- accessors (never build nodes) ---------------------------------------
  int top_var() const;  // INT_MAX for a leaf
  bool is_leaf() const;
  bool is_boolean() const;
  GBdd then_part() const;  // complement carried down; undefined for a leaf
  GBdd else_part() const;
  GBddDatum leaf_value() const;  // 0 for an inner node
  bool operator==(const GBdd& other) const { return edge_ == other.edge_; }
  bool operator!=(const GBdd& other) const { return edge_ != other.edge_; }
  std::int64_t size() const;       // distinct nodes, leaves included
  std::int64_t tree_size() const;  // inner nodes counted along every path (saturates at INT64_MAX)
  static std::int64_t shared_size(const GBdd* handles, int count);

  // ---- Boolean operations --------------------------------------------------
  GBdd operator!() const;
  static GBdd bdd_and(const GBdd& a, const GBdd& b);
  static GBdd bdd_or(const GBdd& a, const GBdd& b);
  static GBdd impl(const GBdd& a, const GBdd& b);  // not a or b
  static GBdd bdd_xor(const GBdd& a, const GBdd& b);
  static bool test_impl(const GBdd& a, const GBdd& b);  // a implies b
  static bool test_and(const GBdd& a, const GBdd& b);   // a and b satisfiable
  // Follows then where valuation(var) is not 0; returns the leaf value reached.
  GBddDatum eval(const std::function<int(int)>& valuation) const;
  bool eval_bool(const std::function<int(int)>& valuation) const;

  // ---- cofactors, quantifiers, shift, rename, support ----------------------
  static GBdd pos_cofactor(const GBdd& f, int v);
  static GBdd neg_cofactor(const GBdd& f, int v);
  static GBdd constrain(const GBdd& f, const GBdd& k);
  static GBdd restrict(const GBdd& f, const GBdd& k);
  static GBdd constrain_td(const GBdd& f, const GBdd& k);
  static GBdd minimize_interval(const GBdd& low, const GBdd& high);
  static GBdd forall(int v, const GBdd& f);
  static GBdd exist(int v, const GBdd& f);
  static GBdd smooth(const GBdd& f, int v);
  static GBdd forall(const GBdd& cube, const GBdd& f);  // cube: conjunction of positive literals
  static GBdd exist(const GBdd& cube, const GBdd& f);
  static GBdd forall_x2max(int v, const GBdd& f);  // every variable >= v
  static GBdd exist_x2max(int v, const GBdd& f);
  static GBdd shift(const GBdd& f, int n);
  static GBdd rename(const GBdd& f, const std::function<int(int)>& renaming);
  static GBdd support(const GBdd& f);
  static bool depends_on(const GBdd& f, int v);
  static int max_var(const GBdd& f);  // -1 for a leaf

  // ---- printers ------------------------------------------------------------
  using LeafPrinter = std::function<void(std::FILE*, GBddDatum)>;
  using Namer = std::function<std::string(int)>;
  static void print_tree(const GBdd& f, std::FILE* out, const LeafPrinter& leaf_printer);
  static void print_tree_stdout(const GBdd& f);
  static void print_if(const GBdd& f, std::FILE* out, const LeafPrinter& leaf_printer);
  static void print_if_stdout(const GBdd& f);
  static void print_default_leaf(std::FILE* out, GBddDatum datum);
  static void print_nodes(const GBdd& f);
  // The texts are kept by reference: true, false, negative prefix, conjunction,
  // disjunction, positive prefix, term prefix, term suffix.
  static void set_sop_strings(const char* true_string, const char* false_string, const char* negative_prefix,
                              const char* conjunction, const char* disjunction, const char* positive_prefix,
                              const char* term_prefix, const char* term_suffix);
  static void print_sop(const GBdd& f, std::FILE* out, const Namer& namer);
  static void print_sop_names(const GBdd& f, std::FILE* out, const char* const* names);
  static void print_sop_x(const GBdd& f);

 private:
  friend struct GBddAccess;
  struct SentinelTag {};

 public:
  // The sentinel of the live list (its tag type is the package's own).
  constexpr explicit GBdd(SentinelTag) : edge_(0), next_(this), prev_(this) {}

 private:
  explicit GBdd(GBddEdge edge);
  void link();

  GBddEdge edge_;
  GBdd* next_;
  GBdd* prev_;
};
