/*
 * Rewrites the numeric expressions of the network into linear combinations: ICL_n with int32
 * coefficients for integers, RCL_n with Fract coefficients for reals. rewrite sends numeric nodes
 * to numeric(). numeric() folds constants, negation, sums, products by a constant and exact
 * divisions, and expects the operands to be combinations already. Any node it cannot make linear
 * becomes a linear variable registered in the table, namely when a handler returns null or an
 * integer result leaves 32 bits. Comparisons become one combination compared with 0 and are
 * normalised; an overflow there is a user error instead.
 */
#include "verifier/selvic_semantic.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "eclib/error.h"
#include "eclib/messages.h"
#include "intpoly/core.h"

namespace {

// A coefficient or a constant left the 32-bit range.
struct LinearOverflow {};

// Used on every int64 intermediate. For example 2^31 throws, while INT32_MIN still fits.
int32_t fit(int64_t v) {
  if (v < INT32_MIN || v > INT32_MAX) throw LinearOverflow();
  return static_cast<int32_t>(v);
}

// The terms of a combination, gathered before the builder sees them so that
// equal operands are added here, with the overflow check, rather than by the
// builder's wrapping sum.
template <class C>
struct Terms {
  std::vector<Exp*> operands;
  std::vector<C> coefs;
  C constant{};

  // Appends l's terms times factor and adds l's constant times factor to the running constant.
  void add(const Exp* l, C factor = C(1));
};

template <>
void Terms<int32_t>::add(const Exp* l, int32_t factor) {
  // The product is formed in 64 bits before the check. A coefficient of 2^30 times a factor of 4
  // gives 2^32 and throws.
  for (int i = 0; i < l->arity; i++) {
    operands.push_back(l->arg(i));
    coefs.push_back(fit(int64_t(l->int_coefs[i]) * factor));
  }
  constant = fit(int64_t(constant) + int64_t(l->int_const) * factor);
}

template <>
void Terms<Fract>::add(const Exp* l, Fract factor) {
  // The Fract version does no range check of its own.
  for (int i = 0; i < l->arity; i++) {
    operands.push_back(l->arg(i));
    coefs.push_back(l->fract_coefs[i] * factor);
  }
  constant = constant + l->fract_const * factor;
}

// Sorts the terms by creation number and adds the coefficients of equal
// operands (checked for integers).
void merge(Terms<int32_t>& t) {
  // Keeps the sums in 64 bits while grouping. The stable sort on serial makes equal operands
  // adjacent.
  std::vector<std::pair<Exp*, int64_t>> v;
  for (size_t i = 0; i < t.operands.size(); i++) v.emplace_back(t.operands[i], t.coefs[i]);
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first->serial < b.first->serial; });
  t.operands.clear();
  t.coefs.clear();
  // Each run of equal operands collapses into one term. A run that sums to zero is dropped, so 3x
  // plus -3x leaves no x term. The constant is not touched.
  for (size_t i = 0; i < v.size();) {
    int64_t sum = 0;
    size_t j = i;
    for (; j < v.size() && v[j].first == v[i].first; j++) sum += v[j].second;
    if (sum != 0) {
      t.operands.push_back(v[i].first);
      t.coefs.push_back(fit(sum));
    }
    i = j;
  }
}

}  // namespace

// numeric() treats an int2real_ of 0 as the absence of that function.
SelvicSemantic::SelvicSemantic(PNetInterface* program, LinearVariableTable* table, bool record_flag)
    : NetSemantic(program->netctr(), record_flag),
      program_(program),
      table_(table),
      int2real_(program->symbol_table()->lookup("%s", "int2real")) {}

bool SelvicSemantic::is_int_exp(Exp* e) { return program_->type(e) == program_->int_type(); }

bool SelvicSemantic::is_real_exp(Exp* e) { return program_->type(e) == program_->real_type(); }

// Unlike make_rcl, this merges equal operands before building.
Exp* SelvicSemantic::make_icl(int n, Exp** operands, int32_t* coefs, int32_t constant) {
  Terms<int32_t> t;
  t.operands.assign(operands, operands + n);
  t.coefs.assign(coefs, coefs + n);
  merge(t);
  return (*builder)(ICL_n, int(t.operands.size()), t.operands.data(), t.coefs.data(), constant);
}

Exp* SelvicSemantic::make_rcl(int n, Exp** operands, Fract* coefs, Fract constant) {
  return (*builder)(RCL_n, n, operands, coefs, constant);
}

