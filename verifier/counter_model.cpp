/*
 * Writes a counter-model as program text: declarations of the program's types, constants and
 * functions, a main node computing each memory's next value from its pre-state, an assertion node
 * whose output says whether the inputs follow a scenario given as one BDD per time step, and an
 * oracle node that outputs true. FreshNames picks names the program does not use and returns the
 * same name again for the same purpose and base. Each node writer resets the tuple locals,
 * rewrites expressions with rename_memories, then prints declarations before equations. write_file
 * commits its atomic file only after everything is written.
 */
#include "verifier/counter_model.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eclib/atomic_file.h"
#include "eclib/error.h"
#include "eclib/messages.h"

namespace {

// Base names of the three memory name families, in the order name_memories passes them on: IN,
// OUT, then pre-state.
const char* kFamilies[3] = {"StateVariableIN", "StateVariableOUT", "PreStateVariable"};

// Joins base and index with an underscore: indexed("TimeStep", 3) is TimeStep_3.
std::string indexed(const char* base, long long k) { return std::string(base) + "_" + std::to_string(k); }

}  // namespace

// ---------------------------------------------------------------- names

bool FreshNames::taken(const std::string& name, bool variables_only) {
  // Names already handed out count as taken, so no two purposes or bases receive the same name.
  if (made_.count(name)) return true;
  // Symbol 0 means the symbol table has no such name; the name goes through a %s format so its
  // characters are not read as directives.
  int symbol = program_->symbol_table()->lookup("%s", name.c_str());
  if (symbol == 0) return false;
  // With variables_only, just inputs and locals block a name, so it may coincide with a type,
  // function or node name.
  if (variables_only) {
    IdentInfo* info = program_->norm_net()->ident_info(symbol);
    return info && (info->kind == IdentInfo::INPUT || info->kind == IdentInfo::LOCAL);
  }
  // Any name the program declares, including its node, types and functions.
  if (symbol == program_->node_name()) return true;
  if (program_->norm_net()->ident_info(symbol) || program_->norm_net()->func_info(symbol)) return true;
  for (ItemList* l = program_->norm_net()->type_names(); l; l = l->next())
    if (int(l->value()) == symbol) return true;
  return false;
}

// The purpose/base key caches the result, so repeat calls agree; otherwise suffixes are tried in
// turn: if ok is taken, ok_1, then ok_2.
std::string FreshNames::fresh(const std::string& base, const char* purpose) {
  std::string key = std::string(purpose) + "/" + base;
  auto it = kept_.find(key);
  if (it != kept_.end()) return it->second;
  std::string name = base;
  for (int k = 1; taken(name); k++) name = base + "_" + std::to_string(k);
  made_.insert(name);
  return kept_[key] = name;
}

// Same as fresh, but checks only against handed-out names and the program's input and local
// variables.
std::string FreshNames::fresh_among_variables(const std::string& base, const char* purpose) {
  std::string key = std::string(purpose) + "/" + base;
  auto it = kept_.find(key);
  if (it != kept_.end()) return it->second;
  std::string name = base;
  for (int k = 1; taken(name, true); k++) name = base + "_" + std::to_string(k);
  made_.insert(name);
  return kept_[key] = name;
}

void name_memories(PNetInterface* program, FreshNames& names) {
  // Memory names are set once; as many IN names as memories means they exist already, which also
  // holds with no memories.
  if (int(program->in_names().size()) == program->nb_memories()) return;
  std::vector<int> families[3];
  // Family-major order: all IN names, then all OUT names, then all pre-state names, each interned
  // so later symbol lookups see it; memory 0 first tries StateVariableIN_0.
  for (int f = 0; f < 3; f++)
    for (int k = 0; k < program->nb_memories(); k++)
      families[f].push_back(program->intern(names.fresh(indexed(kFamilies[f], k), "memory").c_str()));
  program->set_memory_names(std::move(families[0]), std::move(families[1]), std::move(families[2]));
}

void check_counter_model_file(const char* input, const char* output) {
  struct stat in_stat, out_stat;
  // Equal paths are caught first; otherwise device and inode catch two paths to one file. If
  // either stat fails, as for an output that does not exist yet, only path equality counts.
  bool same = std::strcmp(input, output) == 0;
  if (!same && stat(input, &in_stat) == 0 && stat(output, &out_stat) == 0)
    same = in_stat.st_dev == out_stat.st_dev && in_stat.st_ino == out_stat.st_ino;
  if (same) fatal_error("the counter-model file '%s' is the input file", output);
}

