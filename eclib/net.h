// Expression nodes and the network of one ec program: operator codes, `Exp`,
// interned types `EcType`, identifier records `IdentInfo` and `FuncInfo`, and
// the `Net` that holds declarations, definitions and assertions.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "eclib/fract.h"
#include "eclib/lists.h"
#include "eclib/ptystream.h"
#include "eclib/symtab.h"

class EcType;
class Net;

// The operator of a node. The numeric ranges serve as categories: leaves 1-4,
// unary 5-10, binary 11-29, IF_n 30, n-ary 31-34, linear combinations 35-36,
// PROJ_n 37, CALL_n 38.
enum class OperatorCode {
  ERROR_n = 0,
  CONST_n,     // leaf: named constant, literal or declared constant
  INPUT_n,     // leaf: input variable
  ECREF_n,     // leaf: reference to an output or a local
  MODELREF_n,  // leaf: reserved, never built here
  PRE_n,
  CURRENT_n,
  NOT_n,
  UMINUS_n,
  LAST_n,  // memory: the operand's value at the previous instant
  INIT_n,  // true at the first instant of the clock given as operand
  ARROW_n,
  WHEN_n,  // the second operand is the clock
  AND_n,
  OR_n,
  XOR_n,
  IMPL_n,
  EQUAL_n,
  NEQ_n,
  GTE_n,
  GT_n,
  LTE_n,
  LT_n,
  DIV_n,
  MOD_n,
  MINUS_n,
  PLUS_n,
  SLASH_n,
  TIMES_n,
  POWER_n,
  IF_n,  // condition, then-branch, else-branch
  TUPLE_n,
  NOR_n,     // none of the operands holds
  DIESE_n,   // at most one operand holds
  EXACTONE,  // exactly one operand holds
  RCL_n,     // real linear combination: fraction coefficients and constant
  ICL_n,     // integer linear combination: int coefficients and constant
  PROJ_n,    // the extra-th member (from 1) of a tuple-valued operand
  CALL_n,    // external function call; extra = the function's symbol
  NB_OPERATOR_CODES
};
using enum OperatorCode;

// The code's number (0 = ERROR_n).
constexpr int op_number(OperatorCode op) { return static_cast<int>(op); }

// Code name as used in messages ("AND_n") and surface text ("and", "" if none).
const char* op_name(OperatorCode code);
const char* op_text(OperatorCode code);

inline bool is_leaf_op(OperatorCode op) { return op >= CONST_n && op <= MODELREF_n; }
inline bool is_unary_op(OperatorCode op) { return op >= PRE_n && op <= INIT_n; }
inline bool is_binary_op(OperatorCode op) { return op >= ARROW_n && op <= POWER_n; }
inline bool is_nary_op(OperatorCode op) { return op >= TUPLE_n && op <= EXACTONE; }
inline bool is_lincomb_op(OperatorCode op) { return op == RCL_n || op == ICL_n; }
// Two nodes with swapped operands are the same node for these codes.
inline bool is_commutative_op(OperatorCode op) {
  return op == AND_n || op == OR_n || op == XOR_n || op == EQUAL_n || op == NEQ_n || op == PLUS_n || op == TIMES_n;
}

// A fresh mark: 1, 2, 3 ... within a process. Marks serve both as visit marks
// and as attribute keys, so a mark never repeats.
int new_mark();

// One attribute of a node; a node keeps them in descending key order.
struct ExpAttribute {
  int key;
  intptr_t value;  // an int or a pointer
};

// One node of the expression network. Nodes are shared freely; the network
// that made a node owns it (Net::new_node).
class Exp {
 public:
  EcType* type_memo;                     // null = not computed yet; type_in_progress() while computing
  int clock_memo;                        // clock symbol; -1 = not computed yet
  int mark;                              // visit mark
  std::vector<ExpAttribute> attributes;  // descending key order
  int number;                            // 0 outside the normalised node list; else 1 or the class number
  int ident;                             // symbol the node stands for or is named after; 0 = none
  OperatorCode op;
  int arity;
  std::vector<Exp*> args;          // the arity operands
  int extra;                       // PROJ_n member index (from 1) or CALL_n function symbol
  std::vector<int> int_coefs;      // ICL_n only
  int int_const;                   // ICL_n only
  std::vector<Fract> fract_coefs;  // RCL_n only
  Fract fract_const;               // RCL_n only; 0/1 otherwise
  // Creation order of the node (1, 2, ...): a deterministic stand-in for the
  // node's address wherever nodes are ordered or hashed.
  uint64_t serial;

