#pragma once
// Decision diagrams of the numeric verifier: one process-wide manager, handles
// that hold one reference on their node, the Boolean view `Bdd`, the integer-leaf
// view `Idd` with user leaf operators, and `Mtbdd::Make` (numeric/dd/mtbdd.h) for
// leaves that are arbitrary objects.
//
// Printers write to a `Dd::Sink`: text in the box pretty printer's markup ("@[<v>",
// "@ ", "@,", "@]" ...), with a literal '@' written "@@" and '%' written "%%";
// `Dd::sink(formatter)` lays it out in a formatter of numeric/format.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "numeric/dd/core/edge.h"
#include "numeric/format/format.h"

namespace numeric {

namespace Dd {

using Sink = std::function<void(const std::string& markup)>;
using Namer = std::function<std::string(int index)>;

// A sink that lays its markup out in a box pretty printer.
Sink sink(fmt::Formatter& f);

namespace detail {
// Reference counting of the handles, in the layer's manager (dd_core.h).
void ref(ddcore::Edge e);
void deref(ddcore::Edge e);
}  // namespace detail

// A handle on one node, complement bit included. Each copy holds one reference,
// so the node lives as long as any copy does.
class vnode {
 public:
  vnode() : vnode(0) {}  // the constant true
  explicit vnode(ddcore::Edge e) : e_(e) { detail::ref(e_); }
  vnode(const vnode& o) : e_(o.e_) { detail::ref(e_); }
  vnode(vnode&& o) noexcept : e_(o.e_) { detail::ref(e_); }
  vnode& operator=(const vnode& o) {
    if (e_ != o.e_) {
      detail::ref(o.e_);
      detail::deref(e_);
      e_ = o.e_;
    }
    return *this;
  }
  ~vnode() { detail::deref(e_); }
  ddcore::Edge edge() const { return e_; }
  friend bool operator==(const vnode& a, const vnode& b) { return a.e_ == b.e_; }
  friend bool operator<(const vnode& a, const vnode& b) { return a.e_ < b.e_; }

 private:
  ddcore::Edge e_;
};

// Order and hash of handles: by node id and complement bit (stable from run to run).
int compare(const vnode& a, const vnode& b);
std::size_t hash(const vnode& a);
struct Hash {
  std::size_t operator()(const vnode& a) const { return hash(a); }
};

void init_manager(int megabytes, int accounting_exponent);
void check();
void print_info();
int level_of_var(int index);
void reduce_heap(int method);
void autodyn_enable(int method);
void autodyn_disable();
void group(int first, int size, bool fixed);

vnode vnode_make(ddcore::Edge e);  // kNull fails
bool is_equal(const vnode& f, const vnode& g);
bool is_cst(const vnode& f);
int topvar(const vnode& f);
vnode dthen(const vnode& f);
vnode cofactor(const vnode& f, const vnode& cube);
std::pair<vnode, vnode> cofactors(int v, const vnode& f);
int size(const vnode& f);
vnode support(const vnode& f);
bool is_var_in(int v, const vnode& f);

// Renaming and substitution arrays as long as the number of variables. The
// array is a buffer reused by the next call: renamings come in long loops.
const std::vector<int>& permutation_array(const std::vector<std::pair<int, int>>& pairs);

// The handle-accounting ratio (2^n); releases here are immediate, so it is kept
// for statistics only.
unsigned accounting_ratio();

}  // namespace Dd

namespace Bdd {

using t = Dd::vnode;

// One entry per variable: 0 negated, 1 positive, 2 absent.
using Cube = std::vector<int>;
using Literals = std::vector<std::pair<int, bool>>;

struct Inspect {
  bool is_bool;
  bool value;  // the constant, when is_bool
  int index;   // otherwise the node
  t dthen, delse;
};

t dtrue();
t dfalse();
t ithvar(int i);
t nithvar(int i);
bool is_true(const t& f);
bool is_false(const t& f);
bool is_leq(const t& f, const t& g);
bool is_inter_empty(const t& f, const t& g);
t dnot(const t& f);
t dand(const t& f, const t& g);
t dor(const t& f, const t& g);
t imply(const t& f, const t& g);
t eq(const t& f, const t& g);
t ite(const t& c, const t& f, const t& g);
t compose(int v, const t& g, const t& f);
t vectorsubstitute(const std::vector<std::pair<int, t>>& pairs, const t& f);
t permute(const std::vector<std::pair<int, int>>& pairs, const t& f);
t exist(const t& cube, const t& f);
t forall(const t& cube, const t& f);
t existand(const t& cube, const t& f, const t& g);
t essential(const t& f);
t constrain(const t& f, const t& c);
t restrict(const t& f, const t& c);
t tdrestrict(const t& f, const t& c);
t cube_inter(const t& a, const t& b);
double bddcardinal(int n, const t& f);
std::vector<int> int_of_support(const t& cube);
Literals list_of_monome(const t& cube);
Inspect bddinspect(const t& f);
void iter_cube(const std::function<void(const Cube&)>& fn, const t& f);

void print_bits(const Dd::Sink& fmt, const t& f);
void print(const Dd::Namer& name, const Dd::Sink& fmt, const t& f);
void print_ite(const Dd::Namer& name, const Dd::Sink& fmt, const t& f);
void print_literals(const Dd::Namer& name, const Dd::Sink& fmt, const Literals& literals);

}  // namespace Bdd

namespace Idd {

using t = Dd::vnode;
using Op = std::function<int(int, int)>;
using LeafPrinter = std::function<std::string(int)>;

struct Inspect {
  bool is_leaf;
  int value;  // the leaf, when is_leaf
  int index;  // otherwise the node
  t dthen, delse;
};

t cst(int n);
int dval(const t& f);
Inspect inspect(const t& f);
std::optional<int> is_eval_cst(const t& f, const Bdd::t& care);
std::optional<int> is_ite_cst(const Bdd::t& c, const t& f, const t& g);
t ite(const Bdd::t& c, const t& f, const t& g);
t restrict(const t& f, const Bdd::t& c);
t tdrestrict(const t& f, const Bdd::t& c);
t permute(const std::vector<std::pair<int, int>>& pairs, const t& f);
int nbleaves(const t& f);
std::vector<int> leaves(const t& f);
Bdd::t guard_of_int(const t& f, int n);
std::vector<std::pair<int, Bdd::t>> guards(const t& f);
void iter_cube(const std::function<void(const Bdd::Cube&, int)>& fn, const t& f);
int alloc_commbinop(Op op);
int alloc_binop(Op op);
t apply_commbinop(int k, const t& f, const t& g);
t apply_binop(int k, const t& f, const t& g);

void print_cubes(const Dd::Sink& fmt, const t& f);
void print_minterm(const Dd::Namer& name, const LeafPrinter& leaf, const Dd::Sink& fmt, const t& f);
void print(const Dd::Namer& name, const LeafPrinter& leaf, const Dd::Sink& fmt, const t& f);

// Empties both operator tables (done when the manager is created).
void reset_operators();

}  // namespace Idd

// Text of a plain string inside markup: every '@' and '%' doubled.
std::string dd_escape(const std::string& text);

}  // namespace numeric

#include "numeric/dd/mtbdd.h"
