/*
 * Compiles a parsed program into decision diagrams and stores the result in Semantique::cells.
 * Local definitions are compiled first into two lists, Boolean and numeric, that every later
 * expression compiler reads when it meets a local's name. Then each transition becomes an
 * assignment, the optional continuous section becomes matrix diagrams, and the initial condition,
 * assertion and invariant become BDDs. substitution runs these steps in that order after emptying
 * the definition lists. A declaration error in a definition or transition is printed with the
 * variable's name and turned into Stop.
 */
#include "numeric/model/substitution.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "numeric/format/format.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/formule.h"
#include "numeric/model/common.h"
#include "numeric/model/impression.h"
#include "numeric/model/semantique.h"
#include "numeric/model/option.h"
#include "numeric/model/var.h"

namespace numeric::Substitution {

namespace pl = polyhedra;
using ta::BinaryOp;
using ta::ExprPtr;
using ta::Kind;
using ta::UnaryOp;

namespace {

// Definitions compiled so far, each new one inserted in front; traite_definition rejects a second
// definition of a name, so lookup finds at most one entry per name.
std::vector<std::pair<std::string, Bdd::t>> bool_defs;
std::vector<std::pair<std::string, Idd::t>> num_defs;

// Linear scan by name; returns a pointer into the list, or nullptr when the name has no definition
// yet.
template <class T>
const T* lookup(const std::vector<std::pair<std::string, T>>& defs, const std::string& name) {
  for (const auto& [n, d] : defs)
    if (n == name) return &d;
  return nullptr;
}

bool contains(const std::vector<std::string>& names, const std::string& x) {
  return std::find(names.begin(), names.end(), x) != names.end();
}

// Turns the table's NotFound into an empty result, so that a caller can fall back to the
// definitions or report its own error.
std::optional<int> numeric_column(const std::string& x) {
  try {
    return NCorresp::dim_of_name(x);
  } catch (const NotFound&) {
    return std::nullopt;
  }
}

std::optional<int> bool_index(const std::string& x) {
  try {
    return BCorresp::index_of_name(x);
  } catch (const NotFound&) {
    return std::nullopt;
  }
}

// Slot 0 holds the denominator 1 and slot 1 the constant: for 5 the vector is (1, 5, 0, ...).
pl::Vector constant_vector(long n) {
  pl::Vector v = pl::Vector::make(NCorresp::table.dim);
  v.set(0, 1);
  v.set(1, n);
  return v;
}

// Denominator 1 and coefficient 1 in the variable's column, with a zero constant.
pl::Vector unit_vector(int column) {
  pl::Vector v = pl::Vector::make(NCorresp::table.dim);
  v.set(0, 1);
  v.set(column, 1);
  return v;
}

// The inequality w >= 0 (w > 0 when strict) of an expression vector: the
// denominator is positive, so only the numerator matters. Over integers a
// strict inequality is the exact w - 1 >= 0 once the gcd is removed.
pl::Vector inequality_of_expression(const pl::Vector& expression, bool strict) {
  // Slot 0 is overwritten by 1 after normalizing, which drops the positive denominator from the
  // inequality.
  pl::Vector w = expression.copy();
  w.normalize();
  w.set(0, 1);
  if (!strict) return w;
  // Example over integers: 2x - 3 > 0 becomes 2x - 4 >= 0, which the second normalize reduces to x
  // - 2 >= 0.
  if (CCorresp::is_integer_vector(w)) {
    pl::Scratch c;
    mpz_sub_ui(c, w.coeff(1), 1);
    w.set_coeff(1, c);
    // When strictness is tracked in slot 2, it is cleared here because the tightened inequality is
    // no longer strict.
    if (settings.strict) w.set(2, 0);
    w.normalize();
  } else if (settings.strict) {
    w.set(2, -1);
  }
  return w;
}

// An error that reading a product the other way round would not mend (a
// constant beyond the machine's integers, a value that is not an integer): it
// is reported as it is.
class DefiniteError : public ErreurDecl {
 public:
  using ErreurDecl::ErreurDecl;
};

// Any operator other than Plus and Minus is treated as Times. The error is a DefiniteError so that
// the operand-swapping retry of a product rethrows it instead of trying the other order.
long combine_constants(const ta::Expr& e, long a, long b) {
  long r = 0;
  bool overflow = false;
  switch (e.binary_op) {
    case BinaryOp::Plus:
      overflow = __builtin_add_overflow(a, b, &r);
      break;
    case BinaryOp::Minus:
      overflow = __builtin_sub_overflow(a, b, &r);
      break;
    default:
      overflow = __builtin_mul_overflow(a, b, &r);
      break;
  }
  if (overflow) throw DefiniteError("numeric constant expression overflows at line " + std::to_string(e.line));
  return r;
}

const ExprPtr& op(const ExprPtr& e, std::size_t k) { return e->operands[k]; }

// The constant right operand of a division, which must not be 0.
long divisor(const ta::Expr& e) {
  // The divisor goes through constant_of_expr, so a constant product or sum such as 2*3 is
  // accepted; a non-constant divisor raises a plain ErreurDecl.
  const long c = constant_of_expr(e.operands[1]);
  if (c == 0) throw DefiniteError("division by zero at line " + std::to_string(e.line));
  return c;
}

// Reads a left-nested chain of sums and differences in a loop: the right
// operands from the last to the first, then the innermost left operand (the
// order of a recursive reading), then combines them from the innermost out.
template <class Read, class Combine>
auto fold_sums(const ExprPtr& e, Read read, Combine combine) {
  // chain[0] is e and chain.back() the innermost sum. For (a - b) + c, the chain is [(a-b)+c,
  // a-b], rights are read as c then b, r starts at a, and the last loop computes a - b before (a -
  // b) + c.
  std::vector<const ta::Expr*> chain;
  for (const ta::Expr* n = e.get(); ta::is_sum(*n); n = n->operands[0].get()) chain.push_back(n);
  using T = decltype(read(e));
  std::vector<T> rights;
  rights.reserve(chain.size());
  for (const ta::Expr* link : chain) rights.push_back(read(link->operands[1]));
  T r = read(chain.back()->operands[0]);
  // k runs from chain.size() - 1 down to 0, pairing each link with its own right operand.
  for (std::size_t k = chain.size(); k-- > 0;) r = combine(*chain[k], std::move(r), rights[k]);
  return r;
}

// Whether every leaf of `d`, an integer for integer values of the variables,
// stays one once divided by c: every coefficient and the constant are
// multiples of c times the denominator.
bool divides_every_leaf(const Idd::t& d, long c) {
  // Walks the diagram depth first; seen skips shared nodes so each leaf is checked once.
  VddModule& m = Common::vdd_module();
  std::set<Dd::vnode> seen;
  std::vector<Idd::t> pending{d};
  pl::Scratch step;
  while (!pending.empty()) {
    const Idd::t g = pending.back();
    pending.pop_back();
    if (!seen.insert(g).second) continue;
    const VddModule::Inspect x = m.inspect(g);
    if (!x.is_leaf) {
      pending.push_back(x.dthen);
      pending.push_back(x.delse);
      continue;
    }
    const pl::Vector& w = *x.leaf;
    // step is denominator times c. For the leaf (2x + 4)/1 and c = 2, step is 2 and both 2 and 4
    // divide by it; for (x + 1)/1 the check fails at the first coefficient.
    mpz_mul_si(step, w.coeff(0), c);
    for (int j = 1; j < w.length(); ++j)
      if (!mpz_divisible_p(w.coeff(j), step)) return false;
  }
  return true;
}

// Runs `body` for the equation of `x`, reporting its declaration errors on
// standard output; the run then stops normally.
template <class F>
void reported(const std::string& x, F body) {
  // Only ErreurDecl and InvalidArgument are printed and turned into Stop; any other exception
  // passes through unchanged.
  try {
    body();
  } catch (const ErreurDecl& err) {
    fmt::printf("Equation of %s : %s@.", x, err.message());
    throw Stop{};
  } catch (const InvalidArgument& err) {
    fmt::printf("Equation of %s : Invalid_argument %s@.", x, err.text());
    throw Stop{};
  }
}

}  // namespace

// Clears only the definition lists; Semantique::cells is left as it is.
void reset() {
  bool_defs.clear();
  num_defs.clear();
}

// Rebuilds the diagram's shape as a BDD: each leaf becomes the BDD of its inequality from the
// constraint table, and each inner node keeps its Boolean variable and its two branches. The memo
// is keyed by node, so a shared subdiagram is translated once.
Bdd::t constraint_of_vdd(const Idd::t& d, bool strict) {
  VddModule& m = Common::vdd_module();
  std::map<Dd::vnode, Bdd::t> memo;
  auto walk = [&](auto& self, const Idd::t& g) -> Bdd::t {
    if (auto it = memo.find(g); it != memo.end()) return it->second;
    const VddModule::Inspect x = m.inspect(g);
    Bdd::t r;
    if (x.is_leaf) {
      r = CCorresp::bdd_if_ineq(inequality_of_expression(*x.leaf, strict));
    } else {
      const Bdd::t t = self(self, x.dthen);
      const Bdd::t e = self(self, x.delse);
      r = Bdd::ite(Bdd::ithvar(x.index), t, e);
    }
    memo.emplace(g, r);
    return r;
  };
  return walk(walk, d);
}

// A syntactic test: any arithmetic binary operator counts as numeric whatever its operands are,
// and an If is judged only by its then branch. A name is numeric when it has a numeric column or a
// numeric definition.
bool is_numeric_expr(const ExprPtr& e) {
  switch (e->kind) {
    case Kind::IntConst:
      return true;
    case Kind::BoolConst:
      return false;
    case Kind::Var:
      return numeric_column(e->name).has_value() || lookup(num_defs, e->name) != nullptr;
    case Kind::Binary:
      return e->binary_op == BinaryOp::Plus || e->binary_op == BinaryOp::Minus || e->binary_op == BinaryOp::Times ||
             e->binary_op == BinaryOp::Div;
    case Kind::If:
      return is_numeric_expr(op(e, 1));
    case Kind::Unary:
    case Kind::Diese:
      return false;
  }
  return false;
}

// Accepts only integer constants, sums, differences and products, checking each operation for
// overflow. Any other form, a variable or a division included, raises a plain ErreurDecl, which
// the product readers catch to try the other operand order.
long constant_of_expr(const ExprPtr& e) {
  if (e->kind == Kind::IntConst) return e->value;
  if (ta::is_sum(*e)) return fold_sums(e, constant_of_expr, combine_constants);
  if (e->kind == Kind::Binary && e->binary_op == BinaryOp::Times) {
    const long b = constant_of_expr(op(e, 1)), a = constant_of_expr(op(e, 0));
    return combine_constants(*e, a, b);
  }
  throw ErreurDecl("numeric constant expression expected");
}

namespace {

// The value diagram of `e`. Where it is the value of an integer variable
// (`integral`), "/" must divide exactly and only integers may be read, so that
// an integer variable never holds anything but an integer: its comparisons are
// tightened over the integers.
Idd::t vdd(const ExprPtr& e, bool integral) {
  // The error is built lazily so the same message is raised from both integer checks.
  VddModule& m = Common::vdd_module();
  auto not_integer = [&e] { return DefiniteError(e->name + ": real or clock value in an integer expression"); };
  switch (e->kind) {
    case Kind::IntConst:
      return m.cst(constant_vector(e->value));
    case Kind::Var: {
      if (auto j = numeric_column(e->name)) {
        if (integral && !NCorresp::is_int_dim(*j)) throw not_integer();
        return m.cst(unit_vector(*j));
      }
      // A numeric local is replaced by its compiled diagram; under `integral` it must be declared
      // as an integer local.
      if (const Idd::t* d = lookup(num_defs, e->name)) {
        if (integral && !contains(var.int_locals, e->name)) throw not_integer();
        return *d;
      }
      throw ErreurDecl(e->name + ": referenced variable undeclared or not yet defined or of bad type");
    }
    case Kind::Binary:
      switch (e->binary_op) {
        case BinaryOp::Plus:
        case BinaryOp::Minus:
          return fold_sums(
              e, [integral](const ExprPtr& o) { return vdd(o, integral); },
              [](const ta::Expr& link, Idd::t a, const Idd::t& b) {
                return link.binary_op == BinaryOp::Plus ? Common::vdd_add(a, b) : Common::vdd_sub(a, b);
              });
        // First reads constant * expression. If that raises a plain ErreurDecl, it reads
        // expression * constant instead, so 3*x and x*3 give the same diagram. A DefiniteError
        // such as an overflow is rethrown because swapping would not change it. When neither
        // operand is constant, the second attempt's error propagates.
        case BinaryOp::Times: {
          long c = 0;
          Idd::t d;
          try {
            c = constant_of_expr(op(e, 0));
            d = vdd(op(e, 1), integral);
          } catch (const DefiniteError&) {
            throw;
          } catch (const ErreurDecl&) {
            c = constant_of_expr(op(e, 1));
            d = vdd(op(e, 0), integral);
          }
          return Common::vdd_scale(d, c, 1);
        }
        case BinaryOp::Div: {
          const long c = divisor(*e);
          const Idd::t d = vdd(op(e, 0), integral);
          // Exactness is checked only for integer targets: (2x + 4)/2 passes, (x + 1)/2 is
          // rejected, and for a real target both are accepted.
          if (integral && !divides_every_leaf(d, c))
            throw DefiniteError("division by " + std::to_string(c) + " at line " + std::to_string(e->line) +
                                " is not exact on integers");
          return Common::vdd_scale(d, 1, c);
        }
        default:
          break;
      }
      break;
    case Kind::If: {
      // The else branch is read first, then the then branch, then the condition. This fixes the
      // order in which their constraints are met, and the condition's BDD chooses between the two
      // value diagrams.
      const Idd::t b = vdd(op(e, 2), integral);
      const Idd::t a = vdd(op(e, 1), integral);
      return Idd::ite(bdd_of_expr(op(e, 0)), a, b);
    }
    case Kind::BoolConst:
    case Kind::Unary:
    case Kind::Diese:
      break;
  }
  throw ErreurDecl("guarded linear expression expected");
}

}  // namespace

Idd::t vdd_of_expr(const ExprPtr& e) { return vdd(e, false); }

Bdd::t bdd_of_expr(const ExprPtr& e) {
  switch (e->kind) {
    case Kind::BoolConst:
      return e->value ? Bdd::dtrue() : Bdd::dfalse();
    case Kind::IntConst:
      break;
    case Kind::Var: {
      // A Boolean state or input becomes its decision-diagram variable; otherwise a Boolean
      // local's compiled definition is used.
      if (auto i = bool_index(e->name)) return Bdd::ithvar(*i);
      if (const Bdd::t* d = lookup(bool_defs, e->name)) return *d;
      throw ErreurDecl(e->name + ": referenced variable undeclared or not yet defined or used in a bad typed context");
    }
    case Kind::Unary:
      switch (e->unary_op) {
        case UnaryOp::Not:
          return Bdd::dnot(bdd_of_expr(op(e, 0)));
        // e >= 0 and e > 0 go through the value diagram, so a guarded numeric expression yields
        // one inequality per leaf under its guards.
        case UnaryOp::NonNeg:
          return constraint_of_vdd(vdd_of_expr(op(e, 0)), false);
        case UnaryOp::Positive:
          return constraint_of_vdd(vdd_of_expr(op(e, 0)), true);
      }
      break;
    case Kind::Binary:
      switch (e->binary_op) {
        case BinaryOp::Equal: {
          // Only the left operand decides the kind. Numeric equality is rewritten as a - b >= 0
          // and b - a >= 0, each compiled as a non-strict inequality. Otherwise the two sides are
          // compared as BDDs.
          if (is_numeric_expr(op(e, 0))) {
            const ExprPtr& a = op(e, 0);
            const ExprPtr& b = op(e, 1);
            return bdd_of_expr(ta::binary(BinaryOp::And, ta::unary(UnaryOp::NonNeg, ta::binary(BinaryOp::Minus, a, b)),
                                          ta::unary(UnaryOp::NonNeg, ta::binary(BinaryOp::Minus, b, a))));
          }
          const Bdd::t b = bdd_of_expr(op(e, 1));
          return Bdd::eq(bdd_of_expr(op(e, 0)), b);
        }
        case BinaryOp::Or: {
          const Bdd::t b = bdd_of_expr(op(e, 1));
          return Bdd::dor(bdd_of_expr(op(e, 0)), b);
        }
        case BinaryOp::And: {
          const Bdd::t b = bdd_of_expr(op(e, 1));
          return Bdd::dand(bdd_of_expr(op(e, 0)), b);
        }
        case BinaryOp::Implies: {
          const Bdd::t b = bdd_of_expr(op(e, 1));
          return Bdd::imply(bdd_of_expr(op(e, 0)), b);
        }
        default:
          break;
      }
      break;
    case Kind::If: {
      const Bdd::t b = bdd_of_expr(op(e, 2));
      const Bdd::t a = bdd_of_expr(op(e, 1));
      return Bdd::ite(bdd_of_expr(op(e, 0)), a, b);
    }
    // Holds when at most one operand is true; with no operands the result is true.
    case Kind::Diese: {
      std::vector<Bdd::t> operands;
      for (const ExprPtr& o : e->operands) operands.push_back(bdd_of_expr(o));
      Bdd::t at_most_one = Bdd::dtrue(), none = Bdd::dtrue();
      for (const Bdd::t& x : operands) {
        // none means that no operand seen so far is true. For p then q, the first step gives true
        // and none = not p, and the second gives ite(q, not p, true), that is, not (p and q).
        at_most_one = Bdd::ite(x, none, at_most_one);
        none = Bdd::dand(none, Bdd::dnot(x));
      }
      return at_most_one;
    }
  }
  throw ErreurDecl("boolean expression expected");
}

// Reads a linear expression over clocks and constants only, with no guards and no locals. A
// product is read in either operand order, as in vdd; division only scales by 1/c, with no
// exactness check.
pl::Vector vector_of_clock_expr(const ExprPtr& e) {
  switch (e->kind) {
    case Kind::IntConst:
      return constant_vector(e->value);
    case Kind::Var: {
      auto j = numeric_column(e->name);
      if (!j || !NCorresp::is_clock_dim(*j))
        throw ErreurDecl(e->name + ": referenced name is undeclared or is not a clock in clock expression");
      return unit_vector(*j);
    }
    case Kind::Binary:
      switch (e->binary_op) {
        case BinaryOp::Plus:
        case BinaryOp::Minus:
          return fold_sums(e, vector_of_clock_expr, [](const ta::Expr& link, pl::Vector a, const pl::Vector& b) {
            return link.binary_op == BinaryOp::Plus ? pl::Vector::add_expr(a, b) : pl::Vector::sub_expr(a, b);
          });
        case BinaryOp::Times: {
          long c = 0;
          pl::Vector v;
          try {
            c = constant_of_expr(op(e, 0));
            v = vector_of_clock_expr(op(e, 1));
          } catch (const DefiniteError&) {
            throw;
          } catch (const ErreurDecl&) {
            c = constant_of_expr(op(e, 1));
            v = vector_of_clock_expr(op(e, 0));
          }
          return pl::Vector::scale_expr(c, 1, v);
        }
        case BinaryOp::Div: {
          const long c = divisor(*e);
          return pl::Vector::scale_expr(1, c, vector_of_clock_expr(op(e, 0)));
        }
        default:
          break;
      }
      break;
    default:
      break;
  }
  throw ErreurDecl("non guarded linear expression expected");
}

Idd::t mdd_of_constraint(const ExprPtr& e) {
  pl::Vector w;
  if (e->kind == Kind::Unary && (e->unary_op == UnaryOp::NonNeg || e->unary_op == UnaryOp::Positive)) {
    // The inequality gets 1 in slot 0; a strict one gets -1 in slot 2 only when settings.strict is
    // set. Integer tightening is not applied here.
    w = vector_of_clock_expr(op(e, 0)).copy();
    w.normalize();
    w.set(0, 1);
    if (e->unary_op == UnaryOp::Positive && settings.strict) w.set(2, -1);
  } else if (e->kind == Kind::Binary && e->binary_op == BinaryOp::Equal) {
    // Equality a = b is the expression a - b with 0 in slot 0.
    w = vector_of_clock_expr(ta::binary(BinaryOp::Minus, op(e, 0), op(e, 1))).copy();
    w.normalize();
    w.set(0, 0);
  } else {
    throw ErreurDecl("non guarded linear constraint expected");
  }
  // The constraint becomes a one-row matrix leaf of the matrix-diagram module.
  pl::Matrix m = pl::Matrix::make(1, NCorresp::table.dim);
  m.set_row(0, w);
  return Common::mdd_module().cst(m);
}

// Conjunctions are joined with mdd_and and guarded choices select between branches by a BDD; any
// other form must be a single clock constraint. The right or else side is compiled first.
Idd::t mdd_of_continuous(const ExprPtr& e) {
  if (e->kind == Kind::Binary && e->binary_op == BinaryOp::And) {
    const Idd::t b = mdd_of_continuous(op(e, 1));
    return Common::mdd_and(mdd_of_continuous(op(e, 0)), b);
  }
  if (e->kind == Kind::If) {
    const Idd::t b = mdd_of_continuous(op(e, 2));
    const Idd::t a = mdd_of_continuous(op(e, 1));
    return Idd::ite(bdd_of_expr(op(e, 0)), a, b);
  }
  return mdd_of_constraint(e);
}

namespace {

// A definition can use only locals compiled before it in the list, because lookup sees nothing
// else; a later one gives the "not yet defined" error. An integer local is compiled with
// `integral` set, so that it holds only integer values.
void traite_definition(const ta::Program& program) {
  fmt::printf("- Treatement of definition of @[");
  for (const ta::Equation& definition : program.definitions) {
    const std::string& x = definition.name;
    const ExprPtr& e = definition.expr;
    fmt::printf("%s@ ", x);
    reported(x, [&x, &e, &definition] {
      auto once = [&x, &definition](bool defined) {
        if (defined)
          throw ErreurDecl(x + "is already defined ! (second definition at line " + std::to_string(definition.line) +
                           ")");
      };
      if (contains(var.bool_locals, x)) {
        once(lookup(bool_defs, x) != nullptr);
        bool_defs.insert(bool_defs.begin(), {x, Formule::normalise_bdd(bdd_of_expr(e))});
      } else if (contains(var.int_locals, x) || contains(var.real_locals, x)) {
        once(lookup(num_defs, x) != nullptr);
        num_defs.insert(num_defs.begin(), {x, Formule::normalise_vdd(vdd(e, contains(var.int_locals, x)))});
      } else {
        throw ErreurDecl(x + " is not declared as a local variable");
      }
    });
  }
  fmt::printf("@]@ ");
}

// Builds one assignment per transition, in program order, after checking that the name is a state
// variable assigned only once.
std::vector<Assignment> traite_equation(const ta::Program& program) {
  std::vector<Assignment> assigns;
  // A state variable has one next value: a second transition would be a second
  // assignment of it, which the steps would apply one after the other.
  std::set<std::string> assigned;
  fmt::printf("- Treatement of equation of @[");
  for (const ta::Equation& transition : program.transitions) {
    const std::string& x = transition.name;
    const ExprPtr& e = transition.expr;
    fmt::printf("%s@ ", x);
    reported(x, [&x, &e, &transition, &assigns, &assigned] {
      const auto& states = var.bool_states;
      const bool is_state = contains(states, x) || contains(var.int_states, x) || contains(var.real_states, x) ||
                            contains(var.clock_states, x);
      if (is_state && !assigned.insert(x).second)
        throw ErreurDecl(x + " has two transitions (second at line " + std::to_string(transition.line) + ")");
      if (auto it = std::find(states.begin(), states.end(), x); it != states.end()) {
        // The k-th Boolean state takes index seuil + 2k, so the third one is at seuil + 4.
        const int index = seuil + 2 * static_cast<int>(it - states.begin());
        assigns.push_back({{true, index}, {true, Formule::normalise_bdd(bdd_of_expr(e))}});
      } else if (contains(var.int_states, x) || contains(var.real_states, x) || contains(var.clock_states, x)) {
        // Only integer states are compiled with `integral`; real and clock states accept any
        // linear value.
        const int column = NCorresp::dim_of_name(x);
        const bool integral = contains(var.int_states, x);
        assigns.push_back({{false, column}, {false, Formule::normalise_vdd(vdd(e, integral))}});
      } else {
        throw ErreurDecl(x + " is not declared as a state variable");
      }
    });
  }
  fmt::printf("@]@ ");
  return assigns;
}

// Without a continuous section the transition has no continuous part. Otherwise the invariant,
// derivative and urgent condition are compiled in that order.
std::optional<ContinuousPart> traite_continu(const ta::Program& program) {
  if (!program.continuous) return std::nullopt;
  const ta::Continuous& c = *program.continuous;
  fmt::printf("- Treatement of continuous transition: @[");
  fmt::printf("invariant@ ");
  ContinuousPart part;
  part.invariant = mdd_of_continuous(c.invariant);
  fmt::printf("derivative@ ");
  part.derivative = mdd_of_continuous(c.derivative);
  fmt::printf("urgent@]@ ");
  part.urgent = bdd_of_expr(c.urgent);
  return part;
}

// The initial condition is printed before and after normalisation. The program's invariant fills
// `good`; careset, bad and step_assertion are not set here.
void traite_formules(const ta::Program& program) {
  Semantique::Cells& s = Semantique::cells;
  fmt::printf("- Treatement of formula: @[initial@ ");
  const Bdd::t initial = bdd_of_expr(program.initial);
  fmt::printf("@.binitial = %a@.", Impression::print_bdd, initial);
  s.initial = Formule::normalise_bdd(initial);
  fmt::printf("%a@.", Impression::print_bdd, s.initial);
  fmt::printf("assertion@ ");
  s.assertion = Formule::normalise_bdd(bdd_of_expr(program.assertion));
  fmt::printf("good@ ");
  s.good = Formule::normalise_bdd(bdd_of_expr(program.invariant));
  fmt::printf("@]");
}

}  // namespace

// Dynamic reordering, when enabled in settings, is active only while the definitions, transitions
// and formulas are compiled. The transition is stored in the cells before the formulas are
// compiled.
void substitution(const ta::Program& program) {
  reset();
  if (settings.bdd_reorder_subst) {
    fmt::printf("Reordonnancement dynamique");
    Dd::autodyn_enable(settings.bdd_reorder_method);
  }
  traite_definition(program);
  Transition t;
  t.assigns = traite_equation(program);
  t.continuous = traite_continu(program);
  Semantique::cells.transition = std::move(t);
  traite_formules(program);
  if (settings.bdd_reorder_subst) {
    fmt::printf("Fin reordonnancement dynamique@ ");
    Dd::autodyn_disable();
  }
}

}  // namespace numeric::Substitution