// ---------------------------------------------------------------- writer

CounterModelWriter::CounterModelWriter(PNetInterface* program, FreshNames* names,
                                       const std::vector<std::string>& var_names,
                                       const std::vector<std::string>& condition_names)
    : program_(program),
      names_(names),
      var_names_(var_names),
      condition_names_(condition_names),
      from_conditions_(program->norm_net()->nb_locals()),
      from_memories_(program->norm_net()->nb_locals()) {
  name_memories(program_, *names_);
  // from_conditions_ collects the locals the conditions read and from_memories_ those each
  // memory's node reads; both are indexed by rank in the locals list.
  mark_locals_from_conditions(program_, from_conditions_);
  for (int k = 0; k < program_->nb_memories(); k++)
    mark_locals(program_, memory_node(program_, k), from_memories_, false);
  // One entry per local rank, empty meaning no dummy. Only non-Boolean locals read by the
  // conditions get one; they become parameters tied to their locals in the assertion node.
  dummy_names_.assign(from_conditions_.nodes.size(), "");
  int rank = 0;
  for (ItemList* l = program_->norm_net()->locals(); l; l = l->next(), rank++)
    if (from_conditions_.marked(rank) && program_->ident_type(int(l->value())) != program_->bool_type())
      dummy_names_[rank] = names_->fresh(std::string("DUMMY_") + program_->ident_name(int(l->value())), "dummy local");
  dummy_output_ = names_->fresh("DUMMY_output", "dummy output");
  dummy_input_ = names_->fresh("DUMMY_input", "dummy input");
  // These are only node outputs, so they need to avoid variable names alone.
  relevant_ = names_->fresh_among_variables("relevant", "relevant");
  ok_ = names_->fresh_among_variables("ok", "ok");
}

void CounterModelWriter::print_type(PtyStream* out, EcType* t) { program_->norm_net()->print_type(out, t); }

void CounterModelWriter::print_type_of_symbol(PtyStream* out, int symbol) {
  print_type(out, program_->ident_type(symbol));
}

// Copies e with memory reads replaced by inputs naming their pre-state values. A named node below
// the top prints as its name, so it is copied with its identifier and not renamed; top = true
// expands the root even when named. A projection becomes the member it selects: component k of
// tuple t is t.members[k - 1]. Boolean state variable k maps to pre_names()[k - 1], extra memory b
// to the entry after all state variables. Leaves are shared, not copied.
Exp* CounterModelWriter::rename_memories(Exp* e, bool top) {
  bool named_use = e->ident != 0 && !top;
  if (!named_use && e->op == PROJ_n) {
    const TupleLocal& t = tuples_[tuple_of(e->arg(0))];
    int k = e->projection_order();
    return program_->norm_net()->new_node(INPUT_n, program_->intern(t.members[k - 1].c_str()), t.types[k - 1]);
  }
  if (!named_use) {
    if (int k = program_->statevar_index(e)) {
      int symbol = program_->pre_names()[k - 1];
      return program_->norm_net()->new_node(INPUT_n, symbol, program_->bool_type());
    }
    if (int b = extra_memory_index(program_, e)) {
      int symbol = program_->pre_names()[program_->nb_statevars() + b - 1];
      return program_->norm_net()->new_node(INPUT_n, symbol, program_->type(e));
    }
  }
  if (is_leaf_op(e->op)) return e;
  std::vector<Exp*> operands;
  for (int i = 0; i < e->arity; i++) operands.push_back(rename_memories(e->arg(i), false));
  Exp* copy = program_->norm_net()->new_node(e->op, e->arity, operands.data());
  copy->extra = e->extra;
  copy->int_coefs = e->int_coefs;
  copy->int_const = e->int_const;
  copy->fract_coefs = e->fract_coefs;
  copy->fract_const = e->fract_const;
  copy->type_memo = e->type_memo;
  copy->clock_memo = e->clock_memo;
  copy->ident = named_use ? e->ident : 0;
  return copy;
}

