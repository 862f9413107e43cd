/*
 * Loads a program through the program interface with the simulator's grammar, then turns its
 * normalised network into a graph of evaluation items. Inputs, outputs and assertions each get an
 * item, and each node reached below them gets one item attached under a fresh build mark, so a
 * shared node yields a shared item. Building runs depth first over an explicit stack of frames:
 * open_item creates a node's item and pushes a frame for its operands, and the loop in
 * build_eval_item fills those operands in. INIT and LAST items are listed as memories, which
 * end_step advances in two passes after each step, while reset_eval_net walks back from the
 * assertions and outputs and sets time to 0.
 */
#include "simulator/eval_net.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "eclib/error.h"
#include "eclib/messages.h"
#include "eclib/ptystream.h"
#include "simulator/sim_opcodes.h"
#include "simulator/ec_sim_parser.hpp"

// The loader and the builder have printed what went wrong.
EvalNet::EvalNet(const char* file_name) {
  if (load_and_build(file_name) != 0) throw EcError(EcErrorKind::User, "", 1);
}

int EvalNet::load_and_build(const char* file_name) {
  // Building reads the loaded network, so a failed load stops before any item is made.
  if (load(file_name) != 0) return 1;
  return build_eval_items();
}

// The program interface's loading, with the simulator's grammar.
int EvalNet::load(const char* file_name) {
  EcLoadOptions options;
  options.grammar = ecsimparse;
  if (PNetInterface::load(file_name, options) != 0) {
    fprintf(stderr, "syntax errors...\n");
    return 1;
  }
  // An empty file parses; without a node there is nothing to simulate, and
  // the session needs the node's name for its windows.
  if (node_name() == 0) fatal_error("no node to simulate");
  return 0;
}

// Symbol 0, or any negative value, gives the empty text without a table lookup.
const char* EvalNet::symbol_text(int symbol) const { return symbol > 0 ? symbol_table()->name(symbol) : ""; }

int EvalNet::type_symbol(const EcType* t) { return t->name_sym; }

template <class T, class... Args>
T* EvalNet::make(Args... args) {
  T* item = new T(args...);
  // Every item is owned here, so the raw pointers held in operands and in the item lists stay
  // valid as long as the net lives.
  owned.emplace_back(item);
  return item;
}

// Types are compared by identity with the three base types; every other type counts as extern.
int EvalNet::kind_of(EcType* t) {
  if (t == bool_type()) return KIND_BOOL;
  if (t == int_type()) return KIND_INT;
  if (t == real_type()) return KIND_REAL;
  return KIND_EXTERN;
}

EvalItem* EvalNet::attached(Exp* e) const {
  // Only nodes carrying this build's mark have an item, so the mark is checked before the
  // attribute is read.
  return e->is_marked(build_mark) ? static_cast<EvalItem*>(e->find_attribute(build_mark)) : nullptr;
}

void EvalNet::attach(Exp* e, EvalItem* item) {
  // Attaching before the operands are built lets open_item reuse the item: a shared node, or a
  // cycle that runs back through a LAST node, ends at this same item.
  e->set_mark(build_mark);
  e->set_attribute(build_mark, item);
}

