#include "translator/trandel.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <vector>
#include <set>
#include <unordered_map>
#include <utility>

#include "eclib/atomic_file.h"
#include "eclib/error.h"
#include "eclib/messages.h"
#include "eclib/ptystream.h"

namespace {

const int ta_width = 80;
// The largest integer a ta file holds.
const long max_ta_integer = (1L << 30) - 1;

}  // namespace

const std::string& Trandel::name_of(Exp* e) {
  auto* name = static_cast<const std::string*>(e->find_attribute(name_key));
  if (!name) internal_error("trandel: node without a name");
  return *name;
}

void Trandel::set_name(Exp* e, const std::string& name) {
  name_store.push_back(name);
  e->set_attribute(name_key, &name_store.back());
}

// The symbol of the last local registered with e, or 0.
int Trandel::local_symbol(Exp* e) {
  PNetExpInfo* info = pnet->find_info(e);
  if (!info || !info->local_indices) return 0;
  return pnet->local_ident(static_cast<int>(info->local_indices->value()) - 1);
}

bool Trandel::is_bottom(Exp* e) { return e == pnet->bottom_exp(); }

// A clocked flow: its value on its clock, bottom off it.
bool Trandel::is_clocked(Exp* e) { return e->op == IF_n && is_bottom(e->arg(2)); }

void Trandel::no_ta_constant(Exp* e) {
  fatal_error("constant '%s' has no ta form", e->ident ? pnet->ident_name(e->ident) : "?");
}

// base, or base_1, base_2 ... when base is taken.
std::string Trandel::fresh_name(const std::string& base) {
  std::string name = base;
  for (int k = 1; used_names.count(name); ++k) name = base + "_" + std::to_string(k);
  used_names.insert(name);
  return name;
}

std::string Trandel::generated_name(const char* prefix, int& counter) {
  return fresh_name(prefix + std::to_string(counter++));
}

// A program name written in the file: a ta identifier, not a keyword, given
// to one node only.
void Trandel::check_program_name(const std::string& name, Exp* e) {
  if (is_ta_keyword(name)) fatal_error("identifier '%s' is a ta keyword", name.c_str());
  if (!is_ta_identifier(name)) fatal_error("identifier '%s' cannot be written in ta", name.c_str());
  auto [it, fresh] = named_nodes.insert({name, e});
  if (!fresh && it->second != e) fatal_error("identifier '%s' is declared twice", name.c_str());
}