  Exp();  // a blank node: operator ERROR_n, no operands, no memos
  Exp(OperatorCode op, Exp* a);
  Exp(OperatorCode op, Exp* a, int k);  // PROJ_n (k = index) or CALL_n (k = function)
  Exp(OperatorCode op, Exp* a, Exp* b);
  Exp(OperatorCode op, Exp* a, Exp* b, Exp* c);
  Exp(OperatorCode op, CountedList* list);                // list of Exp*, in list order
  Exp(OperatorCode op, int count, Exp* const* operands);  // operands copied
  // RCL_n: operands and coefficients are copied into new arrays.
  Exp(OperatorCode op, int count, Exp* const* operands, const Fract* coefs, Fract constant);
  // ICL_n: operands and coefficients are copied into new arrays.
  Exp(OperatorCode op, int count, Exp* const* operands, const int* coefs, int constant);
  // Leaves; the second form leaves the clock memo unknown.
  Exp(OperatorCode op, int ident, EcType* type, int clock);
  Exp(OperatorCode op, int ident, EcType* type);
  Exp(const Exp&) = delete;
  Exp& operator=(const Exp&) = delete;

  Exp* arg(int i) const { return args[i]; }
  int function_name() const;     // CALL_n only, else internal error
  int projection_order() const;  // PROJ_n only, else internal error

  bool is_marked(int m) const { return mark == m; }
  void set_mark(int m) { mark = m; }

  // Attributes: an absent key reads as null or 0.
  void* find_attribute(int key) const;
  intptr_t get_attribute(int key) const;
  void set_attribute(int key, intptr_t value);
  template <class T>
  void set_attribute(int key, T* p) {
    set_attribute(key, reinterpret_cast<intptr_t>(p));
  }

  // The node's name when it has one, else its definition.
  void print(PtyStream* out, const SymbolTable* symbols) const;
  // The defining text of the node; operands go through print.
  void print_def(PtyStream* out, const SymbolTable* symbols) const;
  // As print and print_def, printing "WARNING : RECURSION " where an unnamed
  // node repeats on the current path. The nodes on the path carry the
  // attribute key: a fresh mark per printed expression.
  void Iprint(PtyStream* out, const SymbolTable* symbols, int key);
  void Iprint_def(PtyStream* out, const SymbolTable* symbols, int key);

 private:
  void init_blank();
  void set_operands(int count, Exp* const* operands);
  template <class P>
  void print_layout(PtyStream* out, const SymbolTable* symbols, bool guarded, P print_operand) const;
};

// The distinguished type memo of a node whose type is being computed.
EcType* type_in_progress();

// An interned type: two types are equal exactly when their records are.
class EcType {
 public:
  int number;           // 0 for base and undeclared named types, else 1, 2, ... by declaration
  ItemList* constants;  // symbols of the constants declared with this type
  int nb_enums;         // enumerated constants, indexed by their index
  std::vector<class IdentInfo*> enums;
  int tuple;          // 1 for a tuple type
  int name_sym;       // the name symbol (non-tuple types)
  ItemList* members;  // member names in order (tuple types); see name()
  EcType* next;       // next record of the Net's type list

  EcType(int name_sym, EcType* next);       // a named type
  EcType(ItemList* members, EcType* next);  // a tuple type
  EcType(const EcType&) = delete;
  EcType& operator=(const EcType&) = delete;

  // The name: the symbol of a named type; for a tuple type, the word of its
  // member list (so a tuple type can itself be the member of a tuple).
  ListWord name() const;
  // The i-th member name (from 1) of a tuple type. Internal error on a
  // non-tuple type; fatal error past the tuple's arity.
  ListWord member(int i) const;
  int arity() const { return tuple ? ItemList::length(members) : 1; }
};

// An entry of the identifier table: a variable or constant (IdentInfo) or an
// external function (FuncInfo). The tag tells them apart.
class NetEntry {
 public:
  enum class Tag { IDENT, FUNC };
  using enum Tag;
  Tag entry_tag;
  explicit NetEntry(Tag t) : entry_tag(t) {}
};

// What the network knows of one identifier.
class IdentInfo : public NetEntry {
 public:
  enum class Kind {
    INPUT = 0,
    OUTPUT = 1,
    LOCAL = 2,
    DECLARED_CONST = 3,
    ASSERTION = 4,
    NAMED_CONST = 5,
    INT_LITERAL = 6,
    REAL_LITERAL = 7,
    ENUM_CONST = 8
  };
  using enum Kind;

