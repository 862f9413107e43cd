/*
 * Builds and prints the expression network of a program. A table maps operator codes to names and
 * source text. Exp nodes hold an operator, operands and per-kind data, and a Net chains its EcType
 * values so that each base type or member list gives one type. Net records declarations in a
 * symbol-indexed table of IdentInfo and FuncInfo entries, keeps per-kind symbol lists and
 * counters, and creates leaf nodes for constants and inputs; definitions attach expressions to
 * outputs and locals. Printing runs through one layout shared by a plain printer and a guarded
 * printer that catches cycles with per-call mark keys.
 */
#include "eclib/net.h"

#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eclib/messages.h"

// ---------------------------------------------------------------- operators

namespace {

struct OperatorEntry {
  const char* name;
  const char* text;
};

// Rows are read by op_number(code), so their order must follow the operator codes. The text column
// is what the printers write for an operator; rows with empty text are printed by the other
// branches of the layout.
const OperatorEntry operator_table[op_number(NB_OPERATOR_CODES)] = {
    {"ERROR_n", ""},
    {"CONST_n", ""},
    {"INPUT_n", ""},
    {"ECREF_n", ""},
    {"MODELREF_n", ""},
    {"PRE_n", "pre"},
    {"CURRENT_n", "current"},
    {"NOT_n", "not"},
    {"UMINUS_n", "-"},
    {"LAST_n", "last"},
    {"INIT_n", "init"},
    {"ARROW_n", "->"},
    {"WHEN_n", "when"},
    {"AND_n", "and"},
    {"OR_n", "or"},
    {"XOR_n", "xor"},
    {"IMPL_n", "=>"},
    {"EQUAL_n", "="},
    {"NEQ_n", "<>"},
    {"GTE_n", ">="},
    {"GT_n", ">"},
    {"LTE_n", "<="},
    {"LT_n", "<"},
    {"DIV_n", "div"},
    {"MOD_n", "mod"},
    {"MINUS_n", "-"},
    {"PLUS_n", "+"},
    {"SLASH_n", "/"},
    {"TIMES_n", "*"},
    {"POWER_n", "**"},
    {"IF_n", ""},
    {"TUPLE_n", ""},
    {"NOR_n", "nor"},
    {"DIESE_n", "#"},
    {"EXACTONE", "&"},
    {"RCL_n", ""},
    {"ICL_n", ""},
    {"PROJ_n", ""},
    {"CALL_n", ""},
};

// new_mark gives each caller a fresh attribute key, and serial_counter gives each Exp a creation
// number.
int mark_counter = 0;
uint64_t serial_counter = 0;

}  // namespace

const char* op_name(OperatorCode code) {
  // Codes outside the table give "?" rather than a read past its ends.
  if (code < ERROR_n || code >= NB_OPERATOR_CODES) return "?";
  return operator_table[op_number(code)].name;
}

const char* op_text(OperatorCode code) {
  if (code < ERROR_n || code >= NB_OPERATOR_CODES) return "";
  return operator_table[op_number(code)].text;
}

int new_mark() { return ++mark_counter; }

EcType* type_in_progress() {
  // A function-local static: one shared type per process, built on first use with symbol 0 and no
  // next type.
  static EcType in_progress(0, nullptr);
  return &in_progress;
}

// ---------------------------------------------------------------- Exp

void Exp::init_blank() {
  type_memo = nullptr;
  clock_memo = -1;
  mark = 0;
  number = 0;
  ident = 0;
  op = ERROR_n;
  arity = 0;
  extra = 0;
  int_const = 0;
  fract_const = Fract();
  // Serial numbers increase with creation order, and no two nodes share one.
  serial = ++serial_counter;
}

void Exp::set_operands(int count, Exp* const* operands) {
  arity = count;
  // arity and args are set together, so arity always equals the operand count.
  args.assign(operands, operands + count);
}

Exp::Exp() { init_blank(); }

Exp::Exp(OperatorCode o, Exp* a) {
  init_blank();
  op = o;
  set_operands(1, &a);
}

Exp::Exp(OperatorCode o, Exp* a, int k) {
  init_blank();
  op = o;
  set_operands(1, &a);
  extra = k;
}

Exp::Exp(OperatorCode o, Exp* a, Exp* b) {
  init_blank();
  op = o;
  Exp* v[2] = {a, b};
  set_operands(2, v);
}

Exp::Exp(OperatorCode o, Exp* a, Exp* b, Exp* c) {
  init_blank();
  op = o;
  Exp* v[3] = {a, b, c};
  set_operands(3, v);
}