namespace {

bool has_ta_form(OperatorCode op) {
  switch (op) {
    case CONST_n:
    case INPUT_n:
    case LAST_n:
    case INIT_n:
    case NOT_n:
    case UMINUS_n:
    case AND_n:
    case OR_n:
    case XOR_n:
    case EQUAL_n:
    case NEQ_n:
    case GTE_n:
    case GT_n:
    case LTE_n:
    case LT_n:
    case PLUS_n:
    case MINUS_n:
    case TIMES_n:
    case SLASH_n:
    case IMPL_n:
    case IF_n:
    case NOR_n:
    case DIESE_n:
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {

[[noreturn]] void unexpected_operator(Exp* e) { throw_user_error("unexpected operator %s\n", op_name(e->op)); }

}  // namespace

bool Trandel::is_ordering(OperatorCode op) { return op == GTE_n || op == GT_n || op == LTE_n || op == LT_n; }

// Integer literals joined by "+", "-" and "*": what a ta product may scale by.
// Minimisation may share such a node with a local of the same value; the
// product writes it out (print_constant) rather than by the local's name.
// Written out, every sharing of a node repeats it: a constant that would take
// more than max_constant_pieces nodes is not taken as one.
bool Trandel::is_constant_expression(Exp* e) {
  const long max_constant_pieces = 1000;
  std::unordered_map<Exp*, long> pieces;  // of each node written out
  std::vector<std::pair<Exp*, bool>> todo{{e, false}};
  while (!todo.empty()) {
    auto [x, operands_done] = todo.back();
    todo.pop_back();
    if (pieces.count(x)) continue;
    if (x->op == CONST_n) {
      IdentInfo* info = x->ident ? pnet->ident_info(x->ident) : nullptr;
      if (!info || info->kind != IdentInfo::INT_LITERAL) return false;
      pieces[x] = 1;
      continue;
    }
    if (x->op != PLUS_n && x->op != MINUS_n && x->op != TIMES_n && x->op != UMINUS_n) return false;
    if (!operands_done) {
      todo.push_back({x, true});
      for (int i = 0; i < x->arity; ++i) todo.push_back({x->arg(i), false});
      continue;
    }
    long n = 1;
    for (int i = 0; i < x->arity; ++i) n += pieces.at(x->arg(i));
    if (n > max_constant_pieces) return false;
    pieces[x] = n;
  }
  return true;
}

// true, false and integer literals that fit in a ta integer; bottom only
// where a clocked flow gives it a meaning, which the operand checks decide.
void Trandel::check_constant(Exp* e) {
  if (is_bottom(e)) return;
  IdentInfo* info = e->ident ? pnet->ident_info(e->ident) : nullptr;
  if (!info) no_ta_constant(e);
  const char* text = pnet->ident_name(e->ident);
  if (info->kind == IdentInfo::NAMED_CONST) {
    if (std::strcmp(text, "true") != 0 && std::strcmp(text, "false") != 0) no_ta_constant(e);
  } else if (info->kind == IdentInfo::INT_LITERAL) {
    long value = 0;
    for (const char* p = text; *p; ++p) {
      if (*p < '0' || *p > '9') no_ta_constant(e);
      value = value * 10 + (*p - '0');
      if (value > max_ta_integer) no_ta_constant(e);
    }
  } else {
    no_ta_constant(e);
  }
}

// A clocked flow is only meaningful at the top of the property, of an
// assertion or of a memory's operand; bottom only as its else-branch.
void Trandel::check_operand(Exp* e, int i) {
  Exp* o = e->arg(i);
  if (is_bottom(o) && !(e->op == IF_n && i == 2)) no_ta_constant(o);
  if (is_clocked(o) && e->op != LAST_n) no_ta_constant(o->arg(2));
}

namespace {

[[noreturn]] void unexpected_type() { internal_error("rec_marquage: unexpected type"); }

}  // namespace

void Trandel::add_by_type(Exp* e, std::deque<Exp*>& bools, std::deque<Exp*>& ints) {
  EcType* t = pnet->type(e);
  if (t == pnet->bool_type())
    bools.push_front(e);
  else if (t == pnet->int_type())
    ints.push_front(e);
  else
    unexpected_type();
}

void Trandel::print_name_list(const std::deque<Exp*>& list, const char* separator) {
  bool first = true;
  for (Exp* e : list) {
    if (!first) piece(separator);
    piece(name_of(e));
    first = false;
  }
}

void Trandel::print_decls(const std::deque<Exp*>& bools, const std::deque<Exp*>& ints) {
  if (!bools.empty()) {
    print_name_list(bools, ", ");
    piece(" : bool;");
    out->newline();
  }
  if (!ints.empty()) {
    print_name_list(ints, ", ");
    piece(" : int ;");
    out->newline();
  }
  out->untab();
  out->newline();
}

// A clocked flow with the value off_value where its clock is false.
void Trandel::print_clocked(Exp* e, const std::string& off_value) {
  piece("(if ");
  print_exp(e->arg(0), false);
  piece(" then ");
  print_exp(e->arg(1), false);
  piece(" else ");
  piece(off_value);
  piece(")");
}

// The top of the property or of an assertion: a clocked flow takes the value
// off_value where its clock is false.
void Trandel::print_top(Exp* e, bool definition, const char* off_value) {
  if (!is_clocked(e) || (!definition && local_symbol(e)))
    print_exp(e, definition);
  else
    print_clocked(e, off_value);
}

void Trandel::print_binary(Exp* e, const char* op) {
  piece("(");
  print_exp(e->arg(0), false);
  piece(op);
  print_exp(e->arg(1), false);
  piece(")");
}

void Trandel::open_section(const char* keyword) {
  piece(keyword);
  out->tab();
  out->newline();
}

void Trandel::close_section() {
  out->untab();
  out->newline();
}

void Trandel::write_sections() {
  PNetInterface* net = pnet;
  bool has_state = !flags.empty() || !bool_memories.empty() || !int_memories.empty();
  std::deque<Exp*> none;
  open_section("state");
  if (has_state) {
    if (!flags.empty()) {
      print_name_list(flags, ", ");
      piece(" : bool;");
      out->newline();
    }
    print_decls(bool_memories, int_memories);
  } else {
    piece(dummy_name);
    piece(" : bool;");
    out->newline();
    close_section();
  }

  if (!bool_inputs.empty() || !int_inputs.empty()) {
    open_section("input");
    print_decls(bool_inputs, int_inputs);
  }

  open_section("local");
  piece(property_name);
  piece(" : bool;");
  out->newline();
  print_decls(bool_locals, int_locals);

  open_section("definition");
  for (Exp* e : bool_locals) print_definition(e);
  for (Exp* e : int_locals) print_definition(e);
  piece(property_name);
  piece(" = ");
  print_top(net->output(0), true, "false");
  piece(";");
  out->newline();
  close_section();

  open_section("transition");
  if (has_state) {
    for (Exp* e : flags) print_transition(e);
    for (Exp* e : bool_memories) print_transition(e);
    for (Exp* e : int_memories) print_transition(e);
  } else {
    piece(dummy_name);
    piece("' =");
    piece(dummy_name);
    piece(";");
    out->newline();
  }
  close_section();

  open_section("initial");
  if (flags.empty())
    piece("true");
  else
    print_name_list(flags, " and ");
  piece(";");
  close_section();

  open_section("assertion");
  for (int i = 0; i < net->nb_assertions(); ++i) {
    if (i > 0) piece(" and ");
    print_top(net->assertion(i), false, "true");
  }
  if (net->nb_assertions() == 0) piece("true");
  piece(";");
  close_section();

  piece("invariant ");
  piece(property_name);
  piece(";");
  out->newline();
}

namespace {

[[noreturn]] void write_failed(const char* message, const std::string& file) {
  throw EcError(EcErrorKind::User, format_text(message, file.c_str()));
}

}  // namespace

bool is_ta_keyword(const std::string& text) {
  static const std::set<std::string> keywords = {
      "true",      "false", "not",   "or",        "and",        "xor",        "eq",
      "if",        "then",  "else",  "invariant", "derivative", "urgent",     "initial",
      "assertion", "input", "local", "state",     "transition", "definition", "continuous"};
  return keywords.count(text) > 0;
}

// letter (letter | digit)* ("_" (letter | digit)+)*
bool is_ta_identifier(const std::string& text) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.empty() || !letter(text[0])) return false;
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '_') {
      if (i + 1 >= text.size() || !(letter(text[i + 1]) || digit(text[i + 1]))) return false;
    } else if (!letter(c) && !digit(c)) {
      return false;
    }
  }
  return true;
}