  int symbol;
  int clock;
  EcType* type;
  Kind kind;
  Exp* definition;    // null until defined
  Exp* ref;           // the leaf standing for the identifier (null for assertions)
  intptr_t reserved;  // always 0
  int index;          // -1 until set; rank among inputs, outputs or locals; enum index

  IdentInfo(int symbol, Kind kind, EcType* type, int clock);

  // Attaches the definition (or reference leaf) and imposes the declared type
  // and clock on its memos. A leaf keeps its own memos: leaves are shared, and
  // overwriting them would retype every other use.
  void set_def(Exp* e);
  void set_ref(Exp* e);

  // What the kind gives a value to; 0 or null for the other kinds.
  // INT_LITERAL: the integer; DECLARED_CONST, ENUM_CONST: the position in the
  // constants list, from 0.
  int int_value() const { return int_value_; }
  float real_value() const { return real_value_; }  // REAL_LITERAL
  // OUTPUT, LOCAL: the names defined together by a tuple equation.
  ItemList* tuple_names() const { return tuple_names_; }
  void set_int_value(int v) { int_value_ = v; }
  void set_real_value(float x) { real_value_ = x; }
  void set_tuple_names(ItemList* names) { tuple_names_ = names; }

 private:
  int int_value_ = 0;
  float real_value_ = 0;
  ItemList* tuple_names_ = nullptr;
};

// An external function.
class FuncInfo : public NetEntry {
 public:
  enum class Kind { ONE_RESULT = 0, TUPLE_RESULT = 1 };  // several results have a tuple type
  using enum Kind;

  Kind kind;
  int position;         // 0-based position in the list of its kind
  EcType* param_type;   // a tuple type when there are several parameters
  EcType* result_type;  // a tuple type when there are several results
  ItemList* params;     // name and type symbols alternating, as declared
  ItemList* results;

  FuncInfo(Kind kind, int position, EcType* param_type, EcType* result_type, ItemList* params, ItemList* results);
};

// The entries indexed by symbol: a chunk array of NetEntry pointers.
class IdentTable : public ChunkArray {
 public:
  explicit IdentTable(int chunk_size) : ChunkArray(chunk_size) {}

  NetEntry* get(int i) const { return static_cast<NetEntry*>(ChunkArray::get(i)); }  // null when empty
  void set(int i, NetEntry* e) { ChunkArray::set(i, e); }
};

// One ec program.
class Net {
 public:
  static const int IDENT_CHUNK = 200;

  explicit Net(SymbolTable* symbols);
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;
  virtual ~Net() = default;

  // Types.
  EcType* base_type(int symbol);
  EcType* tuple_type(ItemList* names);
  EcType* tuple_type(int count, const ListWord* names);
  // The type whose name() is w: a tuple type's member list or a type symbol.
  EcType* type_of_name(ListWord w);

  // Declarations.
  void declare_type(int symbol);
  void declare_enum_type(int symbol, ItemList* constants);
  void declare_const(int symbol, EcType* type, int clock);
  void declare_function(int symbol, EcType* param_type, EcType* result_type, ItemList* params, ItemList* results);
  void declare_input(int symbol, EcType* type, int clock);
  void declare_output(int symbol, EcType* type, int clock);
  void declare_local(int symbol, EcType* type, int clock);
  void declare_assert(Exp* e);
  Exp* named_const(int symbol);
  Exp* int_literal(int symbol);
  Exp* real_literal(int symbol);
  void set_node_name(int symbol) { node_sym_ = symbol; }

  // Definitions. The identifier must be a declared output or local; anything
  // else ends with a fatal error naming it.
  void define(int symbol, Exp* e);
  void define_tuple(ItemList* names, Exp* e);
  void define_tuple_member(int symbol, ItemList* names, Exp* e, int i);