// Tuples are memoized per expression pointer until start_node. The index is taken after renaming
// the definition, because nested tuples it projects register first and take lower indices. A
// non-tuple type yields one member. Member names come from fresh with a fixed base such as
// TUPLE_0_1, so an index gets the same name in every node.
int CounterModelWriter::tuple_of(Exp* e) {
  auto it = tuple_index_.find(e);
  if (it != tuple_index_.end()) return it->second;
  TupleLocal t;
  t.definition = rename_memories(e, false);
  EcType* type = program_->type(e);
  NormNet* net = program_->norm_net();
  const int n = type->tuple ? ItemList::length(type->members) : 1;
  const int index = int(tuples_.size());
  for (int k = 1; k <= n; k++) {
    std::string base = "TUPLE_" + std::to_string(index) + "_" + std::to_string(k);
    t.members.push_back(names_->fresh(base, "tuple member"));
    t.types.push_back(type->tuple ? net->type_of_name(type->member(k)) : type);
  }
  tuples_.push_back(std::move(t));
  tuple_index_[e] = index;
  return index;
}

// Called before each node's renaming, as tuple members are declared and defined within one node.
void CounterModelWriter::start_node() {
  tuples_.clear();
  tuple_index_.clear();
}

void CounterModelWriter::write_tuple_declarations(PtyStream* out) {
  for (const TupleLocal& t : tuples_)
    for (size_t k = 0; k < t.members.size(); k++) {
      out->printf("   %s : ", t.members[k].c_str());
      print_type(out, t.types[k]);
      out->printf(";\n");
    }
}

void CounterModelWriter::write_tuple_equations(PtyStream* out) {
  if (tuples_.empty()) return;
  out->printf("\n   -- Tuples\n");
  for (const TupleLocal& t : tuples_) {
    out->printf("   (");
    for (size_t k = 0; k < t.members.size(); k++) out->printf("%s%s", k ? ", " : "", t.members[k].c_str());
    out->printf(") = ");
    t.definition->print_def(out, program_->symbol_table());
    out->printf(";\n");
  }
}

// A clocked memory keeps its value while its clock is off.
Exp* CounterModelWriter::next_value(Exp* memory) {
  // A clocked memory has the form if c then v else bottom; it becomes if c then v else its own
  // pre-state, with top = true so the memory is replaced even when named.
  Exp* x = memory->arg(0);
  if (x->op == IF_n && x->arity == 3 && x->arg(2) == program_->bottom_exp()) {
    Exp* pre = rename_memories(memory, true);
    return program_->norm_net()->new_node(IF_n, rename_memories(x->arg(0), false), rename_memories(x->arg(1), false),
                                          pre);
  }
  return rename_memories(x, true);
}

void CounterModelWriter::add_linear_condition(const std::string& name, Exp* comparison) {
  // Linear conditions are only collected here; write_assertion_node spells and defines them.
  linear_.emplace_back(name, comparison);
}

Exp* CounterModelWriter::literal(bool real, long long magnitude) {
  NormNet* net = program_->norm_net();
  // The magnitude is interned as its text, a real with .0 appended: 3 gives 3.0.
  if (real) return net->real_literal(program_->symbol_table()->intern("%lld.0", magnitude));
  return net->int_literal(program_->symbol_table()->intern("%lld", magnitude));
}

// The nodes that rename_memories made are copies of their own, so their
// operands are replaced in place; named nodes print as their names and
// leaves as themselves.
Exp* CounterModelWriter::spell_linear(Exp* e) {
  // Combinations are expanded into explicit sums; other operators keep their node and get their
  // operands rewritten.
  if (is_leaf_op(e->op) || e->ident != 0) return e;
  NormNet* net = program_->norm_net();
  if (!is_lincomb_op(e->op)) {
    for (int i = 0; i < e->arity; i++) e->args[i] = spell_linear(e->args[i]);
    return e;
  }
  // RCL_n combinations carry fraction coefficients and constant; any other combination uses
  // integer ones with denominator 1.
  const bool real = e->op == RCL_n;
  // c as a literal of the combination's type, a fraction as a quotient.
  auto coefficient = [&](long long num, long long den) {
    // Magnitude first, then divided by a real denominator, then negated: -1/2 in a real sum gives
    // -(1.0 / 2.0).
    Exp* magnitude = literal(real, num < 0 ? -num : num);
    if (den != 1) magnitude = net->make_binary(SLASH_n, magnitude, literal(true, den));
    return num < 0 ? net->make_unary(UMINUS_n, magnitude) : magnitude;
  };
  Exp* sum = nullptr;
  for (int i = 0; i < e->arity; i++) {
    long long num = real ? e->fract_coefs[i].num : e->int_coefs[i];
    long long den = real ? e->fract_coefs[i].den : 1;
    Exp* operand = spell_linear(e->args[i]);
    // A real combination takes integer terms through int2real, which the
    // program then declares.
    if (real && program_->type(e->args[i]) == program_->int_type())
      operand = net->new_node(CALL_n, operand, program_->intern("int2real"));
    // A coefficient of exactly 1 writes the operand alone; the integer sum 2x + y - 3 comes out as
    // 2 * x + y + -(3).
    Exp* term = num == 1 && den == 1 ? operand : net->make_binary(TIMES_n, coefficient(num, den), operand);
    sum = sum ? net->make_binary(PLUS_n, sum, term) : term;
  }
  long long num = real ? e->fract_const.num : e->int_const;
  long long den = real ? e->fract_const.den : 1;
  // No terms leaves only the constant, printed even when 0; with terms a zero constant is left
  // out.
  if (sum == nullptr) return coefficient(num, den);
  if (num != 0) sum = net->make_binary(PLUS_n, sum, coefficient(num, den));
  return sum;
}