Exp::Exp(OperatorCode o, CountedList* list) {
  init_blank();
  op = o;
  arity = CountedList::length(list);
  // Operands keep the list's order, and arity comes from the head's count without walking the
  // list.
  for (CountedList* l = list; l; l = l->next()) args.push_back(l->ptr<Exp>());
}

Exp::Exp(OperatorCode o, int count, Exp* const* operands) {
  init_blank();
  op = o;
  set_operands(count, operands);
}

Exp::Exp(OperatorCode o, int count, Exp* const* operands, const Fract* coefs, Fract constant) {
  init_blank();
  op = o;
  set_operands(count, operands);
  fract_coefs.assign(coefs, coefs + count);
  fract_const = constant;
}

Exp::Exp(OperatorCode o, int count, Exp* const* operands, const int* coefs, int constant) {
  init_blank();
  op = o;
  set_operands(count, operands);
  int_coefs.assign(coefs, coefs + count);
  int_const = constant;
}

Exp::Exp(OperatorCode o, int id, EcType* type, int clock) {
  // Leaf-style nodes receive their type and clock here, because IdentInfo::set_def passes them
  // only to non-leaf nodes.
  init_blank();
  op = o;
  ident = id;
  type_memo = type;
  clock_memo = clock;
}

Exp::Exp(OperatorCode o, int id, EcType* type) {
  init_blank();
  op = o;
  ident = id;
  type_memo = type;
}

int Exp::function_name() const {
  // extra means a function symbol only for CALL_n; asking it of any other operator throws an
  // internal error.
  if (op != CALL_n) internal_error("file 'net':\nExp::function_name called on '%s' operator", op_name(op));
  return extra;
}

int Exp::projection_order() const {
  if (op != PROJ_n) internal_error("file 'net':\nExp::projection_order called on '%s' operator", op_name(op));
  return extra;
}

void* Exp::find_attribute(int key) const { return reinterpret_cast<void*>(get_attribute(key)); }

namespace {

// The first attribute whose key is not above key.
template <class V>
auto attribute_at(V& attributes, int key) {
  // Attributes are kept in descending key order, so the first key not above key is either the
  // match or the insertion point: for keys 7, 5, 2 and key 4 it stops at 2.
  return std::find_if(attributes.begin(), attributes.end(), [key](const ExpAttribute& a) { return a.key <= key; });
}

}  // namespace

intptr_t Exp::get_attribute(int key) const {
  auto it = attribute_at(attributes, key);
  // A missing key reads as 0, the same as a stored 0; find_attribute therefore gives null for
  // both.
  return it != attributes.end() && it->key == key ? it->value : 0;
}

void Exp::set_attribute(int key, intptr_t value) {
  auto it = attribute_at(attributes, key);
  // An existing key is overwritten; otherwise the new pair is inserted before the found position,
  // which keeps the descending order.
  if (it != attributes.end() && it->key == key)
    it->value = value;
  else
    attributes.insert(it, ExpAttribute{key, value});
}

// ---------------------------------------------------------------- printers

namespace {

// Text of a fraction: the numerator, then "/" and the denominator unless 1.
void format_fract(char* buf, size_t size, const Fract& f) {
  if (f.den == 1)
    snprintf(buf, size, "%d", static_cast<int>(f.num));
  else
    snprintf(buf, size, "%d/%d", static_cast<int>(f.num), static_cast<int>(f.den));
}

}  // namespace

