#include "verifier/bdd_constructor.h"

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

BddConstructor::BddConstructor(NetCtr* builder, NetSemantic* semantic)
    : builder_(builder), semantic_(semantic), nil_(GBdd::leaf(reinterpret_cast<GBddDatum>(builder->nil_exp()))) {}

Exp* BddConstructor::rewritten(Exp* e) const { return semantic_ ? semantic_->apply(e) : e; }

// The BDD of e when no operand needs translating: the constants, the BDD
// variables and the nodes translated as a whole.
bool BddConstructor::immediate(Exp* e, GBdd& r) {
  if (e == builder_->true_exp()) {
    r = GBdd::bdd_true();
    return true;
  }
  if (e == builder_->false_exp()) {
    r = GBdd::bdd_false();
    return true;
  }
  if (e == builder_->nil_exp()) {
    r = nil_;
    return true;
  }
  if (is_argument(e))
    r = argument_bdd(e);
  else if (is_leaf(e))
    r = leaf_bdd(e);
  else
    return false;
  record(e, r);
  return true;
}

// Expressions nest as deep as the program is long (a chain of locals), so the
// translation keeps its own stack of frames. A frame asks for one operand at
// a time, in the order a recursive translation would, and receives its BDD at
// the next step.
GBdd BddConstructor::build(Exp* root) {
  GBdd r;
  if (immediate(root, r)) return r;
  std::vector<Frame> stack;
  stack.emplace_back(root);
  GBdd received;
  for (;;) {
    Exp* operand = nullptr;
    if (step(stack.back(), received, operand, r)) {
      record(stack.back().e, r);
      stack.pop_back();
      if (stack.empty()) return r;
      received = r;
      continue;
    }
    if (immediate(operand, received)) continue;
    stack.emplace_back(operand);
  }
}