  // Lookups: null when the symbol has no entry of that sort.
  IdentInfo* ident_info(int symbol);
  FuncInfo* func_info(int symbol);
  EcType* ident_type(int symbol) { return ident_info(symbol)->type; }
  const char* ident_name(int symbol) const { return symbols_->name(symbol); }
  int node_name() const { return node_sym_; }
  EcType* bool_type() const { return bool_t_; }
  EcType* int_type() const { return int_t_; }
  EcType* real_type() const { return real_t_; }
  Exp* true_exp() const { return true_node_; }
  Exp* false_exp() const { return false_node_; }
  Exp* bottom_exp() const { return bottom_node_; }
  Exp* nil_exp() const { return nil_node_; }
  int base_clock() const { return base_clk_; }
  SymbolTable* symbol_table() const { return symbols_; }
  ItemList* inputs() const { return input_list_; }
  ItemList* outputs() const { return output_list_; }
  ItemList* locals() const { return local_list_; }
  ItemList* assertions() const { return assert_list_; }
  int nb_inputs() const { return input_count_; }
  int nb_outputs() const { return output_count_; }
  int nb_locals() const { return local_count_; }
  int nb_assertions() const { return assert_count_; }
  // Declared and enumerated constants, one-result and tuple-result functions,
  // declared type names: symbol lists in declaration order.
  ItemList* constants() const { return const_list_; }
  ItemList* functions() const { return func_list_; }
  ItemList* tuple_functions() const { return tuple_func_list_; }
  ItemList* type_names() const { return type_names_; }
  int nb_types() const { return type_count_; }
  int nb_constants() const { return const_count_; }
  int nb_functions() const { return func_count_; }
  int nb_tuple_functions() const { return tuple_func_count_; }
  // Every interned type, the newest first (linked by EcType::next).
  EcType* types() const { return types_; }
  const IdentTable& ident_table() const { return idents_; }

  // The owner of the network's list cells.
  ListCells& list_cells() { return cells_; }

  // A new node owned by this network, made by the Exp constructor that
  // takes these arguments; it lives as long as the network.
  template <class... Args>
  Exp* new_node(Args&&... args) {
    nodes_.push_back(std::make_unique<Exp>(std::forward<Args>(args)...));
    return nodes_.back().get();
  }

  // New unshared nodes.
  Exp* make_unary(OperatorCode op, Exp* a) { return new_node(op, a); }
  Exp* make_unary_int(OperatorCode op, Exp* a, int k) { return new_node(op, a, k); }
  Exp* make_binary(OperatorCode op, Exp* a, Exp* b) { return new_node(op, a, b); }
  Exp* make_ternary(OperatorCode op, Exp* a, Exp* b, Exp* c) { return new_node(op, a, b, c); }
  Exp* make_nary(OperatorCode op, CountedList* list) { return new_node(op, list); }
  Exp* make_nary(OperatorCode op, int count, Exp* const* operands) { return new_node(op, count, operands); }

  // Type and clock of any node, memoised in the node.
  EcType* type(Exp* e);
  int clock(Exp* e);

  // Prints e on standard output (width 80), guarded against cycles.
  void print_exp(Exp* e);
  // Writes a type as ec text: its name, or "(t1, t2)" for a tuple type.
  void print_type(PtyStream* out, const EcType* t);

 private:
  EcType* bool_t_ = nullptr;
  EcType* int_t_ = nullptr;
  EcType* real_t_ = nullptr;
  int base_clk_ = 0;  // the symbol "true"
  Exp* true_node_ = nullptr;
  Exp* false_node_ = nullptr;
  Exp* bottom_node_ = nullptr;
  Exp* nil_node_ = nullptr;
  SymbolTable* symbols_ = nullptr;
  int node_sym_ = 0;  // the program node's name
  IdentTable idents_;
  // Symbol lists, in declaration order.
  ItemList* input_list_ = nullptr;
  ItemList* output_list_ = nullptr;
  ItemList* local_list_ = nullptr;
  ItemList* assert_list_ = nullptr;
  ItemList* const_list_ = nullptr;       // declared and enumerated constants
  ItemList* func_list_ = nullptr;        // one-result functions
  ItemList* tuple_func_list_ = nullptr;  // tuple-result functions
  int input_count_ = 0;
  int output_count_ = 0;
  int local_count_ = 0;
  int assert_count_ = 0;
  int type_count_ = 0;
  int const_count_ = 0;
  int func_count_ = 0;
  int tuple_func_count_ = 0;
  ItemList* type_names_ = nullptr;  // declared type names, in declaration order
  EcType* types_ = nullptr;         // every interned type, the newest first
  // Everything the network made, for as long as it lives.
  std::vector<std::unique_ptr<Exp>> nodes_;
  std::vector<std::unique_ptr<EcType>> type_store_;
  std::vector<std::unique_ptr<IdentInfo>> ident_store_;
  std::vector<std::unique_ptr<FuncInfo>> func_store_;
  ListCells cells_;

  EcType* new_type(std::unique_ptr<EcType> t);
  void enter(int symbol, NetEntry* e);
  IdentInfo* declare_variable(int symbol, IdentInfo::Kind kind, EcType* type, int clock);
  Exp* literal(int symbol, IdentInfo::Kind kind, EcType* type);
};