// One layout for print_def (guarded = false) and Iprint_def (guarded = true);
// print_operand writes one operand.
template <class P>
void Exp::print_layout(PtyStream* out, const SymbolTable* symbols, bool guarded, P print_operand) const {
  const char* self = guarded ? "Exp::Iprint_def" : "Exp::print_def";
  if (is_leaf_op(op)) {
    // A leaf is printed by its identifier, so a leaf without one cannot be printed.
    if (ident == 0) internal_error("file 'net':\n%s : '%s' Exp must have an identifier\n", self, op_name(op));
    out->printf("%s", symbols->name(ident));
  } else if (is_unary_op(op)) {
    out->printf("%s(", op_text(op));
    print_operand(args[0]);
    out->printf(")");
  } else if (is_binary_op(op)) {
    out->printf("(");
    print_operand(args[0]);
    // Each operand gets its own parentheses, so "(a)+(b)" prints the same whatever the operators
    // inside.
    out->printf(")%s(", op_text(op));
    print_operand(args[1]);
    out->printf(")");
  } else if (op == IF_n) {
    out->printf(" if (");
    print_operand(args[0]);
    out->printf(") then (");
    print_operand(args[1]);
    out->printf(") else (");
    print_operand(args[2]);
    out->printf(")");
  } else if (is_nary_op(op)) {
    out->printf("%s(", op_text(op));
    for (int i = 0; i < arity; i++) {
      if (i > 0) out->printf(", ");
      print_operand(args[i]);
    }
    out->printf(")");
  } else if (op == CALL_n) {
    // The function name comes from extra. A TUPLE_n operand is spread into the argument list; any
    // other operand becomes the only argument.
    out->printf("%s(", symbols->name(extra));
    Exp* a = args[0];
    if (a->op == TUPLE_n) {
      for (int i = 0; i < a->arity; i++) {
        if (i > 0) out->printf(", ");
        print_operand(a->args[i]);
      }
    } else {
      print_operand(a);
    }
    out->printf(")");
  } else if (op == PROJ_n) {
    out->printf("proj(%d)(", extra);
    print_operand(args[0]);
    out->printf(")");
  } else if (is_lincomb_op(op)) {
    char buf[64];
    for (int i = 0; i < arity; i++) {
      bool negative, one;
      if (op == ICL_n) {
        int64_t c = int_coefs[i];
        negative = c < 0;
        // Coefficients of ±1 print without their magnitude. Over x and y with coefficients 1 and
        // −3 and constant 2, the output is "x -3*y +2".
        one = c == 1 || c == -1;
        snprintf(buf, sizeof buf, "%lld", static_cast<long long>(negative ? -c : c));
      } else {
        const Fract& c = fract_coefs[i];
        negative = c.num < 0;
        one = c.den == 1 && (c.num == 1 || c.num == -1);
        long long magnitude = negative ? -static_cast<long long>(c.num) : c.num;
        if (c.den == 1)
          snprintf(buf, sizeof buf, "%lld", magnitude);
        else
          snprintf(buf, sizeof buf, "%lld/%d", magnitude, static_cast<int>(c.den));
      }
      if (i == 0) {
        if (one) {
          if (negative) out->printf("-");
        } else
          out->printf("%s%s*", negative ? "-" : "", buf);
      } else {
        out->printf("%s", negative ? " -" : " +");
        if (!one) out->printf("%s*", buf);
      }
      print_operand(args[i]);
    }
    bool zero;
    if (op == ICL_n) {
      zero = int_const == 0;
      snprintf(buf, sizeof buf, "%d", int_const);
    } else {
      zero = fract_const == 0;
      format_fract(buf, sizeof buf, fract_const);
    }
    // With no operands the constant is the whole text. Otherwise a zero constant is left out, and
    // a negative one prints after a space with its own sign, as " -2".
    if (arity == 0)
      out->printf("%s", buf);
    else if (!zero)
      out->printf("%s%s", buf[0] == '-' ? " " : " +", buf);
  } else {
    internal_error("file 'net':\n%s '%s' is not implemented\n", self, op_name(op));
  }
}

void Exp::print(PtyStream* out, const SymbolTable* symbols) const {
  // A named node prints only its name, so a shared subexpression is printed once, where it is
  // defined, and not expanded at each use.
  if (ident != 0)
    out->printf("%s", symbols->name(ident));
  else
    print_def(out, symbols);
}

void Exp::print_def(PtyStream* out, const SymbolTable* symbols) const {
  print_layout(out, symbols, false, [&](Exp* a) { a->print(out, symbols); });
}

void Exp::Iprint(PtyStream* out, const SymbolTable* symbols, int key) {
  if (ident != 0) {
    out->printf("%s", symbols->name(ident));
  } else if (get_attribute(key) == 1) {
    // The key is 1 while this node's definition is printing, so meeting the node again means a
    // cycle. The warning text is printed in place of endless recursion.
    out->printf("WARNING : RECURSION ");
  } else {
    set_attribute(key, 1);
    Iprint_def(out, symbols, key);
    // The key is cleared afterwards so that the same node, reached by another path that is not a
    // cycle, prints in full.
    set_attribute(key, 0);
  }
}

void Exp::Iprint_def(PtyStream* out, const SymbolTable* symbols, int key) {
  print_layout(out, symbols, true, [&](Exp* a) { a->Iprint(out, symbols, key); });
}

// ---------------------------------------------------------------- EcType

EcType::EcType(int name, EcType* n)
    : number(0), constants(nullptr), nb_enums(0), tuple(0), name_sym(name), members(nullptr), next(n) {}