void Trandel::mark_net() {
  PNetInterface* net = pnet;
  name_key = new_mark();
  nb_flags = nb_bool_memories = nb_int_memories = nb_auxiliaries = 0;
  auxiliaries.clear();
  for (auto* list : {&flags, &bool_memories, &int_memories, &bool_locals, &int_locals, &bool_inputs, &int_inputs})
    list->clear();
  used_names.clear();
  named_nodes.clear();

  if (net->nb_outputs() == 0) fatal_error("no node to translate");
  Exp* property = net->output(0);
  if (net->type(property) != net->bool_type()) internal_error("first output is not of boolean type !");

  Net* ec = net->norm_net();
  for (ItemList* l : {ec->inputs(), ec->outputs(), ec->locals()})
    for (ItemList* cell = l; cell; cell = cell->next())
      used_names.insert(net->ident_name(static_cast<int>(cell->value())));
  property_name = net->ident_name(net->output_ident(0));
  check_program_name(property_name, nullptr);

  std::vector<Exp*> tops{property};
  for (int i = 0; i < net->nb_assertions(); ++i) tops.push_back(net->assertion(i));
  for (Exp* e : tops) {
    if (is_bottom(e)) no_ta_constant(e);
    rec_marquage(e);
  }
  if (flags.empty() && bool_memories.empty() && int_memories.empty()) dummy_name = fresh_name("Dummy");
}

// Pre-order walk with an explicit stack: memory chains are as deep as the
// program is long. An entry checks the operand it stands for before it is
// visited, in the order of a recursive walk.
void Trandel::rec_marquage(Exp* root) {
  struct Item {
    Exp* e;
    Exp* parent;
    int index;
  };
  std::vector<Item> stack{{root, nullptr, 0}};
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    if (item.parent) check_operand(item.parent, item.index);
    Exp* e = item.e;
    if (e->is_marked(name_key)) continue;
    e->set_mark(name_key);
    mark_node(e);
    for (int i = e->arity - 1; i >= 0; --i) {
      // A constant factor is written out where it is used, never by a name.
      if (e->op == TIMES_n && is_constant_expression(e->arg(i)))
        check_constant_expression(e->arg(i));
      else
        stack.push_back({e->arg(i), e, i});
    }
  }
}

