// The ec-to-ta translator: keeps the part of a loaded program that the
// property (its first output) and the assertions depend on, names its
// memories, first-instant flags, inputs and locals, and writes the program as
// a ta file "NODE.ta" in the current directory.
//
// One `Trandel` object translates one program: mark_net, then write_ta.
// Every form without a ta counterpart is refused while marking, so that the
// writing step cannot fail half-way; the file is written to a temporary name
// and renamed over "NODE.ta" only once complete.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <unordered_set>

#include "eclib/net.h"
#include "eclib/pnet.h"
#include "eclib/ptystream.h"

class Trandel {
 public:
  explicit Trandel(PNetInterface* net) : pnet(net) {}
  Trandel(const Trandel&) = delete;
  Trandel& operator=(const Trandel&) = delete;

  // Marks everything the first output and the assertions depend on and names
  // the nodes that the ta file declares. Throws an `EcError` on a program that
  // has no ta form: no node, a non-Boolean first output, a marked operator,
  // constant or type without ta counterpart, or a name that cannot be written
  // in ta.
  void mark_net();
  // Marks e and, unless already marked, its operands.
  void rec_marquage(Exp* e);
  // Names and lists one node when it is first marked.
  void mark_node(Exp* e);
  void name_auxiliary(Exp* o);
  Exp* current_value(Exp* e);

  // Writes e in ta syntax; a registered local prints as its name unless
  // definition is set.
  void print_exp(Exp* e, bool definition);
  // "(" operand i " or " ... operand j ")", nested to the right.
  void print_or_chain(Exp* e, int i, int j);
  // At most one of the operands i..j holds, with and, or and not only.
  void print_diese(Exp* e, int i, int j);
  // "name = definition;" of a local.
  void print_definition(Exp* e);
  // "name' =next value;" of a flag or a memory.
  void print_transition(Exp* e);

  // Writes "NODE.ta" for the marked program. "can't open file '%s'\n" or
  // "can't write file '%s'\n" as an `EcError` when it cannot be written; an
  // earlier file of that name is then left as it was.
  void write_ta();

  // The text of the ta file for the marked program, as write_ta writes it.
  std::string ta_text();

 private:
  void piece(const char* text) { out->printf("%s", text); }
  void piece(const std::string& text) { piece(text.c_str()); }
  const std::string& name_of(Exp* e);
  void set_name(Exp* e, const std::string& name);
  int local_symbol(Exp* e);
  bool is_bottom(Exp* e);
  bool is_clocked(Exp* e);
  [[noreturn]] void no_ta_constant(Exp* e);
  std::string fresh_name(const std::string& base);
  std::string generated_name(const char* prefix, int& counter);
  void check_program_name(const std::string& name, Exp* e);
  void check_constant(Exp* e);
  static bool is_ordering(OperatorCode op);
  bool is_constant_expression(Exp* e);
  // The literals of a constant expression, which is not marked.
  void check_constant_expression(Exp* e);
  // A constant expression written out whole; an operand of a product.
  void print_constant(Exp* e);
  void print_factor(Exp* e);
  bool is_named(Exp* e);
  void check_operand(Exp* e, int i);
  void add_by_type(Exp* e, std::deque<Exp*>& bools, std::deque<Exp*>& ints);
  void print_name_list(const std::deque<Exp*>& list, const char* separator);
  void print_decls(const std::deque<Exp*>& bools, const std::deque<Exp*>& ints);
  void print_clocked(Exp* e, const std::string& off_value);
  void print_top(Exp* e, bool definition, const char* off_value);
  void print_binary(Exp* e, const char* op);
  void open_section(const char* keyword);
  void close_section();
  void write_sections();

  PNetInterface* pnet;
  // Visit mark of the marking pass and attribute key of the node names.
  int name_key = 0;
  int nb_flags = 0;
  int nb_bool_memories = 0;
  int nb_int_memories = 0;
  int nb_auxiliaries = 0;
  // Operands of "#" written once as locals of their own.
  std::unordered_set<Exp*> auxiliaries;
  // Each list holds its nodes newest first.
  std::deque<Exp*> flags, bool_memories, int_memories, bool_locals, int_locals, bool_inputs, int_inputs;
  // Names stored under name_key point into this store.
  std::deque<std::string> name_store;
  // Every name the ta file may hold: the program's own names and those
  // generated so far. A generated name never takes one of them.
  std::set<std::string> used_names;
  // The node each program name was given to, so that no name is declared twice.
  std::map<std::string, Exp*> named_nodes;
  std::string property_name;
  // State variable written when the marked part has no flag and no memory.
  std::string dummy_name;
  PtyStream* out = nullptr;       // the stream of the ta text being written
  bool writing_constant = false;  // names of locals are not used inside a constant
};

// Whether text can be written as a ta identifier that is not a keyword.
bool is_ta_identifier(const std::string& text);
bool is_ta_keyword(const std::string& text);
