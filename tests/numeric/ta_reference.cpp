// A brute-force reference for tarvo on ta programs over Booleans and integers,
// and a generator of such programs with integer "/".
//
//   ta_reference -gen SEED   writes a random program on standard output
//   ta_reference -gen-real SEED
//                            the same with real variables, real inputs,
//                            clocks and a continuous section, which the
//                            reference does not judge (SKIP)
//   ta_reference FILE.ta     explores the states reachable from the initial
//                            ones with integers in a bounded range, under two
//                            readings of "/": exact rationals and division
//                            truncated toward zero. Prints one line per
//                            reading, "rational FALSE" when a reachable state
//                            and input satisfy the assertion but not the
//                            invariant, "rational NONE" when none was found;
//                            likewise "truncated ...". SKIP for programs with
//                            reals, clocks or a continuous section.
//   ta_reference -initial FILE.ta
//                            "initial FALSE" when an initial state and an
//                            input satisfy the assertion but not the
//                            invariant (exact "/"), "initial NONE" when none
//                            does; SKIP also where tarvo's check of the
//                            initial states may meet rational points (see
//                            `violated`).
//
// Comparisons are exact (">" is strict): over integers this is what tarvo
// reads with or without "-strict". A state variable without a transition keeps
// its value. Initial integer values range over -3..3, integer inputs over
// -2..2; states whose values leave -1000..1000 are not explored further, so
// NONE means no violation within these bounds, and FALSE is always genuine.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/base/failure.h"
#include "numeric/model/lexer.h"
#include "numeric/model/parser.h"
#include "numeric/model/ta.h"
#include "tests/random_pick.h"

namespace {

using numeric::ta::BinaryOp;
using numeric::ta::Expr;
using numeric::ta::ExprPtr;
using numeric::ta::Kind;
using numeric::ta::UnaryOp;

struct Skip {};
struct OutOfRange {};

// An exact rational; num/den in lowest terms, den > 0.
struct Q {
  long long num = 0, den = 1;
  static Q make(long long n, long long d) {
    if (d == 0) throw Skip();
    if (d < 0) n = -n, d = -d;
    const long long g = std::gcd(n < 0 ? -n : n, d);
    Q q{n / (g ? g : 1), d / (g ? g : 1)};
    if (q.num > 1000000 || q.num < -1000000 || q.den > 1000000) throw OutOfRange();
    return q;
  }
  bool operator<(const Q& o) const { return num * o.den < o.num * den; }
  bool operator==(const Q& o) const { return num == o.num && den == o.den; }
};

struct Value {
  bool is_bool = true;
  bool b = false;
  Q q;
  bool operator<(const Value& o) const {
    if (is_bool != o.is_bool) return is_bool < o.is_bool;
    if (is_bool) return b < o.b;
    return q < o.q;
  }
};

// One instant: the values of the state variables and the inputs; the locals
// are computed from them when read.
class Instant {
 public:
  Instant(const std::map<std::string, ExprPtr>& definitions, bool truncate, const std::map<std::string, Value>& values)
      : definitions_(definitions), truncate_(truncate), values_(values) {}

  Value eval(const ExprPtr& e) {
    switch (e->kind) {
      case Kind::BoolConst:
        return boolean(e->value != 0);
      case Kind::IntConst:
        return number(Q::make(e->value, 1));
      case Kind::Var: {
        if (auto it = values_.find(e->name); it != values_.end()) return it->second;
        auto d = definitions_.find(e->name);
        if (d == definitions_.end()) throw Skip();
        const Value v = eval(d->second);
        values_[e->name] = v;
        return v;
      }
      case Kind::Unary: {
        const Value v = eval(e->operands[0]);
        if (e->unary_op == UnaryOp::Not) return boolean(!v.b);
        return boolean(e->unary_op == UnaryOp::NonNeg ? v.q.num >= 0 : v.q.num > 0);
      }
      case Kind::Binary:
        return binary(e);
      case Kind::If:
        return eval(e->operands[0]).b ? eval(e->operands[1]) : eval(e->operands[2]);
      case Kind::Diese: {
        int count = 0;
        for (const ExprPtr& o : e->operands) count += eval(o).b ? 1 : 0;
        return boolean(count <= 1);
      }
    }
    throw Skip();
  }