bool CounterModelWriter::has_dummy_locals() const {
  for (const std::string& d : dummy_names_)
    if (!d.empty()) return true;
  return false;
}

// The parameters: the program's inputs, the dummy copies of the non-Boolean
// locals the conditions read and, for the assertion and oracle nodes, the
// IN names of the memories. Separators go only between entries, so that the
// list is valid whichever groups are empty; an empty list gets one dummy
// Boolean input.
void CounterModelWriter::write_parameters(PtyStream* out, bool with_memories_in) {
  bool any = false;
  // Each entry but the first is preceded by a separator.
  auto next = [&]() {
    out->printf(any ? ";\n   " : "   ");
    any = true;
  };
  for (int i = 0; i < program_->nb_inputs(); i++) {
    next();
    int symbol = program_->input_ident(i);
    out->printf("%s : ", program_->ident_name(symbol));
    print_type_of_symbol(out, symbol);
  }
  int rank = 0;
  for (ItemList* l = program_->norm_net()->locals(); l; l = l->next(), rank++) {
    if (dummy_names_[rank].empty()) continue;
    next();
    out->printf("%s : ", dummy_names_[rank].c_str());
    print_type_of_symbol(out, int(l->value()));
  }
  if (with_memories_in) {
    // With no memories a dummy Boolean stands in for the memory inputs, so a node with memories-in
    // gets at least one parameter here.
    if (program_->nb_memories() < 1) {
      next();
      out->printf("%s: bool", dummy_input_.c_str());
    } else {
      for (int k = 0; k < program_->nb_memories(); k++) {
        next();
        out->printf("%s : ", program_->ident_name(program_->in_names()[k]));
        if (k < program_->nb_statevars())
          out->printf("bool");
        else
          print_type(out, program_->type(memory_node(program_, k)));
      }
    }
  }
  // Reached only without memories-in, inputs or dummies.
  if (!any) out->printf("   %s : bool", dummy_input_.c_str());
}

void CounterModelWriter::write_memory_list(PtyStream* out, const std::vector<int>& family, const char* prefix,
                                           const char* suffix) {
  // With no memories nothing is written, not even prefix or suffix. The first nb_statevars
  // memories are Boolean; the rest take their memory node's type.
  if (program_->nb_memories() == 0) return;
  out->printf("%s", prefix);
  for (int k = 0; k < program_->nb_memories(); k++) {
    if (k > 0) out->printf(";\n   ");
    out->printf("%s : ", program_->ident_name(family[k]));
    if (k < program_->nb_statevars())
      out->printf("bool");
    else
      print_type(out, program_->type(memory_node(program_, k)));
  }
  out->printf("%s", suffix);
}

