/*
 * Grammar actions for reading an ec file into a Net: read opens the file, starts the lexer and
 * runs a grammar, which pulls tokens through LexToken and calls the declaration, definition and
 * expression builders as it reduces. Each builder leaves the construction to the Net, after
 * handing the name, definition or node to the TypeCheck with the current token's line when
 * checking is on. Expression nodes pass through with_depth, which records each node's nesting in a
 * map kept for one reading and stops a too deep expression.
 */
#include "eclib/ec_actions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

#include "eclib/error.h"
#include "eclib/messages.h"

EcReader::EcReader(Net* net, SymbolTable* symbols, int max_depth, bool check_types)
    : net_(net),
      symbols_(symbols),
      max_depth_(max_depth),
      max_nesting_(ec_max_nesting()),
      check_(net),
      check_types_(check_types) {}

// Divides the stack left after a fixed reserve by an estimate of the bytes one nesting level
// costs. With an 8 MiB limit and no sanitizer, (8388608 - 262144) / 640 gives 12697, capped to
// EC_MAX_EXP_DEPTH; under a sanitizer the same stack gives 991.
int ec_max_nesting() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr size_t per_level = 8192;  // instrumented frames are many times larger
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  constexpr size_t per_level = 8192;
#else
  constexpr size_t per_level = 640;
#endif
#else
  constexpr size_t per_level = 640;
#endif
  constexpr size_t reserve = size_t(256) << 10;  // the reader, the tool's main and the error report
  rlimit limit;
  size_t stack = size_t(8) << 20;
  // An unlimited stack counts as 1 GiB; when getrlimit fails the 8 MiB default stays.
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    stack = size_t(limit.rlim_cur);
  else if (getrlimit(RLIMIT_STACK, &limit) == 0)
    stack = size_t(1) << 30;
  // A stack of no more than twice the reserve (512 KiB) gets a fixed 16 levels instead of
  // subtracting the reserve.
  size_t levels = stack > 2 * reserve ? (stack - reserve) / per_level : 16;
  return levels < size_t(EC_MAX_EXP_DEPTH) ? int(levels) : EC_MAX_EXP_DEPTH;
}

EcReader::~EcReader() {
  for (void* block : stack_blocks_) std::free(block);
  if (file_) std::fclose(file_);
}

int EcReader::read(const char* file_name, EcGrammar grammar) {
  file_ = std::fopen(file_name, "r");
  if (!file_) {
    std::fflush(stdout);
    std::fprintf(stderr, "EcParse : Can't open file '%s'\n", file_name);
    return 1;
  }
  // The simulator's variant of the grammar reports non-Boolean assertions
  // with its own text.
  check_assertions_ = grammar == ecparse;
  lexer_.EcLexStart(file_);
  int status = grammar(*this);
  // The depths are only needed while the grammar builds expressions; clearing them lets a further
  // read start from an empty map.
  node_depth_.clear();
  // The check over the declared clocks runs only after a successful parse, and only with type
  // checking on.
  if (status == 0 && check_types_) check_.check_declared_clocks();
  return status;
}

int EcReader::read(const char* file_name) { return read(file_name, ecparse); }

// Each block is remembered so that the destructor frees what a grammar left when it stopped early;
// a failed malloc records nothing and returns null.
void* EcReader::stack_alloc(std::size_t bytes) {
  void* block = std::malloc(bytes);
  if (block) stack_blocks_.push_back(block);
  return block;
}

// The block is forgotten before it is freed, so the destructor never frees it a second time; a
// block that was never recorded is still freed.
void EcReader::stack_free(void* block) {
  auto it = std::find(stack_blocks_.begin(), stack_blocks_.end(), block);
  if (it != stack_blocks_.end()) stack_blocks_.erase(it);
  std::free(block);
}

// Bison reports an exhausted parser stack as "memory exhausted"; any other message becomes a plain
// "parse error".
void EcReader::syntax_error(const char* bison_message) const {
  lexer_.EcParseError(std::strcmp(bison_message, "memory exhausted") == 0 ? "parser stack overflow" : "parse error");
}

int EcReader::LexToken(int* symbol) {
  int token = lexer_.EcLex();
  *symbol = ec_token_has_text(token) ? Intern(lexer_.value()) : 0;
  return token;
}

