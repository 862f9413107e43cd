/*
 * Holds the default node rewriter. apply calls the virtual rewrite and, when recording is on and
 * the result is a different node, hash-conses EQUAL_n(result, original) through the builder and
 * pushes it on the equalities list. rewrite looks only at binary nodes: it folds comparisons of
 * two integer literals to the builder's true or false node. It folds sums and differences of two
 * literals of the same kind, and drops a zero operand.
 */
#include "eclib/netsemantic.h"

NetSemantic::NetSemantic(NetCtr* b, bool record_) : builder(b), net(b->owner), record(record_) {}

Exp* NetSemantic::apply(Exp* e) {
  Exp* r = rewrite(e);
  if (record && r != e)
    equalities = builder->owner->list_cells().counted(list_word(builder->make_binary(EQUAL_n, r, e)), equalities);
  return r;
}

static IdentInfo* const_info(Net* net, const Exp* e) {
  // Only a CONST_n leaf with a nonzero identifier has an entry to look up; any other node is not a
  // constant.
  if (e->op != CONST_n || e->ident == 0) return nullptr;
  return net->ident_info(e->ident);
}

bool NetSemantic::is_int_const(const Exp* e) const {
  IdentInfo* i = const_info(net, e);
  return i && i->kind == IdentInfo::INT_LITERAL;
}

bool NetSemantic::is_real_const(const Exp* e) const {
  IdentInfo* i = const_info(net, e);
  return i && i->kind == IdentInfo::REAL_LITERAL;
}

// These two require the matching is_*_const test first: for a non-constant node, const_info gives
// null.
int32_t NetSemantic::int_value(const Exp* e) const { return const_info(net, e)->int_value(); }

float NetSemantic::real_value(const Exp* e) const { return const_info(net, e)->real_value(); }

static int32_t wrap(uint32_t v) { return static_cast<int32_t>(v); }

Exp* NetSemantic::rewrite(Exp* e) {
  if (e->arity != 2) return e;
  Exp* x = e->args[0];
  Exp* y = e->args[1];
  bool xi = is_int_const(x), yi = is_int_const(y);
  bool xr = is_real_const(x), yr = is_real_const(y);
  Exp* T = builder->true_exp();
  Exp* F = builder->false_exp();
  switch (e->op) {
    case GTE_n:
      // Comparisons are folded only for two integer literals; real and mixed operands are left as
      // they are.
      if (xi && yi) return int_value(x) >= int_value(y) ? T : F;
      return e;
    case GT_n:
      if (xi && yi) return int_value(x) > int_value(y) ? T : F;
      return e;
    case LTE_n:
      if (xi && yi) return int_value(x) <= int_value(y) ? T : F;
      return e;
    case LT_n:
      if (xi && yi) return int_value(x) < int_value(y) ? T : F;
      return e;
    case MINUS_n:
      if (xi && yi)
        return builder->int_const(wrap(static_cast<uint32_t>(int_value(x)) - static_cast<uint32_t>(int_value(y))));
      if (xr && yr) return builder->real_const(real_value(x) - real_value(y));
      // 0 - y becomes the shared UMINUS_n(y), with either an integer or a real zero on the left.
      if ((xi && int_value(x) == 0) || (xr && real_value(x) == 0.0f)) return builder->make_unary(UMINUS_n, y);
      if ((yi && int_value(y) == 0) || (yr && real_value(y) == 0.0f)) return x;
      return e;
    case PLUS_n:
      if (xi && yi)
        return builder->int_const(wrap(static_cast<uint32_t>(int_value(x)) + static_cast<uint32_t>(int_value(y))));
      if (xr && yr) return builder->real_const(real_value(x) + real_value(y));
      // A zero on either side of a sum returns the other operand unchanged, whatever its kind.
      if (xi && int_value(x) == 0) return y;
      if (yi && int_value(y) == 0) return x;
      if (xr && real_value(x) == 0.0f) return y;
      if (yr && real_value(y) == 0.0f) return x;
      return e;
    default:
      return e;
  }
}