// Types first, as constants and functions name them; an enumerated type
// lists its constants in declaration order.
void CounterModelWriter::write_declarations(PtyStream* out) {
  NormNet* net = program_->norm_net();
  const SymbolTable* symbols = program_->symbol_table();
  bool any = false;
  for (ItemList* l = net->type_names(); l; l = l->next()) {
    int symbol = int(l->value());
    EcType* t = net->base_type(symbol);
    out->printf("type %s", symbols->name(symbol));
    if (t->nb_enums > 0) {
      out->printf(" = (");
      // The enums array is read from its last index to its first.
      for (int i = t->nb_enums - 1; i >= 0; i--)
        out->printf("%s%s", i == t->nb_enums - 1 ? "" : ", ", symbols->name(t->enums[i]->symbol));
      out->printf(")");
    }
    out->printf(";\n");
    any = true;
  }
  for (ItemList* l = net->constants(); l; l = l->next()) {
    IdentInfo* info = net->ident_info(int(l->value()));
    // Only declared constants are written; one on another clock is written as const (c : t) when
    // clock.
    if (!info || info->kind != IdentInfo::DECLARED_CONST) continue;
    bool clocked = info->clock != net->base_clock();
    out->printf(clocked ? "const (%s : " : "const %s : ", symbols->name(info->symbol));
    print_type(out, info->type);
    if (clocked) out->printf(") when %s", symbols->name(info->clock));
    out->printf(";\n");
    any = true;
  }
  auto parameters = [&](ItemList* list) {
    // Parameter lists alternate name and type symbols, two items per step: a, int, b, bool prints
    // a : int; b : bool.
    for (ItemList* l = list; l; l = l->next()->next())
      out->printf("%s%s : %s", l == list ? "" : "; ", symbols->name(int(l->value())),
                  symbols->name(int(l->next()->value())));
  };
  for (ItemList* functions : {net->functions(), net->tuple_functions()}) {
    for (ItemList* l = functions; l; l = l->next()) {
      FuncInfo* f = net->func_info(int(l->value()));
      out->printf("function %s(", symbols->name(int(l->value())));
      parameters(f->params);
      out->printf(") returns (");
      parameters(f->results);
      out->printf(");\n");
      any = true;
    }
  }
  // A blank line follows the declarations only when any were written.
  if (any) out->printf("\n");
}

void CounterModelWriter::write_main_node(PtyStream* out) {
  const SymbolTable* symbols = program_->symbol_table();
  const int S = program_->nb_memories();
  out->printf("node %s_main (\n", program_->ident_name(program_->node_name()));
  write_parameters(out, false);
  out->printf("\n) returns (\n");
  if (S > 0)
    write_memory_list(out, program_->out_names(), "   ", "\n");
  else
    out->printf("   %s: bool\n", dummy_output_.c_str());
  out->printf(");\n");

  // The equations' expressions first: the tuples they project are declared
  // with the other locals.
  start_node();
  // Next values are renamed before the var section is written, because renaming registers the
  // tuples that section declares.
  std::vector<Exp*> next_values;
  for (int k = 0; k < S; k++) {
    Exp* memory = memory_node(program_, k);
    next_values.push_back(memory->op == INIT_n ? rename_memories(memory->arg(0), false) : next_value(memory));
  }
  bool any_local = false;
  std::vector<Exp*> local_definitions(from_memories_.nodes.size(), nullptr);
  for (size_t rank = 0; rank < local_definitions.size(); rank++)
    if (from_memories_.marked(int(rank))) {
      // Locals read by memories are expanded with top = true, so each definition spells its
      // expression instead of its own name.
      local_definitions[rank] = rename_memories(from_memories_.nodes[rank], true);
      any_local = true;
    }
  // var appears only if some local, memory or tuple needs a declaration.
  if (any_local || S > 0 || !tuples_.empty()) out->printf("var\n");
  if (any_local) {
    out->printf("   -- Local variables\n   ");
    bool first = true;
    int rank = 0;
    for (ItemList* l = program_->norm_net()->locals(); l; l = l->next(), rank++) {
      if (!from_memories_.marked(rank)) continue;
      if (!first) out->printf(";\n   ");
      first = false;
      out->printf("%s : ", program_->ident_name(int(l->value())));
      print_type_of_symbol(out, int(l->value()));
    }
    out->printf(";\n");
  }
  write_memory_list(out, program_->pre_names(), "   -- Pre-state\n   ", ";\n");
  write_tuple_declarations(out);

  out->printf("let\n");
  out->printf("   -- Output state variables\n");
  // With no memories the dummy output is set to true so the node still defines its output.
  if (S == 0) out->printf("   %s = true;\n", dummy_output_.c_str());
  for (int k = 0; k < S; k++) {
    const char* out_k = program_->ident_name(program_->out_names()[k]);
    if (memory_node(program_, k)->op == INIT_n) {
      // An INIT_n memory's output is its pre-state and not its renamed argument.
      out->printf("   %s = %s and not(", out_k, program_->ident_name(program_->pre_names()[k]));
      next_values[k]->print(out, symbols);
      out->printf(");\n");
    } else {
      out->printf("   %s = ", out_k);
      next_values[k]->print(out, symbols);
      out->printf(";\n");
    }
  }
  if (any_local) {
    out->printf("\n   -- Local variables\n");
    int rank = 0;
    for (ItemList* l = program_->norm_net()->locals(); l; l = l->next(), rank++) {
      if (!from_memories_.marked(rank)) continue;
      out->printf("   %s = ", program_->ident_name(int(l->value())));
      local_definitions[rank]->print_def(out, symbols);
      out->printf(";\n");
    }
  }
  write_tuple_equations(out);
  out->printf("\n   -- Pre-state variables\n");
  for (int k = 0; k < S; k++) {
    out->printf("   %s = ", program_->ident_name(program_->pre_names()[k]));
    const char* out_k = program_->ident_name(program_->out_names()[k]);
    // An INIT_n memory's pre-state starts as true; the others take pre of their output from the
    // start.
    if (memory_node(program_, k)->op == INIT_n)
      out->printf("true->pre(%s);\n", out_k);
    else
      out->printf("pre(%s);\n", out_k);
  }
  out->printf("tel\n\n");
}