namespace {

template <template <int> class T>
EvalItem* by_kind(int kind, int type_sym) {
  switch (kind) {
    case KIND_BOOL:
      return new T<KIND_BOOL>();
    case KIND_INT:
      return new T<KIND_INT>();
    case KIND_REAL:
      return new T<KIND_REAL>();
    default:
      return new T<KIND_EXTERN>(type_sym);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The whole graph

void EvalNet::clocked_nodes(Exp* e, Exp*& value, Exp*& clock) {
  // For IF(k, x, bottom) the value is x on clock k; any other node is its own value on the base
  // clock, true.
  const bool on_clock = e->op == IF_n && e->args[2] == bottom_exp();
  value = on_clock ? e->args[1] : e;
  clock = on_clock ? e->args[0] : true_exp();
}

bool EvalNet::build_clocked(Exp* e, EvalItem*& value, EvalItem*& clock) {
  Exp *x, *k;
  clocked_nodes(e, x, k);
  value = build_eval_item(x);
  // The clock is built only when the value was, and a null from either makes the result false.
  clock = value ? build_eval_item(k) : nullptr;
  return value && clock;
}

int EvalNet::build_eval_items() {
  // A fresh mark, so that items attached by an earlier build are not found again.
  build_mark = new_mark();
  for (int i = 0; i < nb_inputs(); i++) {
    EvalItem* item = build_eval_item(input(i));
    if (!item) return 1;
    input_items.push_back(item);
  }
  memories.clear();
  for (int i = 0; i < nb_outputs(); i++) {
    Exp* e = output(i);
    EvalItem *value, *clock;
    if (!build_clocked(e, value, clock)) return 1;
    EcType* t = type(e);
    // The output item's kind comes from the type of the whole output expression; its operands are
    // the value, then the clock.
    EvalItem* out = by_kind<OutputEI>(kind_of(t), type_symbol(t));
    owned.emplace_back(out);
    out->operands = {value, clock};
    output_items.push_back(out);
  }
  for (int i = 0; i < nb_assertions(); i++) {
    Exp* e = assertion(i);
    EvalItem *value, *clock;
    if (!build_clocked(e, value, clock)) return 1;
    // The type is checked only after the operands are built; on failure those items stay owned and
    // attached.
    if (type(e) != bool_type()) {
      fprintf(stderr, "Assertions must be boolean expressions");
      return 1;
    }
    OUTPUT_bool_EI* a = make<OUTPUT_bool_EI>();
    a->operands = {value, clock};
    assertion_items.push_back(a);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// One node

// An item whose operands are being built: the nodes of its operands are the
// operands of `args_of`, or else the two nodes in `pair`.
struct EvalNet::BuildFrame {
  EvalItem* item;
  Exp* args_of;
  Exp* pair[2];
  // Number of operands to build: the arity of `args_of`, or up to 2 with `pair`.
  int count;
  // Index of the next operand to build; the frame is done when it equals `count`.
  int next;
  bool memory;  // joins the memory list once its operands are built
  Exp* child(int k) const { return args_of ? args_of->args[k] : pair[k]; }
};

// Depth first, operand by operand, with an explicit stack: a chain of locals
// or of memories as long as the program gives no native recursion. Items are
// created, and memories listed, in the order of a recursive descent.
EvalItem* EvalNet::build_eval_item(Exp* e) {
  std::vector<BuildFrame> pending;
  EvalItem* root = open_item(e, pending);
  if (!root) return nullptr;
  while (!pending.empty()) {
    BuildFrame& f = pending.back();
    // A frame is popped only after all of its operands are built, so a LAST item joins the memory
    // list after every memory below it.
    if (f.next == f.count) {
      if (f.memory) memories.push_back(f.item);
      pending.pop_back();
      continue;
    }
    EvalItem* parent = f.item;
    // The parent and the index are copied out of f before open_item, because a push may grow the
    // vector and leave f dangling.
    int k = f.next++;
    Exp* node = f.child(k);
    EvalItem* x = open_item(node, pending);  // may move f
    // Returns null at the first failure; items already built stay owned and attached.
    if (!x) return nullptr;
    parent->operands[k] = x;
  }
  return root;
}

// The item of node e, attached to it; an item with operands to build goes on
// `pending`. Null on failure.
EvalItem* EvalNet::open_item(Exp* e, std::vector<BuildFrame>& pending) {
  // An attached node returns its item without a new frame, so each node is built at most once.
  if (e->is_marked(build_mark)) return attached(e);
  SimOp op = sim_op(e->op);
  // Constants have no operands to build, so no frame is pushed.
  if (op == SimOp::CONST_n) return build_constant(e);
  if (op == SimOp::CALL_n) return build_call(e, pending);
  if (op == SimOp::LAST_n) {
    EcType* t = type(e);
    EvalItem* m = by_kind<BlastEI>(kind_of(t), type_symbol(t));
    owned.emplace_back(m);
    attach(e, m);
    // (flow, clock) as for an output, the flow built first.
    BuildFrame f{m, nullptr, {nullptr, nullptr}, 2, 0, true};
    // The LAST node's single operand is split into flow and clock, as for an output.
    clocked_nodes(e->args[0], f.pair[0], f.pair[1]);
    pending.push_back(f);
    return m;
  }
  EvalItem* item = new_item(e);
  if (!item) return nullptr;
  attach(e, item);
  // Nodes of arity 0 need no frame.
  if (e->arity > 0) pending.push_back({item, e, {nullptr, nullptr}, e->arity, 0, false});
  return item;
}

// The item of a node that the common tail completes with one item per operand.
EvalItem* EvalNet::new_item(Exp* e) {
  SimOp op = sim_op(e->op);
  int node_kind = kind_of(type(e));
  // Kind of operand k, for operators whose item depends on their operands rather than on their
  // result.
  auto by_first = [&](int k) { return kind_of(type(e->args[k])); };
  switch (op) {
    case SimOp::INPUT_n: {
      EcType* t = type(e);
      switch (node_kind) {
        case KIND_BOOL:
          return make<INPUT_bool_EI>(e->ident);
        case KIND_INT:
          return make<INPUT_int_EI>(e->ident);
        case KIND_REAL:
          return make<INPUT_double_EI>(e->ident);
        default:
          return make<INPUT_extern_EI>(e->ident, type_symbol(t));
      }
    }
    case SimOp::INIT_n: {
      INIT_bool_EI* m = make<INIT_bool_EI>();
      // INIT items are listed at creation, unlike LAST items, which are listed once their operands
      // are built.
      memories.push_back(m);
      return m;
    }
    case SimOp::NOT_n:
      return make<NOT_bool_EI>();
    case SimOp::UMINUS_n:
      if (node_kind == KIND_INT) return make<UMINUS_int_EI>();
      return make<UMINUS_double_EI>();
    case SimOp::AND_n:
      return make<AND_bool_EI>();
    case SimOp::OR_n:
      return make<OR_bool_EI>();
    case SimOp::IMPL_n:
      return make<IMPL_bool_EI>();
    case SimOp::XOR_n:
      // Exclusive or is built as boolean inequality.
      return make<NE_bool_EI>();
    case SimOp::EQUAL_n:
    case SimOp::NEQ_n: {
      bool eq = op == SimOp::EQUAL_n;
      // The result is boolean either way, so the item is chosen by the kind of operand 1.
      switch (by_first(1)) {
        case KIND_BOOL:
          return eq ? static_cast<EvalItem*>(make<EQ_bool_EI>()) : make<NE_bool_EI>();
        case KIND_INT:
          return eq ? static_cast<EvalItem*>(make<EQ_int_EI>()) : make<NE_int_EI>();
        case KIND_REAL:
          return eq ? static_cast<EvalItem*>(make<EQ_double_EI>()) : make<NE_double_EI>();
        default: {
          int s = type_symbol(type(e->args[1]));
          return eq ? static_cast<EvalItem*>(make<EQ_extern_EI>(s)) : make<NE_extern_EI>(s);
        }
      }
    }
    case SimOp::GTE_n:
      // An int operand gives the int comparison; any other kind gives the double one.
      if (by_first(0) == KIND_INT) return make<GE_int_EI>();
      return make<GE_double_EI>();
    case SimOp::GT_n:
      if (by_first(0) == KIND_INT) return make<GT_int_EI>();
      return make<GT_double_EI>();
    case SimOp::LTE_n:
      if (by_first(0) == KIND_INT) return make<LE_int_EI>();
      return make<LE_double_EI>();
    case SimOp::LT_n:
      if (by_first(0) == KIND_INT) return make<LT_int_EI>();
      return make<LT_double_EI>();
    // DIV, and SLASH on ints, both give the integer division item.
    case SimOp::DIV_n:
      return make<DIV_int_EI>();
    case SimOp::MOD_n:
      return make<MOD_int_EI>();
    case SimOp::MINUS_n:
      if (node_kind == KIND_INT) return make<MINUS_int_EI>();
      return make<MINUS_double_EI>();
    case SimOp::PLUS_n:
      if (node_kind == KIND_INT) return make<PLUS_int_EI>();
      return make<PLUS_double_EI>();
    case SimOp::TIMES_n:
      if (node_kind == KIND_INT) return make<TIMES_int_EI>();
      return make<TIMES_double_EI>();
    case SimOp::SLASH_n:
      if (node_kind == KIND_INT) return make<DIV_int_EI>();
      return make<DIV_double_EI>();
    case SimOp::IF_n: {
      // The item's kind comes from the then branch, operand 1, not from the condition.
      EcType* t = type(e->args[1]);
      EvalItem* c = by_kind<CondEI>(kind_of(t), type_symbol(t));
      owned.emplace_back(c);
      return c;
    }
    case SimOp::NOR_n:
      // These take any number of operands, so the item is given the arity.
      return make<NOR_bool_EI>(e->arity);
    case SimOp::DIESE_n:
      return make<DIESE_bool_EI>(e->arity);
    default:
      fprintf(stderr, "unexpected operator: %s\n", sim_op_name(op));
      return nullptr;
  }
}

EvalItem* EvalNet::build_constant(Exp* e) {
  EvalItem* item = nullptr;
  EvalValue v;
  // true and false are recognised by identity; v.i is 1 for true and 0 for false.
  if (e == true_exp() || e == false_exp()) {
    v.i = e == true_exp();
    item = make<CONST_bool_EI>(v);
  } else {
    IdentInfo* info = e->ident ? ident_info(e->ident) : nullptr;
    EcType* t = type(e);
    auto is = [info](IdentInfo::Kind k) { return info != nullptr && info->kind == k; };
    if ((is(IdentInfo::DECLARED_CONST) || is(IdentInfo::ENUM_CONST)) && kind_of(t) == KIND_EXTERN) {
      // The value of a declared or enumerated extern constant is its identifier symbol, which
      // symbol_text turns back into text.
      v.i = e->ident;
      item = make<CONST_extern_EI>(v, type_symbol(t));
    } else if (is(IdentInfo::INT_LITERAL)) {
      v.i = info->int_value();
      item = make<CONST_int_EI>(v);
    } else if (is(IdentInfo::REAL_LITERAL)) {
      v.d = info->real_value();
      item = make<CONST_double_EI>(v);
    } else {
      // Named constants other than true and false, and declared constants
      // of a base type, which have no value in the program.
      fprintf(stderr, "unexpected constant\n");
      return nullptr;
    }
  }
  // Only a successful constant is attached; a failure leaves the node unmarked.
  attach(e, item);
  return item;
}

// ---------------------------------------------------------------------------
// Built-in functions

namespace {

struct Unary {
  const char* name;
  double (*function)(double);
};

// Searched by name in build_call for a call of one real argument with a real result.
const Unary math_functions[] = {
    {"cos", ::cos},   {"sin", ::sin},   {"tan", ::tan},   {"acos", ::acos},   {"asin", ::asin}, {"atan", ::atan},
    {"cosh", ::cosh}, {"sinh", ::sinh}, {"tanh", ::tanh}, {"exp", ::exp},     {"log", ::log},   {"log10", ::log10},
    {"sqrt", ::sqrt}, {"fabs", ::fabs}, {"ceil", ::ceil}, {"floor", ::floor},
};

// "function f(x : int; y : real) returns (z : real);"
void print_declaration(PtyStream* out, FuncInfo* f, int name, const SymbolTable* symbols) {
  auto list = [&](ItemList* l) {
    for (int i = 0; l; l = l->next(), i++) {
      // The list alternates name and type symbols: for x, int, y, real the output is "x : int; y :
      // real".
      const char* text = symbols->name(static_cast<int>(l->value()));
      if (i % 2 == 0)
        out->printf("%s%s", i ? "; " : "", text);
      else
        out->printf(" : %s", text);
    }
  };
  out->printf("function %s(", symbols->name(name));
  // Without function information the lists are left empty, giving "function f() returns ();".
  if (f) list(f->params);
  out->printf(") returns (");
  if (f) list(f->results);
  out->printf(");");
  out->newline();
}

}  // namespace

// A call has one operand: its argument, or a tuple of its arguments (on a
// clock other than the base clock, IF(k, tuple, bottom)). The arguments
// become the item's operands.
EvalItem* EvalNet::build_call(Exp* e, std::vector<BuildFrame>& pending) {
  Exp* arg = e->args[0];
  // Only a clocked tuple is unwrapped; a clocked single argument stays whole and becomes the one
  // operand.
  if (arg->op == IF_n && arg->args[2] == bottom_exp() && arg->args[1]->op == TUPLE_n) arg = arg->args[1];
  std::vector<Exp*> args;
  if (arg->op == TUPLE_n)
    args.assign(arg->args.begin(), arg->args.begin() + arg->arity);
  else
    args.push_back(arg);

  int f = e->function_name();
  int result = kind_of(type(e));
  // A function is identified by comparing its symbol with the symbol looked up for a name.
  auto is = [&](const char* name) { return symbol_table()->lookup("%s", name) == f; };
  auto args_are = [&](int kind) {
    for (Exp* a : args)
      if (kind_of(type(a)) != kind) return false;
    return true;
  };
  EvalItem* item = nullptr;
  // The argument count and the kinds are checked as well as the name: real2int applied to an int
  // argument finds no item.
  if (args.size() == 1 && result == KIND_INT && args_are(KIND_REAL) && is("real2int")) {
    item = make<REAL2INT_int_EI>();
  } else if (args.size() == 1 && result == KIND_REAL && args_are(KIND_INT) && is("int2real")) {
    item = make<INT2REAL_double_EI>();
  } else if (args.size() == 1 && result == KIND_REAL && args_are(KIND_REAL)) {
    // No matching name leaves the item null, which ends as an unsupported function.
    for (const Unary& u : math_functions)
      if (is(u.name)) {
        item = make<UFUNC_double_EI>(u.function);
        break;
      }
  } else if (args.size() == 2 && result == KIND_REAL && args_are(KIND_REAL) && is("pow")) {
    // The cast selects the double overload of pow.
    item = make<BFUNC_double_EI>(static_cast<double (*)(double, double)>(::pow));
  }
  if (!item) {
    fprintf(stderr, "Unsupported function :\n");
    {
      // The stream is confined to a block so its lifetime ends before fatal_error is called.
      PtyStream out(stderr, 80);
      print_declaration(&out, norm_net()->func_info(f), f, symbol_table());
    }
    fatal_error("%s", "");
  }
  attach(e, item);
  // pair[0] holds the single argument; with a tuple, args_of takes over and count is the tuple's
  // arity.
  BuildFrame frame{item, nullptr, {arg, nullptr}, static_cast<int>(args.size()), 0, false};
  if (arg->op == TUPLE_n) frame.args_of = arg;
  pending.push_back(frame);
  return item;
}

// ---------------------------------------------------------------------------
// Between steps

void EvalNet::end_step() {
  // Every compute_next runs before any rewrite, so each memory computes from the values of the
  // finished step.
  for (EvalItem* m : memories) m->compute_next(time);
  for (EvalItem* m : memories) m->rewrite();
  step_in_progress = 0;
}

void EvalNet::reset_eval_net() {
  // Resetting walks from the assertions and outputs only; inputs are reached through them if at
  // all.
  for (EvalItem* a : assertion_items) reset_walk(a);
  for (EvalItem* o : output_items) reset_walk(o);
  step_in_progress = 0;
  time = 0;
}