 private:
  static Value boolean(bool b) {
    Value v;
    v.b = b;
    return v;
  }
  static Value number(Q q) {
    Value v;
    v.is_bool = false;
    v.q = q;
    return v;
  }

  Value binary(const ExprPtr& e) {
    const Value a = eval(e->operands[0]), b = eval(e->operands[1]);
    switch (e->binary_op) {
      case BinaryOp::Or:
        return boolean(a.b || b.b);
      case BinaryOp::And:
        return boolean(a.b && b.b);
      case BinaryOp::Implies:
        return boolean(!a.b || b.b);
      case BinaryOp::Equal:
        return boolean(a.is_bool ? a.b == b.b : a.q == b.q);
      case BinaryOp::Plus:
        return number(Q::make(a.q.num * b.q.den + b.q.num * a.q.den, a.q.den * b.q.den));
      case BinaryOp::Minus:
        return number(Q::make(a.q.num * b.q.den - b.q.num * a.q.den, a.q.den * b.q.den));
      case BinaryOp::Times:
        return number(Q::make(a.q.num * b.q.num, a.q.den * b.q.den));
      case BinaryOp::Div: {
        const Q exact = Q::make(a.q.num * b.q.den, a.q.den * b.q.num);
        return number(truncate_ ? Q::make(exact.num / exact.den, 1) : exact);
      }
    }
    throw Skip();
  }