// ---------------------------------------------------------------- shared nodes

int CounterModelWriter::number_shared_nodes(const std::vector<GBdd>& scenario) {
  // A new mark key makes earlier marks irrelevant. Mark 0 means unseen, 1 seen once, 2 and up a
  // shared node's number; the result is one past the last number given.
  mark_key_ = GBdd::new_mark_key();
  int next = 2;
  for (const GBdd& f : scenario) number_shared(f, next);
  return next;
}

// Marks live on either polarity of a node. A first visit puts 1 on f; a later visit through either
// polarity clears the other polarity's 1, gives the one reached now the next number and walks its
// children again. Reached as f, then as !f, a node ends with f at 0 and !f at 2. Numbered nodes
// are not walked again.
void CounterModelWriter::number_shared(const GBdd& f, int& next) {
  if (f.is_leaf()) return;
  int m = GBdd::get_mark(f, mark_key_);
  int m_neg = GBdd::get_mark(!f, mark_key_);
  if (m >= 2 || m_neg >= 2) return;
  if (m == 0 && m_neg == 0) {
    GBdd::put_mark(f, mark_key_, 1);
  } else {
    if (m_neg == 1) GBdd::put_mark(!f, mark_key_, 0);
    GBdd::put_mark(f, mark_key_, next++);
  }
  number_shared(f.then_part(), next);
  number_shared(f.else_part(), next);
}

const std::string& CounterModelWriter::internal_name(int m) {
  // Names are made on demand in number order, so mark m maps to index m - 2: mark 2 is based on
  // BDDInternal_0.
  while (int(internals_.size()) <= m - 2)
    internals_.push_back(names_->fresh(indexed("BDDInternal", int(internals_.size())), "internal"));
  return internals_[m - 2];
}

// A named node is defined for the polarity that holds its number.
void CounterModelWriter::write_shared_nodes(PtyStream* out, const GBdd& f) {
  // When the name belongs to !f the definition is not(...) of f's branches, so the name still
  // holds the holder's value. After writing, the mark becomes -m, so each shared node is defined
  // once and not revisited; nodes marked 1 are written inline elsewhere but their children are
  // still searched.
  if (f.is_leaf()) return;
  GBdd holder = f;
  int m = GBdd::get_mark(f, mark_key_);
  bool negated = false;
  if (m == 0) {
    holder = !f;
    m = GBdd::get_mark(holder, mark_key_);
    negated = true;
  }
  if (m < 0) return;
  if (m >= 2) {
    out->printf("   %s = ", internal_name(m).c_str());
    if (negated) out->printf("not(");
    out->printf("if (%s) then ", var_name(f));
    write_bdd(out, f.then_part());
    out->printf(" else ");
    write_bdd(out, f.else_part());
    if (negated) out->printf(")");
    out->printf(";\n");
    GBdd::put_mark(holder, mark_key_, -m);
  }
  write_shared_nodes(out, f.then_part());
  write_shared_nodes(out, f.else_part());
}

