#include "verifier/bdd_constructor.h"

#include <sys/resource.h>

#include <climits>
#include <cstddef>

#include "eclib/messages.h"
#include "eclib/netctr.h"
#include "eclib/netsemantic.h"
#include "verifier/selvic.h"

namespace {

int min_top(const GBdd& a, const GBdd& b) { return a.top_var() < b.top_var() ? a.top_var() : b.top_var(); }

// The cofactors of f by v: its children when v is its top variable, else f twice.
void split(const GBdd& f, int v, GBdd& then_side, GBdd& else_side) {
  if (f.top_var() == v) {
    then_side = f.then_part();
    else_side = f.else_part();
  } else {
    then_side = f;
    else_side = f;
  }
}

}  // namespace

namespace {

// The stack that the translation may use below the frame it starts from: the
// process limit less a reserve for the BDD operations and the error report.
size_t translation_stack() {
  constexpr size_t kReserve = size_t(1) << 20;
  constexpr size_t kUnlimited = size_t(1) << 30;
  rlimit limit;
  size_t total = 8 * kReserve;
  if (getrlimit(RLIMIT_STACK, &limit) == 0)
    total = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kUnlimited ? kUnlimited : size_t(limit.rlim_cur);
  return total > 2 * kReserve ? total - kReserve : total / 2;
}

}  // namespace

BddConstructor::BddConstructor(NetCtr* builder, NetSemantic* semantic)
    : builder_(builder),
      semantic_(semantic),
      nil_(GBdd::leaf(reinterpret_cast<GBddDatum>(builder->nil_exp()))),
      stack_limit_(static_cast<const char*>(__builtin_frame_address(0)) - translation_stack()) {}

Exp* BddConstructor::rewritten(Exp* e) const { return semantic_ ? semantic_->apply(e) : e; }

GBdd BddConstructor::build(Exp* e) {
  if (e == builder_->true_exp()) return GBdd::bdd_true();
  if (e == builder_->false_exp()) return GBdd::bdd_false();
  if (e == builder_->nil_exp()) return nil_;
  // The stack grows downwards on every platform this runs on.
  if (static_cast<const char*>(__builtin_frame_address(0)) < stack_limit_)
    fatal_error("expression nested too deeply to be translated into bdds");
  GBdd r;
  if (is_argument(e))
    r = argument_bdd(e);
  else if (is_leaf(e))
    r = leaf_bdd(e);
  else
    r = translate(e);
  record(e, r);
  return r;
}

std::vector<GBdd> BddConstructor::operand_bdds(Exp* e) {
  std::vector<GBdd> ops;
  ops.reserve(size_t(e->arity));
  for (int i = 0; i < e->arity; i++) ops.push_back(build(e->arg(i)));
  return ops;
}

GBdd BddConstructor::translate(Exp* e) {
  Exp* T = builder_->true_exp();
  Exp* F = builder_->false_exp();
  switch (e->op) {
    case CONST_n:
    case INPUT_n:
      return leaf_of(rewritten(e));
    case NOT_n:
      return negation(build(e->arg(0)));
    case UMINUS_n:
      return numeric_negation(build(e->arg(0)));
    case AND_n: {
      Exp *a = e->arg(0), *b = e->arg(1);
      if (a == T || b == F) return build(b);
      if (b == T || a == F) return build(a);
      return apply(AND_n, T_AND, a, b);
    }
    case OR_n: {
      Exp *a = e->arg(0), *b = e->arg(1);
      if (a == T || b == F) return build(a);
      if (b == T || a == F) return build(b);
      return apply(OR_n, T_OR, a, b);
    }
    case IMPL_n: {
      Exp *a = e->arg(0), *b = e->arg(1);
      if (a == T || b == T) return build(b);
      if (a == F || b == F) return negation(build(a));
      return apply(IMPL_n, T_IMPL, a, b);
    }
    case EQUAL_n:
      if (e->arg(0) == e->arg(1)) return GBdd::bdd_true();
      return apply(EQUAL_n, T_EQUAL, e->arg(0), e->arg(1));
    case XOR_n:
    case NEQ_n:
      if (e->arg(0) == e->arg(1)) return GBdd::bdd_false();
      return apply(NEQ_n, T_DIFF, e->arg(0), e->arg(1));
    case GTE_n:
    case GT_n:
    case LTE_n:
    case LT_n:
    case DIV_n:
    case MOD_n:
    case MINUS_n:
    case PLUS_n:
    case SLASH_n:
    case TIMES_n:
      return apply(e->op, T_NIL, e->arg(0), e->arg(1));
    case IF_n: {
      if (e->arg(1) == e->arg(2)) return build(e->arg(1));
      GBdd c = build(e->arg(0));
      if (c == GBdd::bdd_true()) return build(e->arg(1));
      if (c == GBdd::bdd_false()) return build(e->arg(2));
      GBdd t = build(e->arg(1));
      GBdd f = build(e->arg(2));
      return ite(c, t, f);
    }
    case TUPLE_n:
      return tuple(operand_bdds(e));
    case NOR_n:
      return nor(operand_bdds(e), 0);
    case DIESE_n:
      return diese(operand_bdds(e), 0);
    case EXACTONE:
      return exactone(operand_bdds(e), 0);
    case CALL_n:
      return call(build(e->arg(0)), e->function_name());
    default:
      internal_error("BddConstructor: unexpected operator %s", op_name(e->op));
  }
}

