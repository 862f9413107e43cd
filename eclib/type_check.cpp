/*
 * Checks operand and declaration types as the parser builds each node and equation, reporting a
 * violation through fatal_error with its line. node dispatches on the operator to the expect_
 * helpers, which skip nil and bottom operands, and then asks for the node's own type. Types are
 * compared by identity and printed by type_text. Declared clocks are only recorded by
 * declared_clock and validated by check_declared_clocks once every declaration is read.
 */
#include "eclib/type_check.h"

#include <cstdarg>
#include <string>

#include "eclib/error.h"
#include "eclib/messages.h"

std::string TypeCheck::type_text(ListWord name) {
  EcType* t = net_->type_of_name(name);
  return type_text(t);
}

std::string TypeCheck::type_text(EcType* t) {
  // A tuple prints its members recursively, as "(int, (bool, real))".
  if (!t->tuple) return net_->ident_name(t->name_sym);
  std::string text = "(";
  for (ItemList* l = t->members; l; l = l->next()) {
    if (l != t->members) text += ", ";
    text += type_text(l->value());
  }
  return text + ")";
}

// nil and bottom stand for a value of any type.
bool TypeCheck::is_wildcard(Exp* e) { return e == net_->nil_exp() || e == net_->bottom_exp(); }

void TypeCheck::fail(int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text_v(format, args);
  va_end(args);
  fatal_error("type error, line %d: %s", line, text.c_str());
}

const char* TypeCheck::op_label(Exp* e) {
  if (e->op == IF_n) return "if";
  if (e->op == CALL_n) return net_->ident_name(e->function_name());
  return op_text(e->op);
}

void TypeCheck::expect_bool(Exp* e, int i, int line) {
  Exp* o = e->args[i];
  if (is_wildcard(o)) return;
  EcType* t = type(o);
  if (t != net_->bool_type()) fail(line, "'%s' expects bool operands, found %s", op_label(e), type_text(t).c_str());
}

void TypeCheck::expect_same(Exp* e, int line) {
  // For if, the branches (operands 1 and 2) must agree, the condition being checked apart; for
  // other nodes operands 0 and 1. A nil or bottom side accepts the pair.
  Exp* a = e->args[e->op == IF_n ? 1 : 0];
  Exp* b = e->args[e->op == IF_n ? 2 : 1];
  if (is_wildcard(a) || is_wildcard(b)) return;
  EcType* ta = type(a);
  EcType* tb = type(b);
  if (ta != tb)
    fail(line, "'%s' expects operands of one type, found %s and %s", op_label(e), type_text(ta).c_str(),
         type_text(tb).c_str());
}

void TypeCheck::expect_numeric(Exp* e, int line) {
  for (int i = 0; i < e->arity; i++) {
    if (is_wildcard(e->args[i])) continue;
    EcType* t = type(e->args[i]);
    if (!is_numeric(t)) fail(line, "'%s' expects int or real operands, found %s", op_label(e), type_text(t).c_str());
  }
}