// Only binary comparisons whose two operands are numeric are rewritten; every other node is
// returned unchanged.
Exp* SelvicSemantic::rewrite(Exp* e) {
  if (is_numeric_exp(e)) return numeric(e);
  if (is_comparison_op(e->op) && e->arity == 2 && is_numeric_exp(e->arg(0)) && is_numeric_exp(e->arg(1)))
    return comparison(e);
  return e;
}

// Any LinearOverflow raised inside the switch, and any case that yields null, turns e into a
// linear variable. A call other than int2real and any other operator do the same.
Exp* SelvicSemantic::numeric(Exp* e) {
  Exp* r = nullptr;
  try {
    switch (e->op) {
      case CONST_n:
        r = apply_const(e);
        break;
      case UMINUS_n:
        r = apply_uminus(e->arg(0));
        break;
      case PLUS_n:
        r = apply_plus(e->arg(0), e->arg(1));
        break;
      case MINUS_n:
        r = apply_plus(e->arg(0), apply_uminus(e->arg(1)));
        break;
      case TIMES_n:
        r = apply_times(e->arg(0), e->arg(1));
        break;
      case DIV_n:
        r = apply_div(e->arg(0), e->arg(1));
        break;
      case MOD_n:
        r = apply_mod(e->arg(0), e->arg(1));
        break;
      case SLASH_n:
        r = apply_slash(e->arg(0), e->arg(1));
        break;
      case CALL_n:
        if (int2real_ != 0 && e->extra == int2real_) r = apply_int2real(e->arg(0));
        break;
      default:
        break;
    }
  } catch (const LinearOverflow&) {
    r = nullptr;  // an opaque variable rather than a wrapped coefficient
  }
  return r ? r : linear_variable(e);
}

// Registered once: a node met again (the network is shared) keeps its number.
Exp* SelvicSemantic::linear_variable(Exp* e) {
  // A number of 0 marks an unregistered node. Pushing first and then storing count() numbers the
  // first variable 1.
  if (table_->number(e) == 0) {
    table_->list.push_back(e);
    e->set_attribute(table_->key, intptr_t(table_->count()));
  }
  // The variable stands for itself as the combination 1*e + 0.
  Exp* operand = e;
  if (is_int_exp(e)) {
    int32_t one = 1;
    return (*builder)(ICL_n, 1, &operand, &one, 0);
  }
  Fract one(1);
  return (*builder)(RCL_n, 1, &operand, &one, Fract(0));
}

Exp* SelvicSemantic::apply_const(Exp* e) {
  if (is_int_const(e)) return (*builder)(ICL_n, 0, nullptr, static_cast<int32_t*>(nullptr), int_value(e));
  if (is_real_const(e)) {
    Fract value;
    // The value is taken from the constant's identifier text.
    value = program_->ident_name(e->ident);
    return (*builder)(RCL_n, 0, nullptr, static_cast<Fract*>(nullptr), value);
  }
  return nullptr;  // a declared constant without a known value
}

// The mirror operators are removed by swapping the operands. For example x < 3 becomes 3 > x and
// then 3 - x > 0, so only EQUAL_n, NEQ_n, GTE_n and GT_n reach apply_comparison. An overflow is
// reported as a user error with code 2.
Exp* SelvicSemantic::comparison(Exp* e) {
  OperatorCode op = e->op;
  Exp* a = e->arg(0);
  Exp* b = e->arg(1);
  if (op == LT_n || op == LTE_n) {
    std::swap(a, b);
    op = op == LT_n ? GT_n : GTE_n;
  }
  try {
    return apply_comparison(op, apply_plus(a, apply_uminus(b)));
  } catch (const LinearOverflow&) {
    throw EcError(EcErrorKind::User, intpoly::kOverflowText, 2);
  }
}

// The arity needs no merge, since negating terms creates no duplicate operands. Negating a
// coefficient or constant of INT32_MIN throws LinearOverflow.
Exp* SelvicSemantic::apply_uminus(Exp* a) {
  if (a->op == ICL_n) {
    Terms<int32_t> t;
    t.add(a, -1);
    return (*builder)(ICL_n, a->arity, t.operands.data(), t.coefs.data(), t.constant);
  }
  if (a->op == RCL_n) {
    Terms<Fract> t;
    t.add(a, Fract(-1));
    return (*builder)(RCL_n, a->arity, t.operands.data(), t.coefs.data(), t.constant);
  }
  program_->print_exp(a);
  internal_error("SelvicSemantic::apply_uminus : unexpected case");
}