  const std::map<std::string, ExprPtr>& definitions_;
  bool truncate_;
  std::map<std::string, Value> values_;
};

bool constant(const ExprPtr& e) {
  if (e->kind == Kind::IntConst) return true;
  if (e->kind != Kind::Binary) return false;
  const BinaryOp o = e->binary_op;
  return (o == BinaryOp::Plus || o == BinaryOp::Minus || o == BinaryOp::Times) && constant(e->operands[0]) &&
         constant(e->operands[1]);
}

struct Bounds {
  std::map<std::string, long long> low, high;
  std::set<std::string> fixed;
};

// The bounds that the conjuncts "x = c", "x >= c" and "x <= c" (c constant)
// of a condition put on names.
void bounds_of(const ExprPtr& e, Bounds& out) {
  const std::map<std::string, ExprPtr> none;
  auto value = [&](const ExprPtr& c) { return Instant(none, false, {}).eval(c).q.num; };
  auto low = [&](const std::string& x, long long v) {
    auto [it, fresh] = out.low.emplace(x, v);
    if (!fresh && v > it->second) it->second = v;
  };
  auto high = [&](const std::string& x, long long v) {
    auto [it, fresh] = out.high.emplace(x, v);
    if (!fresh && v < it->second) it->second = v;
  };
  if (e->kind == Kind::Binary && e->binary_op == BinaryOp::And) {
    bounds_of(e->operands[0], out);
    bounds_of(e->operands[1], out);
  } else if (e->kind == Kind::Binary && e->binary_op == BinaryOp::Equal) {
    for (std::size_t k : {0, 1}) {
      const ExprPtr &x = e->operands[k], &c = e->operands[1 - k];
      if (x->kind != Kind::Var || !constant(c)) continue;
      out.fixed.insert(x->name);
      low(x->name, value(c));
      high(x->name, value(c));
    }
  } else if (e->kind == Kind::Unary && e->unary_op == UnaryOp::NonNeg) {
    // a - b >= 0
    const ExprPtr& d = e->operands[0];
    if (d->kind != Kind::Binary || d->binary_op != BinaryOp::Minus) return;
    const ExprPtr &a = d->operands[0], &b = d->operands[1];
    if (a->kind == Kind::Var && constant(b)) low(a->name, value(b));
    if (b->kind == Kind::Var && constant(a)) high(b->name, value(a));
  }
}

// Whether the program has a reachable violation within the bounds; with
// `initial_only`, whether an initial state violates the invariant under an
// input that satisfies the assertion. The latter is answered only where
// tarvo's check of the initial states is exact over the integers and the
// initial states lie within the bounds: no integer input, and each integer
// state variable fixed to one value, or a single integer state variable
// bounded on both sides (every comparison then reads that variable alone,
// and its integer form leaves no rational point between integers).
bool violated(const numeric::ta::Program& p, bool truncate, bool initial_only = false) {
  std::map<std::string, ExprPtr> definitions;
  for (const auto& d : p.definitions) definitions.emplace(d.name, d.expr);
  std::vector<std::string> bools, ints, bool_inputs, int_inputs;
  auto sort = [](const std::vector<numeric::ta::Declaration>& ds, std::vector<std::string>& b,
                 std::vector<std::string>& i) {
    for (const auto& d : ds)
      for (const auto& n : d.names) {
        if (d.type == "bool")
          b.push_back(n);
        else if (d.type == "int")
          i.push_back(n);
        else
          throw Skip();
      }
  };
  sort(p.declarations.states, bools, ints);
  sort(p.declarations.inputs, bool_inputs, int_inputs);
  for (const auto& d : p.declarations.locals)
    if (d.type != "bool" && d.type != "int") throw Skip();
  if (p.continuous) throw Skip();
  if (initial_only) {
    Bounds b;
    bounds_of(p.initial, b);
    if (!int_inputs.empty()) throw Skip();
    for (const std::string& x : ints) {
      if (!b.low.count(x) || !b.high.count(x) || b.low[x] < -3 || b.high[x] > 3) throw Skip();
      if (!b.fixed.count(x) && ints.size() > 1) throw Skip();
    }
  }

  using State = std::vector<Value>;  // bools, then ints
  // Every valuation of the Boolean names and of the integer names over lo..hi;
  // a program with more than 200,000 of them is not judged (a register of 30
  // Booleans would take tens of gigabytes).
  auto valuations = [](std::size_t nb, std::size_t ni, long long lo, long long hi) {
    double count = 1;
    for (std::size_t k = 0; k < nb + ni; ++k) count *= k < nb ? 2 : double(hi - lo + 1);
    if (count > 200000) throw Skip();
    std::vector<State> out{State{}};
    for (std::size_t k = 0; k < nb + ni; ++k) {
      std::vector<State> next;
      for (const State& s : out) {
        if (k < nb) {
          for (bool b : {false, true}) {
            State t = s;
            Value v;
            v.b = b;
            t.push_back(v);
            next.push_back(t);
          }
        } else {
          for (long long n = lo; n <= hi; ++n) {
            State t = s;
            Value v;
            v.is_bool = false;
            v.q = Q::make(n, 1);
            t.push_back(v);
            next.push_back(t);
          }
        }
      }
      out = std::move(next);
    }
    return out;
  };
  auto bind = [&](const State& s, const State& in) {
    std::map<std::string, Value> m;
    for (std::size_t k = 0; k < bools.size(); ++k) m[bools[k]] = s[k];
    for (std::size_t k = 0; k < ints.size(); ++k) m[ints[k]] = s[bools.size() + k];
    for (std::size_t k = 0; k < bool_inputs.size(); ++k) m[bool_inputs[k]] = in[k];
    for (std::size_t k = 0; k < int_inputs.size(); ++k) m[int_inputs[k]] = in[bool_inputs.size() + k];
    return m;
  };
  const std::vector<State> inputs = valuations(bool_inputs.size(), int_inputs.size(), -2, 2);
  std::set<State> seen;
  std::vector<State> pending;
  for (const State& s : valuations(bools.size(), ints.size(), -3, 3)) {
    try {
      Instant at(definitions, truncate, bind(s, inputs[0]));
      if (at.eval(p.initial).b && seen.insert(s).second) pending.push_back(s);
    } catch (const OutOfRange&) {
    }
  }
  std::vector<std::string> names = bools;
  names.insert(names.end(), ints.begin(), ints.end());
  while (!pending.empty() && seen.size() < 20000) {
    const State s = pending.back();
    pending.pop_back();
    for (const State& in : inputs) {
      try {
        Instant at(definitions, truncate, bind(s, in));
        if (!at.eval(p.assertion).b) continue;
        if (!at.eval(p.invariant).b) return true;
        if (initial_only) continue;
        State next = s;
        for (const auto& t : p.transitions) {
          std::size_t k = 0;
          while (k < names.size() && names[k] != t.name) ++k;
          if (k == names.size()) throw Skip();
          next[k] = at.eval(t.expr);
        }
        for (std::size_t k = bools.size(); k < next.size(); ++k)
          if (next[k].q.num > 1000 || next[k].q.num < -1000) throw OutOfRange();
        if (seen.insert(next).second) pending.push_back(next);
      } catch (const OutOfRange&) {
      }
    }
  }
  return false;
}

// -------------------------------------------------------------- generator

class Generator {
 public:
  // With reals, the program also has real state variables (r), clocks (t), a
  // real input (u) and local (g), and a continuous section when it has clocks.
  // They are shallower, as the polyhedra make each one slower to analyse.
  Generator(unsigned long seed, bool reals) : pick(seed, 1), reals_(reals), depth_(reals ? 2 : 3) {}