void TypeCheck::node(Exp* e, int line) {
  switch (e->op) {
    case NOT_n:
    case AND_n:
    case OR_n:
    case XOR_n:
    case IMPL_n:
    case NOR_n:
    case DIESE_n:
    case EXACTONE:
      // Every operand of a Boolean operator, whatever its arity, must be bool.
      for (int i = 0; i < e->arity; i++) expect_bool(e, i, line);
      break;
    case UMINUS_n:
      expect_numeric(e, line);
      break;
    case ARROW_n:
    case EQUAL_n:
    case NEQ_n:
      expect_same(e, line);
      break;
    case GTE_n:
    case GT_n:
    case LTE_n:
    case LT_n:
      expect_same(e, line);
      // After expect_same both operands share one type, so testing operand 0 for a tuple covers
      // both.
      if (!is_wildcard(e->args[0]) && type(e->args[0])->tuple)
        fail(line, "'%s' expects non-tuple operands, found %s", op_label(e), type_text(type(e->args[0])).c_str());
      break;
    case DIV_n:
    case MOD_n:
      // Division and modulo accept int only, not real.
      for (int i = 0; i < 2; i++) {
        if (is_wildcard(e->args[i])) continue;
        EcType* t = type(e->args[i]);
        if (t != net_->int_type()) fail(line, "'%s' expects int operands, found %s", op_label(e), type_text(t).c_str());
      }
      break;
    case MINUS_n:
    case PLUS_n:
    case SLASH_n:
    case TIMES_n:
    case POWER_n:
      // Numeric and equal together reject mixing: an int operand with a real one fails the second
      // check.
      expect_numeric(e, line);
      expect_same(e, line);
      break;
    case IF_n: {
      Exp* c = e->args[0];
      if (!is_wildcard(c) && type(c) != net_->bool_type())
        fail(line, "'if' expects a bool condition, found %s", type_text(type(c)).c_str());
      expect_same(e, line);
      break;
    }
    case WHEN_n: {
      Exp* k = e->args[1];
      // The clock is not exempted as a wildcard, unlike the operands of other nodes.
      if (type(k) != net_->bool_type()) fail(line, "'when' expects a bool clock, found %s", type_text(type(k)).c_str());
      break;
    }
    case CURRENT_n: {
      // The value held on the clock of the operand's clock.
      int k = net_->clock(e->args[0]);
      // With x on clock c and c on clock d, current x gets d; an operand on the base clock stays
      // there.
      IdentInfo* v = k == net_->base_clock() ? nullptr : net_->ident_info(k);
      e->clock_memo = v ? v->clock : net_->base_clock();
      break;
    }
    case CALL_n: {
      EcType* result = type(e);  // the function must exist
      (void)result;
      FuncInfo* f = net_->func_info(e->function_name());
      Exp* a = e->args[0];
      if (f && !is_wildcard(a) && type(a) != f->param_type)
        fail(line, "'%s' expects %s, found %s", op_label(e), type_text(f->param_type).c_str(),
             type_text(type(a)).c_str());
      break;
    }
    default:
      break;
  }
  // Every node, operators without a case included, has its type computed here, so its parent finds
  // it typed.
  type(e);
}

void TypeCheck::definition(int symbol, Exp* e, int line) {
  IdentInfo* info = net_->ident_info(symbol);
  if (!info || is_wildcard(e)) return;  // an undefinable name is reported when defined
  EcType* t = type(e);
  if (t != info->type)
    fail(line, "'%s' is declared %s, found %s", net_->ident_name(symbol), type_text(info->type).c_str(),
         type_text(t).c_str());
}

void TypeCheck::tuple_definition(ItemList* names, Exp* e, int line) {
  EcType* t = type(e);
  int n = ItemList::length(names);
  // Names (a, b) defined by a value of type (int, bool) pass with n = 2, then a is checked against
  // int and b against bool; undeclared names are skipped.
  if (!t->tuple || t->arity() != n) fail(line, "a tuple of %d members is defined by %s", n, type_text(t).c_str());
  int i = 1;
  for (ItemList* l = names; l; l = l->next(), i++) {
    IdentInfo* info = net_->ident_info(static_cast<int>(l->value()));
    if (!info) continue;
    EcType* member = net_->type_of_name(t->member(i));
    if (member != info->type)
      fail(line, "'%s' is declared %s, found %s", net_->ident_name(static_cast<int>(l->value())),
           type_text(info->type).c_str(), type_text(member).c_str());
  }
}

void TypeCheck::assertion(Exp* e, int line) {
  if (is_wildcard(e)) return;
  EcType* t = type(e);
  if (t != net_->bool_type()) fail(line, "an assertion expects bool, found %s", type_text(t).c_str());
}

void TypeCheck::type_name(int symbol, int line) {
  const char* name = net_->ident_name(symbol);
  // The built-in names are accepted by their text; any other must be a symbol in the net's list of
  // declared types.
  if (std::string(name) == "bool" || std::string(name) == "int" || std::string(name) == "real") return;
  for (ItemList* l = net_->type_names(); l; l = l->next())
    if (static_cast<int>(l->value()) == symbol) return;
  fail(line, "undeclared type '%s'", name);
}

void TypeCheck::declared_clock(int symbol, int clock, int line) {
  // Base-clock variables need no check; the others wait, since their clock may be declared later.
  if (clock != net_->base_clock()) clocks_.push_back({symbol, clock, line});
}

void TypeCheck::check_declared_clocks() {
  for (const PendingClock& c : clocks_) {
    IdentInfo* v = net_->ident_info(c.clock);
    // The clock must name an input, output or local of type bool; entries are checked in
    // declaration order and reported as a clock error.
    bool variable = v && (v->kind == IdentInfo::INPUT || v->kind == IdentInfo::OUTPUT || v->kind == IdentInfo::LOCAL);
    if (!variable || v->type != net_->bool_type())
      fatal_error("clock error, line %d: the clock '%s' of '%s' is not a bool variable", c.line,
                  net_->ident_name(c.clock), net_->ident_name(c.symbol));
  }
}