// Both operands must have the same type; a mixed pair is an internal error. Only the integer sum
// merges equal operands, so a real sum may keep an operand twice.
Exp* SelvicSemantic::apply_plus(Exp* a, Exp* b) {
  if (a->op == ICL_n && b->op == ICL_n) {
    Terms<int32_t> t;
    t.add(a);
    t.add(b);
    merge(t);
    return (*builder)(ICL_n, int(t.operands.size()), t.operands.data(), t.coefs.data(), t.constant);
  }
  if (a->op == RCL_n && b->op == RCL_n) {
    Terms<Fract> t;
    t.add(a);
    t.add(b);
    return (*builder)(RCL_n, int(t.operands.size()), t.operands.data(), t.coefs.data(), t.constant);
  }
  internal_error("SelvicSemantic::apply_plus : unexpected case");
}

// a scaled by the constant of `factor`, a combination without terms.
Exp* SelvicSemantic::scale(Exp* a, Exp* factor) {
  // Only factor's constant is used; the callers pass a factor without terms.
  if (a->op == ICL_n) {
    Terms<int32_t> t;
    t.add(a, factor->int_const);
    merge(t);  // drops the terms of a zero factor
    return (*builder)(ICL_n, int(t.operands.size()), t.operands.data(), t.coefs.data(), t.constant);
  }
  Terms<Fract> t;
  t.add(a, factor->fract_const);
  return (*builder)(RCL_n, int(t.operands.size()), t.operands.data(), t.coefs.data(), t.constant);
}

// A product of two combinations that both have terms is not linear. It returns null, and the node
// becomes a linear variable. 3 * (x + 1), by contrast, becomes 3x + 3.
Exp* SelvicSemantic::apply_times(Exp* a, Exp* b) {
  if (!((a->op == ICL_n && b->op == ICL_n) || (a->op == RCL_n && b->op == RCL_n)))
    internal_error("SelvicSemantic::apply_times : unexpected case");
  if (b->arity == 0) return scale(a, b);
  if (a->arity == 0) return scale(b, a);
  return nullptr;
}

// Folded only where the result is exact: a constant dividend, or a divisor
// that divides every coefficient and the constant. Anything else, such as
// (x + 1) div 2, is not linear.
Exp* SelvicSemantic::apply_div(Exp* a, Exp* b) {
  // For example 4x + 6 div 2 gives 2x + 3, while 4x + 5 div 2 gives null. A division by zero also
  // gives null.
  if (a->op == RCL_n && b->op == RCL_n) internal_error("SelvicSemantic::apply_div : unexpected type combination");
  if (a->op != ICL_n || b->op != ICL_n) internal_error("SelvicSemantic::apply_div : integer operands expected");
  if (b->arity != 0) return nullptr;
  int64_t d = b->int_const;
  if (d == 0) return nullptr;
  // C++ division truncates toward zero, so 7 div -2 gives -3. fit is needed because INT32_MIN / -1
  // is 2^31.
  if (a->arity == 0) return (*builder)(ICL_n, 0, nullptr, static_cast<int32_t*>(nullptr), fit(a->int_const / d));
  if (a->int_const % d != 0) return nullptr;
  for (int c : a->int_coefs)
    if (c % d != 0) return nullptr;
  std::vector<Exp*> operands(a->args.begin(), a->args.end());
  std::vector<int32_t> coefs;
  // Each quotient goes through fit for the same INT32_MIN / -1 case.
  for (int c : a->int_coefs) coefs.push_back(fit(c / d));
  return (*builder)(ICL_n, a->arity, operands.data(), coefs.data(), fit(a->int_const / d));
}

// The remainder (with the sign of the dividend) is known only for a constant
// dividend, or when the divisor divides the whole dividend (it is then 0).
Exp* SelvicSemantic::apply_mod(Exp* a, Exp* b) {
  // For example -7 mod 2 gives -1, and 4x + 6 mod 2 gives 0.
  if (a->op == RCL_n && b->op == RCL_n) internal_error("SelvicSemantic::apply_mod : unexpected type combination");
  if (a->op != ICL_n || b->op != ICL_n) internal_error("SelvicSemantic::apply_mod : integer operands expected");
  if (b->arity != 0) return nullptr;
  int64_t d = b->int_const;
  if (d == 0) return nullptr;
  bool multiple = a->int_const % d == 0;
  for (int c : a->int_coefs) multiple = multiple && c % d == 0;
  if (a->arity != 0 && !multiple) return nullptr;
  return (*builder)(ICL_n, 0, nullptr, static_cast<int32_t*>(nullptr), fit(int64_t(a->int_const) % d));
}