EcType::EcType(ItemList* m, EcType* n)
    : number(0), constants(nullptr), nb_enums(0), tuple(1), name_sym(0), members(m), next(n) {}

// A tuple type is named by the word of its members list and a base type by its symbol;
// type_of_name reverses this.
ListWord EcType::name() const { return tuple ? list_word(members) : static_cast<ListWord>(name_sym); }

ListWord EcType::member(int i) const {
  if (!tuple) internal_error("file net\n EcType::member() called on non tuple type\n");
  int n = ItemList::length(members);
  // Members count from 1; an index outside 1..n is a user error that gives both numbers.
  if (i < 1 || i > n) fatal_error("tuple arity mismatch: member %d of a tuple of %d members is used", i, n);
  ItemList* l = members;
  for (int k = 1; k < i; k++) l = l->next();
  return l->value();
}

// ---------------------------------------------------------------- IdentInfo

IdentInfo::IdentInfo(int sym, Kind k, EcType* t, int clk)
    : NetEntry(IDENT),
      symbol(sym),
      clock(clk),
      type(t),
      kind(k),
      definition(nullptr),
      ref(nullptr),
      reserved(0),
      index(-1) {}

void IdentInfo::set_def(Exp* e) {
  definition = e;
  // A leaf keeps its own type and clock, so a leaf shared by several names is not retyped by each
  // definition.
  if (!is_leaf_op(e->op)) {
    e->type_memo = type;
    e->clock_memo = clock;
  }
}

void IdentInfo::set_ref(Exp* e) {
  ref = e;
  // A leaf is retyped here only when it carries this very symbol.
  if (!is_leaf_op(e->op) || e->ident == symbol) {
    e->type_memo = type;
    e->clock_memo = clock;
  }
}

FuncInfo::FuncInfo(Kind k, int pos, EcType* pt, EcType* rt, ItemList* p, ItemList* r)
    : NetEntry(FUNC), kind(k), position(pos), param_type(pt), result_type(rt), params(p), results(r) {}

// ---------------------------------------------------------------- Net

Net::Net(SymbolTable* st) : symbols_(st), idents_(IDENT_CHUNK) {
  // "true" is interned once and serves both as the base clock symbol and as the named boolean
  // constant.
  bool_t_ = base_type(symbols_->intern("%s", "bool"));
  int_t_ = base_type(symbols_->intern("%s", "int"));
  real_t_ = base_type(symbols_->intern("%s", "real"));
  base_clk_ = symbols_->intern("%s", "true");
  true_node_ = named_const(symbols_->intern("%s", "true"));
  false_node_ = named_const(symbols_->intern("%s", "false"));
  bottom_node_ = named_const(symbols_->intern("%s", "bottom"));
  nil_node_ = named_const(symbols_->intern("%s", "nil"));
}

EcType* Net::base_type(int symbol) {
  // A linear search keeps one EcType per base symbol; a new one is made only on the first request.
  for (EcType* t = types_; t; t = t->next)
    if (!t->tuple && t->name_sym == symbol) return t;
  return new_type(std::make_unique<EcType>(symbol, types_));
}

EcType* Net::type_of_name(ListWord w) {
  for (EcType* t = types_; t; t = t->next)
    if (t->tuple && list_word(t->members) == w) return t;
  // A word that is no tuple's members list must be a symbol, and symbols fit in an int.
  if (w > static_cast<ListWord>(INT_MAX)) internal_error("Net::type_of_name : bad type name");
  return base_type(static_cast<int>(w));
}

EcType* Net::tuple_type(ItemList* names) {
  int n = ItemList::length(names);
  // A one-member tuple collapses to its member's own type.
  if (n == 1) return type_of_name(names->value());
  for (EcType* t = types_; t; t = t->next)
    if (t->tuple && ItemList::equal(t->members, names)) return t;
  ItemList* copy = nullptr;
  // The names are copied into the net's cells, so the stored type has its own members list.
  for (ItemList* l = names; l; l = l->next()) ItemList::add(copy, l->value(), cells_);
  return new_type(std::make_unique<EcType>(copy, types_));
}

EcType* Net::tuple_type(int count, const ListWord* names) {
  if (count == 1) return type_of_name(names[0]);
  return tuple_type(ItemList::from_array(names, count, cells_));
}

EcType* Net::new_type(std::unique_ptr<EcType> t) {
  type_store_.push_back(std::move(t));
  // type_store_ owns every type, and types_ is the newest, which heads the chain through next.
  types_ = type_store_.back().get();
  return types_;
}