void Trandel::check_constant_expression(Exp* e) {
  if (e->op == CONST_n) check_constant(e);
  for (int i = 0; i < e->arity; ++i) check_constant_expression(e->arg(i));
}

// A node that the ta text can name in one word.
bool Trandel::is_named(Exp* e) {
  switch (e->op) {
    case CONST_n:
    case INPUT_n:
    case LAST_n:
    case INIT_n:
      return true;
    default:
      return local_symbol(e) != 0 || auxiliaries.count(e) > 0;
  }
}

void Trandel::mark_node(Exp* e) {
  if (!has_ta_form(e->op)) unexpected_operator(e);
  // "/" of a ta file divides exactly; between integers it would turn the
  // program's integer division into another program.
  if (e->op == SLASH_n && pnet->type(e) == pnet->int_type()) unexpected_operator(e);
  // A ta product scales a linear expression by a constant one.
  if (e->op == TIMES_n && !is_constant_expression(e->arg(0)) && !is_constant_expression(e->arg(1)))
    unexpected_operator(e);
  // Orderings compare numbers only in ta.
  if (is_ordering(e->op) && pnet->type(e->arg(0)) == pnet->bool_type()) unexpected_operator(e);
  switch (e->op) {
    case CONST_n:
      check_constant(e);
      break;
    case INPUT_n: {
      std::string name = pnet->ident_name(e->ident);
      check_program_name(name, e);
      add_by_type(e, bool_inputs, int_inputs);
      set_name(e, name);
      break;
    }
    case LAST_n: {
      EcType* t = pnet->type(e);
      if (t == pnet->bool_type()) {
        bool_memories.push_front(e);
        set_name(e, generated_name("b", nb_bool_memories));
      } else if (t == pnet->int_type()) {
        int_memories.push_front(e);
        set_name(e, generated_name("N", nb_int_memories));
      } else {
        unexpected_type();
      }
      break;
    }
    case INIT_n:
      flags.push_front(e);
      set_name(e, generated_name("Init", nb_flags));
      break;
    default:
      if (int symbol = local_symbol(e)) {
        if (is_clocked(e)) no_ta_constant(e->arg(2));
        std::string name = pnet->ident_name(symbol);
        check_program_name(name, e);
        add_by_type(e, bool_locals, int_locals);
        set_name(e, name);
      }
      break;
  }
  // The expansion of "#" writes each operand many times: an operand that is
  // not one word is written once, as a local of its own.
  if (e->op == DIESE_n)
    for (int i = 0; i < e->arity; ++i) name_auxiliary(e->arg(i));
  // A current writes its operand's value in its own definition and in its
  // memory's transition: in a chain of currents every level would double
  // the text below it.
  if (Exp* value = current_value(e)) {
    EcType* t = pnet->type(value);
    if (t == pnet->bool_type() || t == pnet->int_type()) name_auxiliary(value);
  }
}

// An operand that is not one word becomes a local of its own.
void Trandel::name_auxiliary(Exp* o) {
  if (is_named(o) || is_bottom(o) || is_clocked(o)) return;
  auxiliaries.insert(o);
  add_by_type(o, bool_locals, int_locals);
  set_name(o, generated_name("Aux", nb_auxiliaries));
}

// v when e is the form of a current, if k then v else last(v) or
// if k then v else last(if k then v else bottom); otherwise null.
Exp* Trandel::current_value(Exp* e) {
  if (e->op != IF_n || e->arity != 3 || e->arg(2)->op != LAST_n) return nullptr;
  Exp* k = e->arg(0);
  Exp* v = e->arg(1);
  Exp* w = e->arg(2)->arg(0);
  if (w == v || (is_clocked(w) && w->arg(0) == k && w->arg(1) == v)) return v;
  return nullptr;
}

void Trandel::print_constant(Exp* e) {
  const bool outer = writing_constant;
  writing_constant = true;
  print_exp(e, true);
  writing_constant = outer;
}

void Trandel::print_factor(Exp* e) {
  if (is_constant_expression(e))
    print_constant(e);
  else
    print_exp(e, false);
}