  std::string program() {
    const int nb = pick(3), ni = 1 + pick(3), nbi = 1 + pick(2), nii = pick(2), nl = pick(3);
    const int nr = reals_ ? pick(3) : 0, nt = reals_ ? (nr ? pick(3) : 1 + pick(2)) : 0;
    const int nri = reals_ ? pick(2) : 0, nrl = reals_ ? pick(2) : 0;
    for (int k = 0; k < nb; ++k) bools_.push_back("b" + std::to_string(k));
    for (int k = 0; k < ni; ++k) ints_.push_back("x" + std::to_string(k));
    for (int k = 0; k < nbi; ++k) bools_.push_back("c" + std::to_string(k));
    for (int k = 0; k < nii; ++k) ints_.push_back("i" + std::to_string(k));
    for (int k = 0; k < nr; ++k) reals_pool_.push_back("r" + std::to_string(k));
    for (int k = 0; k < nt; ++k) reals_pool_.push_back("t" + std::to_string(k));
    for (int k = 0; k < nri; ++k) reals_pool_.push_back("u" + std::to_string(k));
    std::string s = "state\n";
    s += "   " + list("x", ni) + " : int;\n";
    if (nb) s += "   " + list("b", nb) + " : bool;\n";
    if (nr) s += "   " + list("r", nr) + " : real;\n";
    if (nt) s += "   " + list("t", nt) + " : clock;\n";
    s += "input\n   " + list("c", nbi) + " : bool;\n";
    if (nii) s += "   " + list("i", nii) + " : int;\n";
    if (nri) s += "   " + list("u", nri) + " : real;\n";
    std::string defs;
    if (nl || nrl) {
      s += "local\n";
      if (nl) s += "   " + list("h", nl) + " : int;\n";
      if (nrl) s += "   " + list("g", nrl) + " : real;\n";
      for (int k = 0; k < nl; ++k) {
        defs += "   h" + std::to_string(k) + " = " + integer(depth_) + ";\n";
        ints_.push_back("h" + std::to_string(k));
      }
      for (int k = 0; k < nrl; ++k) {
        defs += "   g" + std::to_string(k) + " = " + real(depth_) + ";\n";
        reals_pool_.push_back("g" + std::to_string(k));
      }
      s += "definition\n" + defs;
    }
    s += "transition\n";
    for (int k = 0; k < ni; ++k) s += "   x" + std::to_string(k) + "' = " + integer(depth_) + ";\n";
    for (int k = 0; k < nb; ++k) s += "   b" + std::to_string(k) + "' = " + boolean(depth_ - 1) + ";\n";
    for (int k = 0; k < nr; ++k) s += "   r" + std::to_string(k) + "' = " + real(depth_) + ";\n";
    for (int k = 0; k < nt; ++k) {
      const std::string t = "t" + std::to_string(k);
      s += "   " + t + "' = " + (pick(4) ? "if " + boolean(1) + " then 0 else " + t : t) + ";\n";
    }
    if (nt) s += continuous(nt);
    s += "initial ";
    for (int k = 0; k < ni; ++k) {
      // A single integer variable starting at an odd value starts in a range
      // of two instead, where rational points between its integers could make
      // the check of the initial states fail.
      const int c = pick(5) - 2;
      const std::string x = "x" + std::to_string(k);
      s += (k ? " and " : "") + (ni == 1 && c % 2
                                     ? x + " >= " + std::to_string(c) + " and " + x + " <= " + std::to_string(c + 1)
                                     : x + " = " + std::to_string(c));
    }
    for (int k = 0; k < nb; ++k) s += std::string(pick(2) ? " and b" : " and not b") + std::to_string(k);
    for (int k = 0; k < nr; ++k) {
      const std::string r = "r" + std::to_string(k);
      s += pick(2) ? " and " + r + " = " + small() : " and " + r + " >= 0 and " + r + " <= " + small();
    }
    for (int k = 0; k < nt; ++k) s += " and t" + std::to_string(k) + " = 0";
    s += ";\n";
    std::string assertion;
    if (nii) assertion = "i0 >= 0 - 2 and i0 <= 2";
    if (nri && pick(2)) assertion += (assertion.empty() ? "" : " and ") + std::string("u0 >= 0 and u0 <= ") + small();
    if (!assertion.empty()) s += "assertion " + assertion + ";\n";
    s += "invariant " + boolean(depth_ - 1) + ";\n";
    return s;
  }

