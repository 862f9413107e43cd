#include "eclib/ec_actions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "eclib/ec_lexer.h"
#include "eclib/messages.h"

int ec_parser_max_depth = EC_PARSER_INIT_DEPTH;

namespace ecnet {

Net* net = nullptr;
SymbolTable* symbols = nullptr;
bool need_int2real = true;
bool need_real2int = true;

void SetCurrent(Net* n, SymbolTable* table) {
  net = n;
  symbols = table;
}

int LexToken(int* symbol) {
  int token = EcLex();
  *symbol = ec_token_has_text(token) ? Intern(ec_lex_value) : 0;
  return token;
}

int Intern(const char* text) { return symbols->intern("%s", text); }

int BaseClock() { return net->base_clock(); }

namespace {

template <class Declare>
void declare_each(ItemList* names, int type, Declare declare) {
  EcType* t = net->base_type(type);
  for (ItemList* l = names; l; l = l->next()) declare(static_cast<int>(l->value()), t);
}

}  // namespace

void DeclareConsts(ItemList* names, int type, int clock) {
  declare_each(names, type, [clock](int s, EcType* t) { net->declare_const(s, t, clock); });
}

void DeclareInputs(ItemList* names, int type, int clock) {
  declare_each(names, type, [clock](int s, EcType* t) { net->declare_input(s, t, clock); });
}

void DeclareOutputs(ItemList* names, int type, int clock) {
  declare_each(names, type, [clock](int s, EcType* t) { net->declare_output(s, t, clock); });
}

void DeclareLocals(ItemList* names, int type, int clock) {
  declare_each(names, type, [clock](int s, EcType* t) { net->declare_local(s, t, clock); });
}

void DeclareType(int name) { net->declare_type(name); }

void DeclareEnumType(int name, ItemList* constants) { net->declare_enum_type(name, constants); }

namespace {

// The type of a declared parameter or result list: every second element.
EcType* list_type(ItemList* list) {
  ItemList* type_names = nullptr;
  int i = 0;
  for (ItemList* l = list; l; l = l->next(), i++)
    if (i % 2 == 1) ItemList::add(type_names, l->value());
  return net->tuple_type(type_names);
}

}  // namespace

void DeclareFunction(int name, ItemList* params, ItemList* results) {
  net->declare_function(name, list_type(params), list_type(results), params, results);
}

void SetNodeName(int name) { net->set_node_name(name); }

void DeclareAssert(Exp* e) { net->declare_assert(e); }

void DefineIdent(int name, Exp* e) { net->define(name, e); }

void DefineTuple(ItemList* names, Exp* e) { net->define_tuple(names, e); }

Exp* GetIdentInfo(int name) {
  IdentInfo* info = net->ident_info(name);
  if (!info) {
    if (net->func_info(name))
      fatal_error("ecnet::GetIdentInfo : '%s' is a function, not a variable",
                  net->ident_name(name));
    fprintf(stderr, "ecnet::GetIdentInfo : undeclared ident '%s'\n", net->ident_name(name));
    exit(1);
  }
  if (!info->ref)
    fatal_error("ecnet::GetIdentInfo : '%s' cannot be referred to", net->ident_name(name));
  return info->ref;
}

Exp* NamedConst(int name) { return net->named_const(name); }
Exp* IntConst(int name) { return net->int_literal(name); }
Exp* RealConst(int name) { return net->real_literal(name); }

namespace {

// Nesting depth of the nodes built by the parser (leaves are 0). Every pass
// over an expression recurses on its operands, so a deeper expression would
// overflow the process stack; left-nested chains such as x + x + ... never
// fill the parser stack, hence this separate limit.
std::unordered_map<const Exp*, int> node_depth;

int depth_of(const Exp* e) {
  auto it = node_depth.find(e);
  return it == node_depth.end() ? 0 : it->second;
}

Exp* with_depth(Exp* e) {
  int d = 0;
  for (int i = 0; i < e->arity; i++) d = std::max(d, depth_of(e->args[i]));
  if (d >= EC_MAX_EXP_DEPTH)
    fatal_error("expression nested more than %d levels deep, line %d", EC_MAX_EXP_DEPTH,
                ec_lex_line);
  node_depth[e] = d + 1;
  return e;
}

}  // namespace

Exp* Unary(OperatorCode op, Exp* a) { return with_depth(net->make_unary(op, a)); }
Exp* Binary(OperatorCode op, Exp* a, Exp* b) { return with_depth(net->make_binary(op, a, b)); }
Exp* Ternary(OperatorCode op, Exp* a, Exp* b, Exp* c) {
  return with_depth(net->make_ternary(op, a, b, c));
}
Exp* Nary(OperatorCode op, CountedList* list) { return with_depth(net->make_nary(op, list)); }

Exp* Call(int function, Exp* argument) {
  return with_depth(net->make_unary_int(CALL_n, argument, function));
}

Exp* CallList(int function, CountedList* arguments) {
  return Call(function, Nary(TUPLE_n, arguments));
}

namespace {

// Declares "name"(x : from) returns (y : to).
void declare_conversion(const char* name, const char* from, const char* to) {
  ItemList* params = NewIdList(Intern("x"));
  AppendIdList(params, Intern(from));
  ItemList* results = NewIdList(Intern("y"));
  AppendIdList(results, Intern(to));
  DeclareFunction(Intern(name), params, results);
}

}  // namespace

Exp* Int2Real(Exp* e) {
  if (need_int2real) {
    need_int2real = false;
    declare_conversion("int2real", "int", "real");
  }
  return Call(Intern("int2real"), e);
}

Exp* Real2Int(Exp* e) {
  if (need_real2int) {
    need_real2int = false;
    declare_conversion("real2int", "real", "int");
  }
  return Call(Intern("real2int"), e);
}

ItemList* NewIdList(int symbol) { return new ItemList(static_cast<ListWord>(symbol)); }

ItemList* AppendIdList(ItemList* list, int symbol) {
  ItemList::add(list, static_cast<ListWord>(symbol));
  return list;
}

ItemList* ConcatIdList(ItemList* list, ItemList* other) { return ItemList::append(list, other); }

CountedList* NewExpList(Exp* e) { return new CountedList(list_word(e)); }

CountedList* AppendExpList(CountedList* list, Exp* e) {
  return CountedList::append(list, NewExpList(e));
}

}  // namespace ecnet

int ecparse(void);

int EcParse(const char* file_name, Net* net, SymbolTable* symbols) {
  FILE* f = fopen(file_name, "r");
  if (!f) {
    fprintf(stderr, "EcParse : Can't open file '%s'\n", file_name);
    return 1;
  }
  ecnet::SetCurrent(net, symbols);
  EcLexStart(f);
  int status = ecparse();
  ecnet::node_depth.clear();
  return status;
}