int EcReader::Intern(const char* text) { return symbols_->intern("%s", text); }

int EcReader::BaseClock() { return net_->base_clock(); }

// Checks the type name once and resolves the base type once, then declares every name of the list
// with that type through the callback, in list order.
template <class Declare>
void EcReader::declare_each(ItemList* names, int type, Declare declare) {
  if (check_types_) check_.type_name(type, lexer_.token_line());
  EcType* t = net_->base_type(type);
  for (ItemList* l = names; l; l = l->next()) declare(static_cast<int>(l->value()), t);
}

void EcReader::DeclareConsts(ItemList* names, int type, int clock) {
  declare_each(names, type, [&](int s, EcType* t) {
    if (check_types_) check_.declared_clock(s, clock, lexer_.token_line());
    net_->declare_const(s, t, clock);
  });
}

void EcReader::DeclareInputs(ItemList* names, int type, int clock) {
  declare_each(names, type, [&](int s, EcType* t) {
    if (check_types_) check_.declared_clock(s, clock, lexer_.token_line());
    net_->declare_input(s, t, clock);
  });
}

void EcReader::DeclareOutputs(ItemList* names, int type, int clock) {
  declare_each(names, type, [&](int s, EcType* t) {
    if (check_types_) check_.declared_clock(s, clock, lexer_.token_line());
    net_->declare_output(s, t, clock);
  });
}

void EcReader::DeclareLocals(ItemList* names, int type, int clock) {
  declare_each(names, type, [&](int s, EcType* t) {
    if (check_types_) check_.declared_clock(s, clock, lexer_.token_line());
    net_->declare_local(s, t, clock);
  });
}

void EcReader::DeclareType(int name) { net_->declare_type(name); }

void EcReader::DeclareEnumType(int name, ItemList* constants) { net_->declare_enum_type(name, constants); }

// The type of a declared parameter or result list: every second element.
EcType* EcReader::list_type(ItemList* list) {
  // Indices 1, 3, 5... hold the types: for (a, int, b, real) the tuple is built from int and real,
  // each checked as a type name when checking is on.
  ItemList* type_names = nullptr;
  int i = 0;
  for (ItemList* l = list; l; l = l->next(), i++)
    if (i % 2 == 1) {
      if (check_types_) check_.type_name(static_cast<int>(l->value()), lexer_.token_line());
      ItemList::add(type_names, l->value(), net_->list_cells());
    }
  return net_->tuple_type(type_names);
}

void EcReader::DeclareFunction(int name, ItemList* params, ItemList* results) {
  net_->declare_function(name, list_type(params), list_type(results), params, results);
}

void EcReader::SetNodeName(int name) { net_->set_node_name(name); }

void EcReader::DeclareAssert(Exp* e) {
  if (check_types_ && check_assertions_) check_.assertion(e, lexer_.token_line());
  net_->declare_assert(e);
}

void EcReader::DefineIdent(int name, Exp* e) {
  if (check_types_) check_.definition(name, e, lexer_.token_line());
  net_->define(name, e);
}

void EcReader::DefineTuple(ItemList* names, Exp* e) {
  if (check_types_) check_.tuple_definition(names, e, lexer_.token_line());
  net_->define_tuple(names, e);
}

// Tells apart a function name (fatal), an undeclared name (a user error) and a declared name
// without a reference leaf; after refuse_valueless_constants, bottom and nil are refused as well.
Exp* EcReader::GetIdentInfo(int name) {
  IdentInfo* info = net_->ident_info(name);
  if (!info) {
    if (net_->func_info(name))
      fatal_error("ecnet::GetIdentInfo : '%s' is a function, not a variable", net_->ident_name(name));
    throw_user_error("ecnet::GetIdentInfo : undeclared ident '%s'\n", net_->ident_name(name));
  }
  if (!info->ref) fatal_error("ecnet::GetIdentInfo : '%s' cannot be referred to", net_->ident_name(name));
  if (values_only_ && (info->ref == net_->bottom_exp() || info->ref == net_->nil_exp()))
    fatal_error("type error, line %d: '%s' has no value", lexer_.token_line(), net_->ident_name(name));
  return info->ref;
}

Exp* EcReader::NamedConst(int name) { return net_->named_const(name); }
Exp* EcReader::IntConst(int name) { return net_->int_literal(name); }
Exp* EcReader::RealConst(int name) { return net_->real_literal(name); }