void Net::enter(int symbol, NetEntry* e) { idents_.set(symbol, e); }

IdentInfo* Net::ident_info(int symbol) {
  NetEntry* e = idents_.get(symbol);
  // Entries are checked by tag, so asking for the wrong kind gives null and not a bad cast.
  return e && e->entry_tag == NetEntry::IDENT ? static_cast<IdentInfo*>(e) : nullptr;
}

FuncInfo* Net::func_info(int symbol) {
  NetEntry* e = idents_.get(symbol);
  return e && e->entry_tag == NetEntry::FUNC ? static_cast<FuncInfo*>(e) : nullptr;
}

IdentInfo* Net::declare_variable(int symbol, IdentInfo::Kind kind, EcType* type, int clock) {
  ident_store_.push_back(std::make_unique<IdentInfo>(symbol, kind, type, clock));
  IdentInfo* info = ident_store_.back().get();
  enter(symbol, info);
  return info;
}

void Net::declare_type(int symbol) {
  ItemList::add(type_names_, symbol, cells_);
  // Declared types are numbered from 1 in declaration order.
  base_type(symbol)->number = ++type_count_;
}

void Net::declare_enum_type(int symbol, ItemList* constants) {
  declare_type(symbol);
  EcType* t = base_type(symbol);
  int n = ItemList::length(constants);
  t->nb_enums = n;
  t->enums.assign(n, nullptr);
  int p = 0;
  for (ItemList* l = constants; l; l = l->next(), p++) {
    int c = static_cast<int>(l->value());
    IdentInfo* info = declare_variable(c, IdentInfo::ENUM_CONST, t, base_clk_);
    Exp* leaf = new_node(CONST_n, c, t, base_clk_);
    info->set_def(leaf);
    info->set_ref(leaf);
    // Indices count from the end of the list: for constants a, b, c, a gets 2 and c gets 0, and
    // enums[index] holds each constant's info.
    info->index = n - 1 - p;
    // One counter is shared by enum and declared constants, so every constant gets a distinct
    // integer value.
    info->set_int_value(const_count_++);
    t->enums[info->index] = info;
    ItemList::add(const_list_, c, cells_);
  }
}

void Net::declare_const(int symbol, EcType* type, int clock) {
  IdentInfo* info = declare_variable(symbol, IdentInfo::DECLARED_CONST, type, clock);
  Exp* leaf = new_node(CONST_n, symbol, type, clock);
  info->set_def(leaf);
  info->set_ref(leaf);
  info->set_int_value(const_count_++);
  ItemList::add(const_list_, symbol, cells_);
  ItemList::add(type->constants, symbol, cells_);
}

void Net::declare_function(int symbol, EcType* param_type, EcType* result_type, ItemList* params, ItemList* results) {
  FuncInfo::Kind kind = result_type->tuple ? FuncInfo::TUPLE_RESULT : FuncInfo::ONE_RESULT;
  // Functions with tuple results and single results are listed and counted apart. position is the
  // length of the chosen list before the add, so it is a 0-based rank within its kind.
  ItemList*& list = kind == FuncInfo::TUPLE_RESULT ? tuple_func_list_ : func_list_;
  int& count = kind == FuncInfo::TUPLE_RESULT ? tuple_func_count_ : func_count_;
  func_store_.push_back(
      std::make_unique<FuncInfo>(kind, ItemList::length(list), param_type, result_type, params, results));
  enter(symbol, func_store_.back().get());
  ItemList::add(list, symbol, cells_);
  count++;
}

void Net::declare_input(int symbol, EcType* type, int clock) {
  IdentInfo* info = declare_variable(symbol, IdentInfo::INPUT, type, clock);
  Exp* leaf = new_node(INPUT_n, symbol, type, clock);
  info->set_def(leaf);
  info->set_ref(leaf);
  // Inputs, outputs and locals each get a 0-based rank in declaration order; mark_locals uses the
  // locals' rank.
  info->index = input_count_++;
  ItemList::add(input_list_, symbol, cells_);
}

void Net::declare_output(int symbol, EcType* type, int clock) {
  IdentInfo* info = declare_variable(symbol, IdentInfo::OUTPUT, type, clock);
  info->set_ref(new_node(ECREF_n, symbol, type, clock));
  info->index = output_count_++;
  ItemList::add(output_list_, symbol, cells_);
}