 private:
  static std::string list(const std::string& prefix, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += (k ? ", " : "") + prefix + std::to_string(k);
    return s;
  }

  std::string small() { return std::to_string(1 + pick(3)); }

  std::string integer(int depth) { return linear(depth, false); }

  // Linear over the reals, clocks and integers.
  std::string real(int depth) { return linear(depth, true); }

  // Locals are read only once defined: h_k only from the definitions after it.
  std::string linear(int depth, bool real) {
    if (depth == 0 || pick(4) == 0) {
      if (pick(3) == 0) return small();
      return real ? numeric_name() : ints_[pick(int(ints_.size()))];
    }
    const int choice = pick(real ? 8 : 14);
    switch (real && choice > 3 ? 7 : choice) {
      case 0:
        return "(" + linear(depth - 1, real) + " + " + linear(depth - 1, real) + ")";
      case 1:
        return "(" + linear(depth - 1, real) + " - " + linear(depth - 1, real) + ")";
      case 2:
        return small() + " * " + linear(depth - 1, real);
      case 5:
      case 6:
        if (!reals_) return inexact(choice == 5, depth);
        [[fallthrough]];
      case 3:
      case 4: {
        if (real) return "(" + linear(depth - 1, real) + ") / " + std::to_string(2 + pick(2));
        // Exact: every term of the dividend is a multiple of the divisor.
        const std::string d = std::to_string(2 + pick(2));
        return "(" + d + " * " + integer(depth - 1) + " + " + d + " * " + small() + ") / " + d;
      }
      default:
        return "(if " + boolean(depth - 1) + " then " + linear(depth - 1, real) + " else " + linear(depth - 1, real) +
               ")";
    }
  }

  // Programs with reals leave these out: tarvo refuses most of them before
  // it computes with a polyhedron.
  std::string inexact(bool halve, int depth) {
    if (halve) return pick(2) ? "(" + integer(depth - 1) + ") / 2" : "(" + integer(depth - 1) + ") / - 2";
    // Exact as a whole, not in its division.
    return "(" + integer(depth - 1) + ") / 2 * 2";
  }

  std::string numeric_name() {
    const int n = int(reals_pool_.size()), m = int(ints_.size());
    const int k = pick(n + m);
    return k < n ? reals_pool_[k] : ints_[k - n];
  }