void CounterModelWriter::write_bdd(PtyStream* out, const GBdd& f) {
  // Leaves print as constants. Mark 1 is written inline from the marked polarity; any other mark,
  // positive or already negated by write_shared_nodes, prints the internal name, inside not when
  // the name belongs to the other polarity. Needs number_shared_nodes first.
  if (f == GBdd::bdd_false()) {
    out->printf("false");
    return;
  }
  if (f == GBdd::bdd_true()) {
    out->printf("true");
    return;
  }
  GBdd holder = f;
  int m = GBdd::get_mark(f, mark_key_);
  bool negated = false;
  if (m == 0) {
    holder = !f;
    m = GBdd::get_mark(holder, mark_key_);
    negated = true;
  }
  if (m == 1) {
    // Written inline from the polarity that holds the mark.
    if (negated) out->printf("(not");
    out->printf("(if (%s) then ", var_name(holder));
    write_bdd(out, holder.then_part());
    out->printf(" else ");
    write_bdd(out, holder.else_part());
    out->printf(")");
    if (negated) out->printf(")");
    return;
  }
  const std::string& name = internal_name(m < 0 ? -m : m);
  if (negated)
    out->printf("(not %s)", name.c_str());
  else
    out->printf("%s", name.c_str());
}

// ---------------------------------------------------------------- assertion and oracle