// The passes over one expression (normalisation, typing, printing) recurse on
// its operands, so a deeper expression would overflow the process stack;
// left-nested chains such as x + x + ... never fill the parser stack, hence
// this separate limit.
Exp* EcReader::with_depth(Exp* e) {
  // A node's depth is one more than its deepest operand; operands not in the map, such as leaves,
  // count as 0. For x + x + x the inner + gets 1 and the outer 2; with a limit of 10000, the node
  // that would get 10001 stops the reading.
  int d = 0;
  for (int i = 0; i < e->arity; i++) {
    auto it = node_depth_.find(e->args[i]);
    if (it != node_depth_.end()) d = std::max(d, it->second);
  }
  if (d >= max_nesting_)
    fatal_error("expression nested more than %d levels deep, line %d", max_nesting_, lexer_.line());
  node_depth_[e] = d + 1;
  if (check_types_) check_.node(e, lexer_.token_line());
  return e;
}

Exp* EcReader::Unary(OperatorCode op, Exp* a) { return with_depth(net_->make_unary(op, a)); }
Exp* EcReader::Binary(OperatorCode op, Exp* a, Exp* b) { return with_depth(net_->make_binary(op, a, b)); }
Exp* EcReader::Ternary(OperatorCode op, Exp* a, Exp* b, Exp* c) { return with_depth(net_->make_ternary(op, a, b, c)); }
Exp* EcReader::Nary(OperatorCode op, CountedList* list) {
  std::vector<Exp*> operands(static_cast<size_t>(CountedList::length(list)));
  // The list is newest first, so it fills the vector from the end: built from a, b, c it holds c,
  // b, a, and the operands come out as a, b, c.
  for (size_t i = operands.size(); list; list = list->next()) operands[--i] = list->ptr<Exp>();
  return with_depth(net_->make_nary(op, static_cast<int>(operands.size()), operands.data()));
}

Exp* EcReader::Call(int function, Exp* argument) {
  // The function symbol goes into the CALL_n node as its integer; several arguments arrive as one
  // TUPLE_n expression through CallList.
  return with_depth(net_->make_unary_int(CALL_n, argument, function));
}

Exp* EcReader::CallList(int function, CountedList* arguments) { return Call(function, Nary(TUPLE_n, arguments)); }

// Declares "name"(x : from) returns (y : to).
void EcReader::declare_conversion(const char* name, const char* from, const char* to) {
  ItemList* params = NewIdList(Intern("x"));
  AppendIdList(params, Intern(from));
  ItemList* results = NewIdList(Intern("y"));
  AppendIdList(results, Intern(to));
  DeclareFunction(Intern(name), params, results);
}

Exp* EcReader::Int2Real(Exp* e) {
  // The flag makes the declaration happen once per reader, on the first conversion, before that
  // call is built.
  if (need_int2real_) {
    need_int2real_ = false;
    declare_conversion("int2real", "int", "real");
  }
  return Call(Intern("int2real"), e);
}

Exp* EcReader::Real2Int(Exp* e) {
  if (need_real2int_) {
    need_real2int_ = false;
    declare_conversion("real2int", "real", "int");
  }
  return Call(Intern("real2int"), e);
}

ItemList* EcReader::NewIdList(int symbol) { return net_->list_cells().item(static_cast<ListWord>(symbol)); }

ItemList* EcReader::AppendIdList(ItemList* list, int symbol) {
  ItemList::add(list, static_cast<ListWord>(symbol), net_->list_cells());
  return list;
}

ItemList* EcReader::ConcatIdList(ItemList* list, ItemList* other) { return ItemList::append(list, other); }

CountedList* EcReader::NewExpList(Exp* e) { return net_->list_cells().counted(list_word(e)); }

// Lists are kept newest first, so that each append costs one cell whatever
// the length; Nary puts the operands back in source order.
CountedList* EcReader::AppendExpList(CountedList* list, Exp* e) {
  return net_->list_cells().counted(list_word(e), list);
}

// The reader, and with it the open file and any parser stack blocks, is released when this
// returns.
int EcParse(const char* file_name, Net* net, SymbolTable* symbols, int max_depth, bool check_types) {
  EcReader reader(net, symbols, max_depth, check_types);
  return reader.read(file_name);
}