GBdd BddConstructor::apply(OperatorCode op, Terminal terminal, Exp* a, Exp* b) {
  GBdd fa = build(a);
  GBdd fb = build(b);
  // The operator is set after the operands are built: their own
  // translations use it too.
  op_ = op;
  terminal_ = terminal;
  return apply_rec(fa, fb);
}

GBdd BddConstructor::apply_rec(const GBdd& a, const GBdd& b) {
  GBdd r = terminal(a, b);
  if (r != GBdd::undefined()) return r;
  if (a.is_leaf() && b.is_leaf()) {
    Exp* node = op_ == IMPL_n ? builder_->make_binary(OR_n, builder_->make_not(value(a)), value(b))
                              : builder_->make_binary(op_, value(a), value(b));
    return leaf_of(rewritten(node));
  }
  int v = min_top(a, b);
  GBdd a1, a0, b1, b0;
  split(a, v, a1, a0);
  split(b, v, b1, b0);
  GBdd t = apply_rec(a1, b1);
  GBdd e = apply_rec(a0, b0);
  return GBdd::ite_var(v, t, e);
}

GBdd BddConstructor::terminal(const GBdd& a, const GBdd& b) {
  const GBdd& T = GBdd::bdd_true();
  const GBdd& F = GBdd::bdd_false();
  bool boolean = a.is_boolean() && b.is_boolean();
  switch (terminal_) {
    case T_AND:
      if (boolean) return GBdd::bdd_and(a, b);
      if (a == T || b == F) return b;
      if (b == T || a == F) return a;
      break;
    case T_OR:
      if (boolean) return GBdd::bdd_or(a, b);
      if (a == T || b == F) return a;
      if (b == T || a == F) return b;
      break;
    case T_IMPL:
      if (boolean) return GBdd::impl(a, b);
      if (a == T || b == T) return b;
      if (a == F || b == F) return negation(a);
      break;
    case T_EQUAL:
      if (boolean) return !GBdd::bdd_xor(a, b);
      if (a == nil_ || b == nil_) return nil_;
      if (a == b) return T;
      if (a == T) return b;
      if (b == T) return a;
      if (a == F) return negation(b);
      if (b == F) return negation(a);
      break;
    case T_DIFF:
      if (boolean) return GBdd::bdd_xor(a, b);
      if (a == nil_ || b == nil_) return nil_;
      if (a == b) return F;
      if (a == T) return negation(b);
      if (b == T) return negation(a);
      if (a == F) return b;
      if (b == F) return a;
      break;
    case T_NIL:
      if (a == nil_ || b == nil_) return nil_;
      break;
    case T_NONE:
      break;
  }
  return GBdd();
}

GBdd BddConstructor::negation(const GBdd& f) {
  if (f.is_boolean()) return !f;
  if (f == nil_) return nil_;
  if (f.is_leaf()) return leaf_of(builder_->make_not(value(f)));
  GBdd t = negation(f.then_part());
  GBdd e = negation(f.else_part());
  return GBdd::ite_var(f.top_var(), t, e);
}

GBdd BddConstructor::numeric_negation(const GBdd& f) {
  if (f == nil_) return nil_;
  if (f.is_leaf()) return leaf_of(rewritten(builder_->make_unary(UMINUS_n, value(f))));
  GBdd t = numeric_negation(f.then_part());
  GBdd e = numeric_negation(f.else_part());
  return GBdd::ite_var(f.top_var(), t, e);
}