  // Bounds on the clocks, their rates (possibly chosen by a condition), and
  // when time may not elapse.
  std::string continuous(int nt) {
    std::string invariant, derivative;
    for (int k = 0; k < nt; ++k) {
      const std::string t = "t" + std::to_string(k), bound = std::to_string(2 + pick(6));
      std::string i = pick(3)
                          ? t + " <= " + bound
                          : "(if " + boolean(1) + " then " + t + " <= " + bound + " else " + t + " <= " + small() + ")";
      if (k && pick(3) == 0) i += " and t" + std::to_string(k - 1) + " - " + t + " <= " + small();
      invariant += (k ? " and " : "") + i;
      static const char* const low[] = {"1", "1", "2", "1", "0"};
      static const char* const high[] = {"1", "1", "2", "2", "1"};
      const int r = pick(5);
      std::string rate =
          std::string(low[r]) == high[r] ? t + " = " + low[r] : t + " >= " + low[r] + " and " + t + " <= " + high[r];
      if (pick(4) == 0) rate = "(if " + boolean(1) + " then " + rate + " else " + t + " = 0)";
      derivative += (k ? " and " : "") + rate;
    }
    std::string urgent;
    switch (pick(3)) {
      case 0:
        urgent = "false";
        break;
      case 1:
        urgent = "t0 >= " + std::to_string(1 + pick(5));
        break;
      default:
        urgent = boolean(1);
    }
    return "continuous\n   invariant " + invariant + ";\n   derivative " + derivative + ";\n   urgent " + urgent +
           ";\n";
  }

  std::string comparison() {
    static const char* const ops[] = {" >= ", " <= ", " > ", " < ", " = ", " <> "};
    return "(" + term() + ops[pick(6)] + term() + ")";
  }

  // Operands of comparisons: "/" only through a local, or with reals also
  // directly on any numeric name.
  std::string term() {
    if (pick(3) == 0) return std::to_string(pick(4));
    if (reals_ && pick(2)) {
      const std::string a = numeric_name();
      switch (pick(3)) {
        case 0:
          return a;
        case 1:
          return a + " - " + numeric_name();
        default:
          return "(" + a + ") / 2";
      }
    }
    const std::string a = ints_[pick(int(ints_.size()))];
    return pick(2) ? a : a + " + " + ints_[pick(int(ints_.size()))];
  }

  std::string boolean(int depth) {
    if (depth == 0 || pick(3) == 0) {
      if (pick(3) == 0) return bools_[pick(int(bools_.size()))];
      return comparison();
    }
    switch (pick(5)) {
      case 0:
        return "not " + boolean(depth - 1);
      case 1:
        return "(" + boolean(depth - 1) + " and " + boolean(depth - 1) + ")";
      case 2:
        return "(" + boolean(depth - 1) + " or " + boolean(depth - 1) + ")";
      case 3:
        return "(" + boolean(depth - 1) + " => " + boolean(depth - 1) + ")";
      default:
        return "(if " + boolean(depth - 1) + " then " + boolean(depth - 1) + " else " + boolean(depth - 1) + ")";
    }
  }

  RandomPick pick;
  bool reals_;
  int depth_;
  std::vector<std::string> bools_, ints_, reals_pool_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && (std::string(argv[1]) == "-gen" || std::string(argv[1]) == "-gen-real")) {
    const bool reals = std::string(argv[1]) == "-gen-real";
    std::fputs(Generator(std::strtoul(argv[2], nullptr, 10), reals).program().c_str(), stdout);
    return 0;
  }
  const bool initial_only = argc == 3 && std::string(argv[1]) == "-initial";
  if (argc != 2 && !initial_only) {
    std::fprintf(stderr, "usage: ta_reference [-initial] FILE.ta | -gen SEED | -gen-real SEED\n");
    return 2;
  }
  std::ifstream in(argv[argc - 1]);
  std::stringstream text;
  text << in.rdbuf();
  try {
    numeric::ta::Lexer lexer(text.str());
    const numeric::ta::Program program = numeric::ta::parse_program(lexer);
    if (initial_only) {
      std::printf("initial %s\n", violated(program, false, true) ? "FALSE" : "NONE");
      return 0;
    }
    const bool rational = violated(program, false), truncated = violated(program, true);
    std::printf("rational %s\ntruncated %s\n", rational ? "FALSE" : "NONE", truncated ? "FALSE" : "NONE");
  } catch (const Skip&) {
    std::printf("SKIP\n");
  } catch (const numeric::Exception&) {
    std::printf("SKIP\n");
  }
  return 0;
}