void Net::declare_local(int symbol, EcType* type, int clock) {
  IdentInfo* info = declare_variable(symbol, IdentInfo::LOCAL, type, clock);
  info->set_ref(new_node(ECREF_n, symbol, type, clock));
  info->index = local_count_++;
  ItemList::add(local_list_, symbol, cells_);
}

void Net::declare_assert(Exp* e) {
  // Each assertion gets a made-up symbol from its rank: __assert_0, __assert_1, and so on.
  int symbol = symbols_->intern("__assert_%d", assert_count_);
  IdentInfo* info = declare_variable(symbol, IdentInfo::ASSERTION, bool_t_, clock(e));
  // The definition is set directly, not through set_def, so the asserted expression keeps its own
  // type and clock memos.
  info->definition = e;
  ItemList::add(assert_list_, symbol, cells_);
  assert_count_++;
}

Exp* Net::literal(int symbol, IdentInfo::Kind kind, EcType* type) {
  IdentInfo* info = ident_info(symbol);
  // A symbol already declared with this kind returns its existing leaf, so repeated literals share
  // one node.
  if (info && info->kind == kind) return info->ref;
  info = declare_variable(symbol, kind, type, base_clk_);
  Exp* leaf = new_node(CONST_n, symbol, type, base_clk_);
  info->set_def(leaf);
  info->set_ref(leaf);
  return leaf;
}

Exp* Net::named_const(int symbol) { return literal(symbol, IdentInfo::NAMED_CONST, bool_t_); }

Exp* Net::int_literal(int symbol) {
  IdentInfo* info = ident_info(symbol);
  if (info && info->kind == IdentInfo::INT_LITERAL) return info->ref;
  const char* text = symbols_->name(symbol);
  errno = 0;
  char* end;
  long long v = strtoll(text, &end, 10);
  // A text with no leading digits, or one outside 32 bits such as "3000000000", is a fatal user
  // error.
  if (end == text || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
    fatal_error("integer constant '%s' does not fit in 32 bits", text);
  Exp* leaf = literal(symbol, IdentInfo::INT_LITERAL, int_t_);
  ident_info(symbol)->set_int_value(static_cast<int32_t>(v));
  return leaf;
}

Exp* Net::real_literal(int symbol) {
  IdentInfo* info = ident_info(symbol);
  if (info && info->kind == IdentInfo::REAL_LITERAL) return info->ref;
  float x = 0;
  // A text that sscanf cannot read as a float gets the value 0.
  if (sscanf(symbols_->name(symbol), "%f", &x) != 1) x = 0;
  Exp* leaf = literal(symbol, IdentInfo::REAL_LITERAL, real_t_);
  ident_info(symbol)->set_real_value(x);
  return leaf;
}

namespace {

IdentInfo* definable(Net* net, int symbol) {
  IdentInfo* info = net->ident_info(symbol);
  // Only declared outputs and locals can be defined; any other symbol, or an unknown one, is a
  // user error.
  if (!info || (info->kind != IdentInfo::OUTPUT && info->kind != IdentInfo::LOCAL))
    fatal_error("'%s' is defined but is not a declared output or local", net->ident_name(symbol));
  return info;
}

}  // namespace

void Net::define(int symbol, Exp* e) { definable(this, symbol)->set_def(e); }

void Net::define_tuple(ItemList* names, Exp* e) {
  int i = 1;
  // Member numbers count from 1, to match the order of PROJ_n and of EcType::member.
  for (ItemList* l = names; l; l = l->next(), i++) define_tuple_member(static_cast<int>(l->value()), names, e, i);
}

void Net::define_tuple_member(int symbol, ItemList* names, Exp* e, int i) {
  IdentInfo* info = definable(this, symbol);
  // Each member is defined as projection i of the one shared tuple expression e.
  info->set_def(new_node(PROJ_n, e, i));
  info->set_tuple_names(names);
}

void Net::print_exp(Exp* e) {
  PtyStream out(80, nullptr);
  // A fresh mark key keeps the recursion guard from mixing with attributes left by earlier prints.
  e->Iprint(&out, symbols_, new_mark());
}

void Net::print_type(PtyStream* out, const EcType* t) {
  if (!t->tuple) {
    out->printf("%s", symbols_->name(t->name_sym));
    return;
  }
  out->printf("(");
  for (ItemList* l = t->members; l; l = l->next()) {
    if (l != t->members) out->printf(", ");
    // Member words are turned back into types through type_of_name, which may create a missing
    // base type.
    print_type(out, type_of_name(l->value()));
  }
  out->printf(")");
}
