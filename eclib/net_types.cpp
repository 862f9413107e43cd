// Types and clocks of expressions, computed on demand and memoised in the nodes.
#include <vector>

#include "eclib/messages.h"
#include "eclib/net.h"

// Types are memoised in the node. The type_in_progress() mark is set before any operand is typed,
// so meeting it again means a type depends on itself. Comparisons, NOR_n, DIESE_n and EXACTONE are
// Boolean, IF_n takes the type of its then-branch, CALL_n takes the function's declared result,
// and any other operator with operands takes its first operand's type.
EcType* Net::type(Exp* e) {
  if (e->type_memo == type_in_progress()) internal_error("Net::type : infinite loop");
  if (e->type_memo) return e->type_memo;
  e->type_memo = type_in_progress();
  EcType* t;
  switch (e->op) {
    case EQUAL_n:
    case NEQ_n:
    case GTE_n:
    case GT_n:
    case LTE_n:
    case LT_n:
    case NOR_n:
    case DIESE_n:
    case EXACTONE:
      t = bool_t_;
      break;
    case IF_n:
      t = type(e->args[1]);
      break;
    case CALL_n: {
      FuncInfo* f = func_info(e->extra);
      if (!f) {
        if (ident_info(e->extra)) fatal_error("Net::type : '%s' is called but is not a function", ident_name(e->extra));
        fatal_error("Net::type : undeclared function '%s'", ident_name(e->extra));
      }
      t = f->result_type;
      break;
    }
    case TUPLE_n: {
      std::vector<ListWord> names(e->arity);
      // The tuple type is looked up by the names of its member types, in operand order.
      for (int i = 0; i < e->arity; i++) names[i] = type(e->args[i])->name();
      t = tuple_type(e->arity, names.data());
      break;
    }
    case PROJ_n:
      // extra selects the member of the operand's tuple type, whose name is then turned back into
      // a type.
      t = type_of_name(type(e->args[0])->member(e->extra));
      break;
    case RCL_n:
      t = real_t_;
      break;
    case ICL_n:
      t = int_t_;
      break;
    default:
      if (e->arity < 1) internal_error("file net_types:\nNet::type '%s' is not implemented\n", op_name(e->op));
      t = type(e->args[0]);
      break;
  }
  e->type_memo = t;
  return t;
}

// Clocks are memoised with -1 as "not computed". A when's clock is the identifier of its second
// operand, and other nodes inherit their first operand's clock.
int Net::clock(Exp* e) {
  if (e->clock_memo != -1) return e->clock_memo;
  int c;
  if (e->op == CURRENT_n) {
    internal_error("file net_types:\nNet::clock 'CURRENT_n' is not implemented\n");
  } else if (e->op == WHEN_n) {
    c = e->args[1]->ident;
    // An ident of 0 means the clock operand is an unnamed expression, not a variable.
    if (c == 0) fatal_error("The clock operand of 'when' operator must be named\n");
  } else if (e->arity >= 1) {
    c = clock(e->args[0]);
  } else {
    internal_error("file net_types:\nNet::clock '%s' is not implemented\n", op_name(e->op));
  }
  e->clock_memo = c;
  return c;
}
