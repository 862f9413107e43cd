// Integer-leaf diagrams and the tables of user leaf operators.
#include <array>
#include <cmath>
#include <limits>

#include "numeric/dd/dd_core.h"
#include "numeric/dd/tolvex.h"
#include "numeric/base/failure.h"

namespace numeric::Idd {

namespace {

// The Idd functions below all work on the single manager of manager.cpp, and make throws Failure
// when the core hands back a sentinel edge instead of a node.
ddcore::Manager& mgr() { return Dd::manager(); }
t make(ddcore::Edge e) { return Dd::vnode_make(e); }

// Each table holds at most four operators, and the two tables use separate ranges of
// computed-table tags: commutative ones start at kFirstUserTag, the others at kFirstUserTag + 4.
constexpr int kSlots = 4;

struct Table {
  std::array<Op, kSlots> ops;
  int count = 0;
  std::uint32_t first_tag;
  bool commutative;
};
Table commutative{{}, 0, ddcore::kFirstUserTag, true};
Table others{{}, 0, ddcore::kFirstUserTag + kSlots, false};

// A leaf read as an integer, truncated toward zero (and kept within int).
int to_int(double v) {
  // NaN reads as 0, and out-of-range values, infinities included, are clamped to the int bounds;
  // in range, 3.9 gives 3 and -3.9 gives -3.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// Leaf step passed to the core's apply. When both arguments are leaves, it runs the operator that
// context points at on their integer values and makes a leaf of the result; otherwise it returns
// kNull.
template <bool Commutative>
ddcore::Edge apply_slot(ddcore::Manager& m, ddcore::Edge* f, ddcore::Edge* g, void* context) {
  if (m.is_constant(*f) && m.is_constant(*g)) {
    const Op& op = *static_cast<const Op*>(context);
    return m.add_const(static_cast<double>(op(to_int(m.value(*f)), to_int(m.value(*g)))));
  }
  // One argument order for the computed table.
  if (Commutative && *g < *f) std::swap(*f, *g);
  return ddcore::kNull;
}

// Stores op in the next free slot and returns that slot's index, so the first call on a table
// returns 0 and the fifth throws Failure.
int alloc(Table& table, Op op, const char* full) {
  if (table.count == kSlots) throw Failure(full);
  table.ops[static_cast<std::size_t>(table.count)] = std::move(op);
  return table.count++;
}

// context points into the global table's array, so the operator keeps one address; an index
// emptied by reset_operators is rejected here until it is allocated again.
t apply(Table& table, int k, const t& f, const t& g, const char* what) {
  if (k < 0 || k >= table.count) throw InvalidArgument(what);
  void* context = &table.ops[static_cast<std::size_t>(k)];
  const auto fn = table.commutative ? &apply_slot<true> : &apply_slot<false>;
  return make(mgr().add_apply(table.first_tag + static_cast<std::uint32_t>(k), fn, context, f.edge(), g.edge()));
}

}  // namespace

void reset_operators() {
  for (Table* table : {&commutative, &others}) {
    table->count = 0;
    table->ops.fill(Op{});
  }
}

t cst(int n) { return make(mgr().add_const(static_cast<double>(n))); }

int dval(const t& f) {
  if (!Dd::is_cst(f)) throw Failure("Idd.dval: not a constant");
  return to_int(mgr().value(f.edge()));
}

Inspect inspect(const t& f) {
  ddcore::Manager& m = mgr();
  if (m.is_constant(f.edge())) return {true, dval(f), 0, f, f};
  return {false, 0, static_cast<int>(m.index(f.edge())), t(m.raw_then(f.edge())), t(m.raw_else(f.edge()))};
}

// The care set is first turned into a 0/1 ADD, so the core tests f only where care holds.
std::optional<int> is_eval_cst(const t& f, const Bdd::t& care) {
  ddcore::Manager& m = mgr();
  const t care01 = make(m.bdd_to_add(care.edge()));
  const ddcore::Edge r = m.add_eval_const(care01.edge(), f.edge());
  if (r == ddcore::kNonConstant) return std::nullopt;
  if (r == ddcore::kNull) throw Failure("vorn_dd_vnode_make: some function returned NULL");
  // An empty care set reaches no leaf: no value to report.
  if (!std::isfinite(m.value(r))) return std::nullopt;
  return to_int(m.value(r));
}

std::optional<int> is_ite_cst(const Bdd::t& c, const t& f, const t& g) {
  ddcore::Manager& m = mgr();
  const t c01 = make(m.bdd_to_add(c.edge()));
  const ddcore::Edge r = m.add_ite_constant(c01.edge(), f.edge(), g.edge());
  if (r == ddcore::kNonConstant) return std::nullopt;
  if (r == ddcore::kNull) throw Failure("vorn_dd_vnode_make: some function returned NULL");
  return to_int(m.value(r));
}

t ite(const Bdd::t& c, const t& f, const t& g) { return make(Tolvex::addBddIte(mgr(), c.edge(), f.edge(), g.edge())); }

// addRestrict returns kNull when c is the empty set, so restricting by false throws Failure here.
t restrict(const t& f, const Bdd::t& c) {
  const ddcore::Edge r = Tolvex::addRestrict(mgr(), f.edge(), c.edge());
  if (r == ddcore::kNull) throw Failure("The function Tolvex_addRestrict = extern _vorn_add_restrict returned NULL");
  return t(r);
}

t tdrestrict(const t& f, const Bdd::t& c) {
  const ddcore::Edge r = Tolvex::addTDRestrict(mgr(), f.edge(), c.edge());
  if (r == ddcore::kNull)
    throw Failure("The function Tolvex_addTDRestrict = extern _vorn_add_tdrestrict returned NULL");
  return t(r);
}

// An empty renaming returns f itself and leaves the shared permutation buffer untouched.
t permute(const std::vector<std::pair<int, int>>& pairs, const t& f) {
  if (pairs.empty()) return f;
  return make(mgr().add_permute(f.edge(), Dd::permutation_array(pairs)));
}

int nbleaves(const t& f) {
  const std::size_t n = mgr().count_leaves(f.edge());
  return n >= 1073741822u ? 1073741823 : static_cast<int>(n);
}

// Collects the leaf nodes reachable from f, skipping the add_zero leaf. The helper hands its nodes
// back reversed and this loop reverses them again, so values come in the walk's then-before-else
// discovery order.
std::vector<int> leaves(const t& f) {
  ddcore::Manager& m = mgr();
  std::vector<ddcore::Edge> nodes;
  if (!Tolvex::NodesBelowLevel(m, f.edge(), ddcore::kConstIndex, &nodes))
    throw Failure("vorn_dd_vnode_make: some function returned NULL");
  std::vector<int> out;
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) out.push_back(to_int(m.value(*it)));
  return out;
}

// The handle on the leaf keeps it alive while the core looks for the paths of f that end in it.
Bdd::t guard_of_int(const t& f, int n) {
  const t leaf = cst(n);
  return make(Tolvex::addGuardOfNode(mgr(), f.edge(), leaf.edge()));
}

std::vector<std::pair<int, Bdd::t>> guards(const t& f) {
  std::vector<std::pair<int, Bdd::t>> out;
  for (int leaf : leaves(f)) out.emplace_back(leaf, guard_of_int(f, leaf));
  return out;
}

// Reordering is switched off on the manager directly, bypassing Dd::autodyn_disable, so this holds
// even under the test suite's forced mode. Restore turns it back on with the old method, even when
// fn throws.
void iter_cube(const std::function<void(const Bdd::Cube&, int)>& fn, const t& f) {
  ddcore::Manager& m = mgr();
  int method = 0;
  const bool was_on = m.autodyn(&method);
  struct Restore {
    ddcore::Manager& m;
    bool on;
    int method;
    ~Restore() {
      if (on) m.autodyn_enable(method);
    }
  } restore{m, was_on, method};
  if (was_on) m.autodyn_disable();
  m.for_each_cube(f.edge(), [&](const std::vector<int>& cube, ddcore::Edge leaf) {
    const Bdd::Cube copy(cube);
    fn(copy, to_int(m.value(leaf)));
  });
}

int alloc_commbinop(Op op) {
  return alloc(commutative, std::move(op), "Idd.alloc_commbinop: maximum number of ops already allocated");
}
int alloc_binop(Op op) {
  return alloc(others, std::move(op), "Idd.alloc_binop: maximum number of ops already allocated");
}
t apply_commbinop(int k, const t& f, const t& g) { return apply(commutative, k, f, g, "Idd.apply_commbinop"); }
t apply_binop(int k, const t& f, const t& g) { return apply(others, k, f, g, "Idd.apply_binop"); }

// Cube entries 0, 1 and 2 print as '0', '1' and '-', one cube per line of a vertical box. For
// example, cube {1, 2, 0} with leaf 5 prints as 1-0 -> 5.
void print_cubes(const Dd::Sink& fmt, const t& f) {
  if (Dd::is_cst(f) && dval(f) == 0 && mgr().value(f.edge()) == 0.0) return fmt("0.");
  std::string out = "@[<v>";
  bool first = true;
  iter_cube(
      [&](const Bdd::Cube& cube, int leaf) {
        if (!first) out += "@ ";
        first = false;
        for (int v : cube) out += "01-"[v];
        out += " -> " + std::to_string(leaf);
      },
      f);
  fmt(out + "@]");
}

namespace {

// A 0.0 constant prints as leaf(0) alone. Otherwise the output is { v IF guard, ... }, with one
// entry per value from guards, each leaf escaped so its '@' and '%' survive the markup.
void print_guarded(const Dd::Namer& name, const LeafPrinter& leaf, const Dd::Sink& fmt, const t& f, bool ite_form) {
  if (Dd::is_cst(f) && mgr().value(f.edge()) == 0.0) return fmt(dd_escape(leaf(0)));
  fmt("{ @[<v>");
  bool first = true;
  for (const auto& [n, g] : guards(f)) {
    if (!first) fmt(",@ ");
    first = false;
    fmt(dd_escape(leaf(n)) + " IF ");
    if (ite_form)
      Bdd::print_ite(name, fmt, g);
    else
      Bdd::print(name, fmt, g);
  }
  fmt("@] }");
}

}  // namespace

void print_minterm(const Dd::Namer& name, const LeafPrinter& leaf, const Dd::Sink& fmt, const t& f) {
  print_guarded(name, leaf, fmt, f, false);
}
void print(const Dd::Namer& name, const LeafPrinter& leaf, const Dd::Sink& fmt, const t& f) {
  print_guarded(name, leaf, fmt, f, true);
}

}  // namespace numeric::Idd
