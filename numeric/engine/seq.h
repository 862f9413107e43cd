#pragma once
// Sequences: the straight-line programs with tests that the engine runs,
// abstractly, along one arc of the automaton of locations. A sequence is a
// list of points (mutable records of two abstract values), actions (one
// assignment, a change of dimension, a time elapse) and tests (a condition
// with a then-branch and an else-branch).
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "numeric/dd/dd.h"
#include "numeric/model/etat.h"
#include "numeric/polyhedra/matrix.h"
#include "numeric/polyhedra/vector.h"

namespace numeric {

namespace fmt {
class Formatter;
}

namespace Seq {

// The values known at one place of a sequence: `def` during the current
// analysis, `acc` accumulated over earlier ones.
struct Point {
  Etat def;
  Etat acc;
};

// The condition of a test: a BDD, or the single decision variable `var`.
struct Condition {
  bool is_var = false;
  int var = 0;
  Bdd::t bdd;
  static Condition cond(const Bdd::t& b) { return {false, 0, b}; }
  static Condition variable(int v) { return {true, v, Bdd::dtrue()}; }
};

// Kinds of assignments: of a state variable, of a buffer, and the copy of a
// buffer into its variable.
inline constexpr int kState = 0, kBuffer = 1, kCopy = 2;

struct Action {
  enum Kind { BAssign, NAssign, Ext, Elapse };
  Kind kind = Ext;
  int index = 0;  // the variable assigned, or the dimensions added (Ext)
  int k = kState;
  Bdd::t bdd;                       // BAssign
  polyhedra::Vector expr;           // NAssign
  polyhedra::Matrix rays, negrays;  // Elapse

  static Action bassign(int i, const Bdd::t& b, int k) { return {BAssign, i, k, b, {}, {}, {}}; }
  static Action nassign(int j, const polyhedra::Vector& e, int k) { return {NAssign, j, k, Bdd::dtrue(), e, {}, {}}; }
  static Action ext(int n) { return {Ext, n, kState, Bdd::dtrue(), {}, {}, {}}; }
  static Action elapse(const polyhedra::Matrix& r, const polyhedra::Matrix& n) {
    return {Elapse, 0, kState, Bdd::dtrue(), {}, r, n};
  }
};

struct Test;

// One item; points and tests are mutable records, actions are shared.
using Item = std::variant<std::shared_ptr<Point>, std::shared_ptr<const Action>, std::shared_ptr<Test>>;
using t = std::vector<Item>;

struct Test {
  std::pair<int, int> measures{0, 0};  // forward, backward
  Condition cond;
  t then_, else_;
};

Item point(const Etat& def, const Etat& acc);
Item action(Action a);
Item test(const Condition& c, t then_, t else_);

inline Point* as_point(const Item& i) {
  auto p = std::get_if<std::shared_ptr<Point>>(&i);
  return p ? p->get() : nullptr;
}
inline const Action* as_action(const Item& i) {
  auto p = std::get_if<std::shared_ptr<const Action>>(&i);
  return p ? p->get() : nullptr;
}
inline Test* as_test(const Item& i) {
  auto p = std::get_if<std::shared_ptr<Test>>(&i);
  return p ? p->get() : nullptr;
}

t copy(const t& s);
void iter_seqs(const std::function<void(const t&)>& f, const t& s);
void iter_tests(const std::function<void(std::pair<int, int>&, const Condition&)>& f, const t& s);
void iter_points(const std::function<void(Point&)>& f, const t& s);
void iter_actions(const std::function<void(const Action&)>& f, const t& s);
// def := acc at every point.
void reset(const t& s);

struct Counts {
  int actions = 0, cond_tests = 0, var_tests = 0, extra_tests = 0;
};
Counts counts(const t& s);

void print_action(fmt::Formatter& f, const Action& a);
void print_cond(fmt::Formatter& f, const Condition& c);
void print_struct(fmt::Formatter& f, const Item& i);
void print(fmt::Formatter& f, const Item& i);
// The counts line beyond "-seq_limit" actions, else the structure form with
// "-seq_struct", else the def form.
void print_seq(fmt::Formatter& f, const t& s);

}  // namespace Seq

}  // namespace numeric