void CounterModelWriter::write_assertion_node(PtyStream* out, const std::vector<GBdd>& scenario) {
  const SymbolTable* symbols = program_->symbol_table();
  const int S = program_->nb_memories();
  const size_t j = scenario.size();
  out->printf("node %s_assertion (\n", program_->ident_name(program_->node_name()));
  write_parameters(out, true);
  out->printf(") returns ( %s : bool );\n", relevant_.c_str());
  out->printf("var\n");
  write_memory_list(out, program_->pre_names(), "   -- Name the old inputted statevars\n   ", ";\n");

  start_node();
  // The conditions that are not inputs, then the linear conditions; a
  // condition that the linear search left out has no name.
  // A projection is defined as its tuple member, even where it is named.
  std::vector<std::pair<std::string, Exp*>> abstract;
  for (int i = 0; i < program_->nb_conds(); i++) {
    Exp* c = program_->cond(i);
    // Conditions that are inputs need no definition of their own.
    if (c->op != INPUT_n && !condition_names_[i].empty())
      abstract.emplace_back(condition_names_[i], rename_memories(c, c->op == PROJ_n));
  }
  for (const auto& [name, comparison] : linear_)
    abstract.emplace_back(name, spell_linear(rename_memories(comparison, false)));
  for (size_t c = 0; c < abstract.size(); c++) {
    out->printf(c == 0 ? "\n   -- Name conditions\n   " : ";\n   ");
    out->printf("%s: bool", abstract[c].first.c_str());
  }
  if (!abstract.empty()) out->printf(";\n");

  std::vector<Exp*> local_definitions(from_conditions_.nodes.size(), nullptr);
  for (size_t rank = 0; rank < local_definitions.size(); rank++)
    if (from_conditions_.marked(int(rank)))
      local_definitions[rank] = rename_memories(from_conditions_.nodes[rank], true);
  bool any_local = false;
  int rank = 0;
  for (ItemList* l = program_->norm_net()->locals(); l; l = l->next(), rank++) {
    if (!from_conditions_.marked(rank)) continue;
    out->printf(any_local ? ";\n   " : "\n   -- Local vars for conditions\n   ");
    any_local = true;
    out->printf("%s : ", program_->ident_name(int(l->value())));
    print_type_of_symbol(out, int(l->value()));
  }
  if (any_local) out->printf(";\n");
  write_tuple_declarations(out);

  int last = number_shared_nodes(scenario);
  // Internal names are declared for numbers 2 up to one before last; the same marks then drive the
  // shared definitions and write_bdd below.
  for (int m = 2; m < last; m++) out->printf("   %s : bool;\n", internal_name(m).c_str());
  time_steps_.clear();
  // fresh caches each time-step base, so a later call reuses the same names.
  for (size_t l = 0; l < j; l++) time_steps_.push_back(names_->fresh(indexed("TimeStep", (long long)l), "time step"));
  for (size_t l = 0; l < j; l++) out->printf("   %s: bool;\n", time_steps_[l].c_str());

  out->printf("let\n   -- Timing variables\n");
  // TimeStep l is true only at step l: the first is true then false, each later one is the
  // previous one delayed by a step.
  if (j > 0) out->printf("   %s = true -> false;\n", time_steps_[0].c_str());
  for (size_t l = 1; l < j; l++)
    out->printf("   %s = false -> pre %s;\n", time_steps_[l].c_str(), time_steps_[l - 1].c_str());

  if (!abstract.empty()) {
    out->printf("\n   -- Abstraction conditions\n");
    for (const auto& [name, definition] : abstract) {
      out->printf("   %s = ", name.c_str());
      definition->print_def(out, symbols);
      out->printf(";\n");
    }
  }
  if (any_local) {
    out->printf("\n   -- Local variables on which abstraction conditions depend\n");
    rank = 0;
    for (ItemList* l = program_->norm_net()->locals(); l; l = l->next(), rank++) {
      if (!from_conditions_.marked(rank)) continue;
      out->printf("   %s = ", program_->ident_name(int(l->value())));
      local_definitions[rank]->print_def(out, symbols);
      out->printf(";\n");
    }
  }
  write_tuple_equations(out);
  out->printf("\n   -- Shared BDDs\n");
  for (const GBdd& f : scenario) write_shared_nodes(out, f);

  out->printf("\n   -- The previous value of the state variables\n");
  for (int k = 0; k < S; k++) {
    out->printf("   %s = ", program_->ident_name(program_->pre_names()[k]));
    // Here the pre-state reads the memory IN parameters, since this node receives memory values as
    // inputs.
    const char* in_k = program_->ident_name(program_->in_names()[k]);
    if (memory_node(program_, k)->op == INIT_n)
      out->printf("true->pre(%s);\n", in_k);
    else
      out->printf("pre(%s);\n", in_k);
  }

  out->printf("\n   -- Is the input relevant?\n");
  out->printf("   %s =\n    ", relevant_.c_str());
  bool any_dummy = false;
  rank = 0;
  for (ItemList* l = program_->norm_net()->locals(); l; l = l->next(), rank++) {
    if (dummy_names_[rank].empty()) continue;
    const char* name = program_->ident_name(int(l->value()));
    // Each dummy input must equal the local it copies for the input to count as relevant.
    out->printf(" (%s = %s) and", dummy_names_[rank].c_str(), name);
    any_dummy = true;
  }
  out->printf(any_dummy ? "\n     (" : " (");
  // Nested ifs: at step l scenario[l] must hold, and after the last step anything is relevant.
  // With two steps: if T0 then (f0) else (if T1 then (f1) else (true)).
  for (size_t l = 0; l < j; l++) {
    out->printf("if (%s) then (\n         ", time_steps_[l].c_str());
    write_bdd(out, scenario[l]);
    out->printf("\n      ) else (\n      ");
  }
  out->printf("   true\n      ");
  for (size_t l = 0; l < j; l++) out->printf(")");
  out->printf(");\n");
  out->printf("tel\n\n");
}

void CounterModelWriter::write_oracle_node(PtyStream* out) {
  out->printf("node %s_oracle (\n", program_->ident_name(program_->node_name()));
  write_parameters(out, true);
  // The oracle takes the same parameters and its output is the constant true.
  out->printf(") returns ( %s : bool );\nlet %s = true; tel\n\n", ok_.c_str(), ok_.c_str());
}

void CounterModelWriter::write(PtyStream* out, const std::vector<GBdd>& scenario) {
  // Declarations come first because the nodes use the types, constants and functions.
  write_declarations(out);
  write_main_node(out);
  write_assertion_node(out, scenario);
  write_oracle_node(out);
}

void CounterModelWriter::write_file(const char* path, const std::vector<GBdd>& scenario) {
  AtomicFile file;
  std::FILE* f = file.open(path);
  if (!f) fatal_error("cannot write to '%s'\n", path);
  {
    // The stream is closed in its own scope, so all text is written before the file is committed;
    // either failure ends the run through fatal_error.
    PtyStream out(f, 255, "");
    out.file_name = path;
    write(&out, scenario);
    out.close();
  }
  if (!file.commit(true)) fatal_error("cannot write to '%s'\n", path);
}