GBdd BddConstructor::call(const GBdd& f, int function) {
  if (f == nil_) return nil_;
  if (f.is_leaf()) return leaf_of(rewritten(builder_->make_unary_int(CALL_n, value(f), function)));
  GBdd t = call(f.then_part(), function);
  GBdd e = call(f.else_part(), function);
  return GBdd::ite_var(f.top_var(), t, e);
}

GBdd BddConstructor::ite(const GBdd& c, const GBdd& t, const GBdd& e) {
  if (c.is_boolean()) return GBdd::ite(c, t, e);
  if (c == GBdd::bdd_true()) return t;
  if (c == GBdd::bdd_false()) return e;
  if (t == e) return t;
  if (c == nil_) return nil_;
  if (t == GBdd::bdd_true() && e == GBdd::bdd_false()) return c;
  if (t == GBdd::bdd_false() && e == GBdd::bdd_true()) return negation(c);
  if (c.is_leaf() && t.is_leaf() && e.is_leaf()) {
    if (t == nil_ || e == nil_) return nil_;
    return leaf_of(builder_->make_ternary(IF_n, value(c), value(t), value(e)));
  }
  int v = min_top(c, t);
  if (e.top_var() < v) v = e.top_var();
  GBdd c1, c0, t1, t0, e1, e0;
  split(c, v, c1, c0);
  split(t, v, t1, t0);
  split(e, v, e1, e0);
  GBdd hi = ite(c1, t1, e1);
  GBdd lo = ite(c0, t0, e0);
  return GBdd::ite_var(v, hi, lo);
}

GBdd BddConstructor::tuple(const std::vector<GBdd>& members) {
  int v = INT_MAX;
  for (const GBdd& m : members)
    if (m.top_var() < v) v = m.top_var();
  if (v == INT_MAX) {
    std::vector<Exp*> values;
    values.reserve(members.size());
    for (const GBdd& m : members) values.push_back(value(m));
    return leaf_of(builder_->make_nary(TUPLE_n, int(values.size()), values.data()));
  }
  std::vector<GBdd> hi(members.size()), lo(members.size());
  for (size_t i = 0; i < members.size(); i++) split(members[i], v, hi[i], lo[i]);
  GBdd t = tuple(hi);
  GBdd e = tuple(lo);
  return GBdd::ite_var(v, t, e);
}

GBdd BddConstructor::nor(const std::vector<GBdd>& ops, size_t first) {
  if (first + 1 == ops.size()) return negation(ops[first]);
  return ite(ops[first], GBdd::bdd_false(), nor(ops, first + 1));
}

GBdd BddConstructor::diese(const std::vector<GBdd>& ops, size_t first) {
  if (first + 1 == ops.size()) return GBdd::bdd_true();
  return ite(ops[first], nor(ops, first + 1), diese(ops, first + 1));
}

GBdd BddConstructor::exactone(const std::vector<GBdd>& ops, size_t first) {
  if (first + 1 == ops.size()) return ops[first];
  return ite(ops[first], nor(ops, first + 1), exactone(ops, first + 1));
}

// ------------------------------------------------------------ VerifBddCtr

VerifBddCtr::VerifBddCtr(Selvic* owner, NetCtr* builder, NetSemantic* semantic)
    : BddConstructor(builder, semantic),
      owner_(owner),
      int2real_(owner->program()->symbol_table()->lookup("%s", "int2real")) {}

int VerifBddCtr::is_argument(Exp* e) {
  PNetInterface* p = owner_->program();
  if (owner_->building_condition && p->cond_index(e) != 0) {
    owner_->building_condition = false;
    return 0;
  }
  return p->bdd_arg_index(e);
}

int VerifBddCtr::is_leaf(Exp* e) {
  if (e->find_attribute(owner_->memo_key()) != nullptr) return 1;
  if (e->op == LAST_n || e->op == PROJ_n) return 1;
  if (e->op == CALL_n && (int2real_ == 0 || e->function_name() != int2real_)) return 1;
  return 0;
}

GBdd VerifBddCtr::argument_bdd(Exp* e) { return GBdd::ithvar(owner_->get_arg_index(e)); }

GBdd VerifBddCtr::leaf_bdd(Exp* e) {
  if (GBdd* memo = static_cast<GBdd*>(e->find_attribute(owner_->memo_key()))) return *memo;
  return leaf_of(rewritten(e));
}

void VerifBddCtr::record(Exp* e, const GBdd& f) {
  if (is_argument(e)) return;
  e->set_attribute(owner_->memo_key(), &memos_.emplace_back(f));
}