// An integer "/" and a division by zero are not linear over the rationals:
// the quotient becomes a linear variable, as a product of two variables does.
Exp* SelvicSemantic::apply_slash(Exp* a, Exp* b) {
  // A real dividend divided by a non-zero real constant is multiplied by the inverse. For example
  // (2x + 1) / 4 becomes x/2 + 1/4.
  if (a->op == ICL_n && b->op == ICL_n) return nullptr;
  if (a->op == RCL_n && b->op == RCL_n) {
    if (b->arity != 0 || b->fract_const == 0) return nullptr;
    Fract inverse = Fract(1) / b->fract_const;
    Terms<Fract> t;
    t.add(a, inverse);
    return (*builder)(RCL_n, int(t.operands.size()), t.operands.data(), t.coefs.data(), t.constant);
  }
  // Both operands are printed before stopping.
  program_->print_exp(a);
  std::printf("\n/\n");
  program_->print_exp(b);
  std::printf("\n");
  internal_error("SelvicSemantic::apply_slash : unexpected case");
}

Exp* SelvicSemantic::apply_int2real(Exp* a) {
  // The bottom expression passes through unchanged.
  if (a == program_->bottom_exp()) return a;
  if (a->op == RCL_n) internal_error("SelvicSemantic::apply_int2real : integer expression expected\n");
  if (a->op != ICL_n) {
    program_->print_exp(a);
    internal_error("SelvicSemantic::apply_int2real : unexpected case");
  }
  std::vector<Exp*> operands(a->args.begin(), a->args.end());
  std::vector<Fract> coefs(a->int_coefs.begin(), a->int_coefs.end());
  return (*builder)(RCL_n, a->arity, operands.data(), coefs.data(), Fract(a->int_const));
}

// Integer combinations are compared with 0 as they are. Real ones are scaled by a positive factor,
// which keeps op valid. For example x/2 - 1/3 > 0 gives m = 6, then 3x - 2 > 0. As another
// example, 2x/3 + 4/3 gives m = 3, then 2x + 4, and g = 2 leaves x + 2.
Exp* SelvicSemantic::apply_comparison(OperatorCode op, Exp* l) {
  if (l->arity == 0) {
    bool holds = l->op == ICL_n ? compute_int_comp(op, l->int_const) : compute_fract_comp(op, l->fract_const);
    return holds ? program_->true_exp() : program_->false_exp();
  }
  if (l->op == ICL_n) return builder->make_binary(op, l, builder->int_const(0));
  // Integer coefficients of the same signs: times the lcm of the denominators,
  // over the gcd of the results (both positive).
  int n = l->arity;
  int64_t m = 1;
  for (int i = 0; i <= n; i++) {
    const Fract& f = i < n ? l->fract_coefs[i] : l->fract_const;
    m = lcm(int32_t(m), f.den);
  }
  std::vector<int64_t> scaled;
  int64_t g = 0;
  for (int i = 0; i <= n; i++) {
    const Fract& f = i < n ? l->fract_coefs[i] : l->fract_const;
    int64_t v = (m / f.den) * f.num;  // |m / den| < 2^31 and |num| <= 2^31: fits 64 bits
    scaled.push_back(v);
    g = std::gcd(g, v < 0 ? -v : v);
  }
  std::vector<Exp*> operands(l->args.begin(), l->args.end());
  std::vector<Fract> coefs;
  try {
    // Dividing by g makes the coefficients and constant coprime, and each result is checked
    // against 32 bits.
    for (int i = 0; i < n; i++) coefs.emplace_back(fit(scaled[i] / g));
    Fract constant(fit(scaled[n] / g));
    Exp* r = (*builder)(RCL_n, n, operands.data(), coefs.data(), constant);
    return builder->make_binary(op, r, builder->real_const(0));
  } catch (const LinearOverflow&) {
    throw EcError(EcErrorKind::User, intpoly::kOverflowText, 2);
  }
}

// v is the constant of a combination without terms; the result is v op 0.
bool SelvicSemantic::compute_int_comp(OperatorCode op, int64_t v) {
  switch (op) {
    case EQUAL_n:
      return v == 0;
    case NEQ_n:
      return v != 0;
    case GTE_n:
      return v >= 0;
    case GT_n:
      return v > 0;
    case LTE_n:
      return v <= 0;
    case LT_n:
      return v < 0;
    default:
      internal_error("SelvicSemantic::compute_int_comp : bad nature");
  }
}

bool SelvicSemantic::compute_fract_comp(OperatorCode op, const Fract& v) {
  switch (op) {
    case EQUAL_n:
      return v == 0;
    case NEQ_n:
      return v != 0;
    case GTE_n:
      return !(v < 0);
    case GT_n:
      return v > Fract(0);
    case LTE_n:
      return v <= Fract(0);
    case LT_n:
      return v < 0;
    default:
      internal_error("SelvicSemantic::compute_fract_comp : bad nature");
  }
}