void Trandel::print_exp(Exp* e, bool definition) {
  if (!definition && !writing_constant && (local_symbol(e) || auxiliaries.count(e))) {
    piece(name_of(e));
    return;
  }
  switch (e->op) {
    case CONST_n:
      piece(pnet->ident_name(e->ident));
      break;
    case INPUT_n:
    case LAST_n:
    case INIT_n:
      piece(name_of(e));
      break;
    case NOT_n:
      piece("(not ");
      print_exp(e->arg(0), false);
      piece(")");
      break;
    case UMINUS_n:
      piece("(-");
      print_exp(e->arg(0), false);
      piece(")");
      break;
    case AND_n:
      print_binary(e, " and ");
      break;
    case OR_n:
      print_binary(e, " or ");
      break;
    case XOR_n:
      print_binary(e, " xor ");
      break;
    case EQUAL_n:
      print_binary(e, " = ");
      break;
    case NEQ_n:
      print_binary(e, " <> ");
      break;
    case GTE_n:
      print_binary(e, " >= ");
      break;
    case GT_n:
      print_binary(e, " > ");
      break;
    case LTE_n:
      print_binary(e, " <= ");
      break;
    case LT_n:
      print_binary(e, " < ");
      break;
    case PLUS_n:
      print_binary(e, " + ");
      break;
    case MINUS_n:
      print_binary(e, " - ");
      break;
    case TIMES_n:
      piece("(");
      print_factor(e->arg(0));
      piece("*");
      print_factor(e->arg(1));
      piece(")");
      break;
    case SLASH_n:
      print_binary(e, "/");
      break;
    case IMPL_n:
      piece("(not (");
      print_exp(e->arg(0), false);
      piece(") or ");
      print_exp(e->arg(1), false);
      piece(")");
      break;
    case IF_n:
      piece("(if ");
      print_exp(e->arg(0), false);
      piece(" then ");
      print_exp(e->arg(1), false);
      piece(" else ");
      print_exp(e->arg(2), false);
      piece(")");
      break;
    case NOR_n:
      piece("(not ");
      print_or_chain(e, 0, e->arity - 1);
      piece(")");
      break;
    case DIESE_n:
      print_diese(e, 0, e->arity - 1);
      break;
    default:
      unexpected_operator(e);
  }
}

void Trandel::print_or_chain(Exp* e, int i, int j) {
  for (int k = i; k < j; ++k) {
    piece("(");
    print_exp(e->arg(k), false);
    piece(" or ");
  }
  print_exp(e->arg(j), false);
  for (int k = i; k < j; ++k) piece(")");
}

void Trandel::print_diese(Exp* e, int i, int j) {
  for (int k = i; k < j; ++k) {
    Exp* x = e->arg(k);
    piece("((");
    print_exp(x, false);
    piece(" and (not ");
    print_or_chain(e, k + 1, j);
    piece(")) or (not (");
    print_exp(x, false);
    piece(") and ");
  }
  piece("true");
  for (int k = i; k < j; ++k) piece("))");
}

void Trandel::print_definition(Exp* e) {
  piece(name_of(e));
  piece(" = ");
  out->tab();
  print_exp(e, true);
  piece(";");
  out->untab();
  out->newline();
}

void Trandel::print_transition(Exp* e) {
  const std::string& name = name_of(e);
  piece(name);
  piece("' =");
  out->tab();
  Exp* operand = e->arg(0);
  if (e->op == INIT_n) {
    piece(name);
    piece(" and ");
    piece("not ");
    print_exp(operand, false);
  } else if (is_clocked(operand) && !local_symbol(operand)) {
    // A memory keeps its value while its clock is false.
    print_clocked(operand, name);
  } else {
    print_exp(operand, false);
  }
  piece(";");
  out->untab();
  out->newline();
}

std::string Trandel::ta_text() {
  MemoryBuffer text;
  FILE* f = open_memstream(&text.data, &text.size);
  if (!f) throw std::bad_alloc();
  {
    PtyStream stream(f, ta_width);
    out = &stream;
    write_sections();
    out = nullptr;
    stream.close();  // completes the buffer
  }
  return std::string(text.data, text.size);
}

// The text goes to a temporary file that takes the file's name only once
// complete; a file size limit, an interrupt, a termination or a hangup removes
// it, and a signal ignored on entry stays ignored, so that with SIGXFSZ ignored
// a write past the file size limit is reported as a write error.
void Trandel::write_ta() {
  std::string file = std::string(pnet->ident_name(pnet->node_name())) + ".ta";
  std::string text = ta_text();

  AtomicFile temp;
  std::FILE* f = temp.open(file);
  if (!f) write_failed("can't open file '%s'\n", file);
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !written) write_failed("can't write file '%s'\n", file);
  if (!temp.commit(true)) write_failed("can't open file '%s'\n", file);
}