// One step of the translation of f.e: true with the result in r, or false
// with the operand whose BDD the next step receives in got.
//
// The step is the body of a recursive translation cut at each recursive call:
// f.stage says where the body resumes, and the operands already translated
// wait in the frame (first, second, operands). Why not recursion itself: a
// chain of 100,000 locals nests that deep, far beyond what the machine stack
// holds, while the frames grow on the heap. Operands are asked for in the
// order the recursion would visit them, so that nodes are recorded, and BDD
// nodes made, in the order a recursive translation gives.
bool BddConstructor::step(Frame& f, const GBdd& got, Exp*& operand, GBdd& r) {
  Exp* e = f.e;
  Exp* T = builder_->true_exp();
  Exp* F = builder_->false_exp();
  enum { START = 0, PASS = 100, NEGATE = 101 };
  auto ask = [&](Exp* x, int next) {
    operand = x;
    f.stage = next;
    return false;
  };
  if (f.stage == PASS) {
    r = got;
    return true;
  }
  if (f.stage == NEGATE) {
    r = negation(got);
    return true;
  }
  // Binary operators translated by apply: operand 0, then 1, then the apply.
  auto binary = [&](OperatorCode op, Terminal terminal) {
    if (f.stage == START) return ask(e->arg(0), 1);
    if (f.stage == 1) {
      f.first = got;
      return ask(e->arg(1), 2);
    }
    // The operator is set once the operands are built: their own
    // translations use it too.
    op_ = op;
    terminal_ = terminal;
    r = apply_rec(f.first, got);
    return true;
  };
  switch (e->op) {
    case CONST_n:
    case INPUT_n:
      r = leaf_of(rewritten(e));
      return true;
    case NOT_n:
      if (f.stage == START) return ask(e->arg(0), NEGATE);
      break;
    case UMINUS_n:
      if (f.stage == START) return ask(e->arg(0), 1);
      r = numeric_negation(got);
      return true;
    case AND_n: {
      Exp *a = e->arg(0), *b = e->arg(1);
      if (f.stage == START) {
        if (a == T || b == F) return ask(b, PASS);
        if (b == T || a == F) return ask(a, PASS);
      }
      return binary(AND_n, T_AND);
    }
    case OR_n: {
      Exp *a = e->arg(0), *b = e->arg(1);
      if (f.stage == START) {
        if (a == T || b == F) return ask(a, PASS);
        if (b == T || a == F) return ask(b, PASS);
      }
      return binary(OR_n, T_OR);
    }
    case IMPL_n: {
      Exp *a = e->arg(0), *b = e->arg(1);
      if (f.stage == START) {
        if (a == T || b == T) return ask(b, PASS);
        if (a == F || b == F) return ask(a, NEGATE);
      }
      return binary(IMPL_n, T_IMPL);
    }
    case EQUAL_n:
      if (e->arg(0) == e->arg(1)) {
        r = GBdd::bdd_true();
        return true;
      }
      return binary(EQUAL_n, T_EQUAL);
    case XOR_n:
    case NEQ_n:
      if (e->arg(0) == e->arg(1)) {
        r = GBdd::bdd_false();
        return true;
      }
      return binary(NEQ_n, T_DIFF);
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
    case POWER_n:
      return binary(e->op, T_NIL);
    case IF_n:
      switch (f.stage) {
        case START:
          if (e->arg(1) == e->arg(2)) return ask(e->arg(1), PASS);
          return ask(e->arg(0), 1);
        case 1:
          if (got == GBdd::bdd_true()) return ask(e->arg(1), PASS);
          if (got == GBdd::bdd_false()) return ask(e->arg(2), PASS);
          f.first = got;
          return ask(e->arg(1), 2);
        case 2:
          f.second = got;
          return ask(e->arg(2), 3);
        default:
          r = ite(f.first, f.second, got);
          return true;
      }
    case TUPLE_n:
    case NOR_n:
    case DIESE_n:
    case EXACTONE:
      if (f.stage > START) f.operands.push_back(got);
      if (int(f.operands.size()) < e->arity) return ask(e->arg(int(f.operands.size())), 1);
      r = e->op == TUPLE_n   ? tuple(f.operands)
          : e->op == NOR_n   ? nor(f.operands)
          : e->op == DIESE_n ? diese(f.operands)
                             : exactone(f.operands);
      return true;
    case CALL_n:
      if (f.stage == START) return ask(e->arg(0), 1);
      r = call(got, e->function_name());
      return true;
    default:
      break;
  }
  internal_error("BddConstructor: unexpected operator %s", op_name(e->op));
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

// None of the operands holds: ite(first, false, nor of the rest), built from
// the last operand on.
GBdd BddConstructor::nor(const std::vector<GBdd>& ops) {
  GBdd r = negation(ops.back());
  for (size_t i = ops.size() - 1; i-- > 0;) r = ite(ops[i], GBdd::bdd_false(), r);
  return r;
}

// At most one holds: ite(first, nor of the rest, diese of the rest).
GBdd BddConstructor::diese(const std::vector<GBdd>& ops) {
  GBdd r = GBdd::bdd_true();
  GBdd none = negation(ops.back());  // nor of the operands after i
  for (size_t i = ops.size() - 1; i-- > 0;) {
    r = ite(ops[i], none, r);
    none = ite(ops[i], GBdd::bdd_false(), none);
  }
  return r;
}

// Exactly one holds: ite(first, nor of the rest, exactone of the rest).
GBdd BddConstructor::exactone(const std::vector<GBdd>& ops) {
  GBdd r = ops.back();
  GBdd none = negation(ops.back());
  for (size_t i = ops.size() - 1; i-- > 0;) {
    r = ite(ops[i], none, r);
    none = ite(ops[i], GBdd::bdd_false(), none);
  }
  return r;
}

// ------------------------------------------------------------ VerifBddCtr

VerifBddCtr::VerifBddCtr(Selvic* owner, NetCtr* builder, NetSemantic* semantic)
    : BddConstructor(builder, semantic),
      owner_(owner),
      int2real_(owner->program()->symbol_table()->lookup("%s", "int2real")) {}

bool VerifBddCtr::is_argument(Exp* e) {
  PNetInterface* p = owner_->program();
  if (owner_->building_condition && p->cond_index(e) != 0) {
    owner_->building_condition = false;
    return false;
  }
  return p->bdd_arg_index(e) != 0;
}

bool VerifBddCtr::is_leaf(Exp* e) {
  if (e->find_attribute(owner_->memo_key()) != nullptr) return true;
  if (e->op == LAST_n || e->op == PROJ_n) return true;
  if (e->op == CALL_n && (int2real_ == 0 || e->function_name() != int2real_)) return true;
  return false;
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
