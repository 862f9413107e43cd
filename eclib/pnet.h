// The entry point of every ec tool: loads an ec file (parse, normalise,
// minimise) and offers the program as numbered arrays of final nodes: inputs,
// outputs, locals and assertions, and on request the numbering of the Boolean
// atoms (state variables and conditions) that the verifier turns into BDD
// variables.
#pragma once

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "eclib/ec_actions.h"
#include "eclib/lists.h"
#include "eclib/net.h"
#include "eclib/normnet.h"
#include "eclib/netctr.h"
#include "eclib/symtab.h"

// What a final node is for the program; attached to the node under the
// interface's info key, created on first need. Indices are 1-based, 0 = none.
struct PNetExpInfo {
  int cond_index = 0;
  int statevar_index = 0;
  int bdd_arg_index = 0;
  ItemList* output_indices = nullptr;  // outputs whose final node this is, newest first
  ItemList* local_indices = nullptr;   // locals whose final node this is, newest first
  int input_index = 0;
  int assertion_index = 0;  // the last assertion sharing the node
};

// How a file is loaded.
struct EcLoadOptions {
  bool no_minimisation = false;
  bool simplify = false;  // the builder's simplifications
  int parser_max_depth = EC_PARSER_MAX_DEPTH;
  EcGrammar grammar = ecparse;  // a variant of the ec grammar may read the file instead
  bool values_only = false;     // bottom and nil are refused (EcReader::refuse_valueless_constants)
};

class PNetInterface {
 public:
  PNetInterface();  // empty interface
  // Loads the file; a failed load throws an `EcError` "syntax errors...\n".
  explicit PNetInterface(const char* file_name, const EcLoadOptions& options = {});
  PNetInterface(const PNetInterface&) = delete;
  PNetInterface& operator=(const PNetInterface&) = delete;

  // Parse, normalise and minimise, then register inputs, outputs, assertions
  // and locals. Returns 0, or 1 when the file cannot be read or parsed.
  int load(const char* file_name, const EcLoadOptions& options);

  void register_input(Exp* e, int symbol);
  void register_output(Exp* e, int symbol);
  void register_assertion(Exp* e);
  void register_local(Exp* e, int symbol);

  int nb_inputs() const { return nb_inputs_; }
  int nb_outputs() const { return nb_outputs_; }
  int nb_locals() const { return nb_locals_; }
  int nb_assertions() const { return nb_assertions_; }
  int nb_conds() const { return nb_conds_; }
  int nb_statevars() const { return nb_statevars_; }
  int nb_bdd_args() const { return nb_conds_ + nb_statevars_; }

  Exp* input(int i) const { return inputs_[i]; }
  Exp* output(int i) const { return outputs_[i]; }
  Exp* assertion(int i) const { return assertions_[i]; }
  Exp* local(int i) const { return locals_[i]; }
  Exp* cond(int i) const { return conds_[i]; }
  Exp* statevar(int i) const { return statevars_[i]; }
  Exp* bdd_arg(int i) const { return bdd_args_[i]; }
  int input_ident(int i) const { return input_symbols_[i]; }
  int output_ident(int i) const { return output_symbols_[i]; }
  int local_ident(int i) const { return local_symbols_[i]; }

  // 1-based indices from e's info, 0 when e has none.
  int cond_index(Exp* e) const;
  int statevar_index(Exp* e) const;
  int bdd_arg_index(Exp* e) const;
  PNetExpInfo* find_info(Exp* e) const;
  PNetExpInfo* info(Exp* e);

  EcType* type(Exp* e) { return net_->type(e); }
  const char* ident_name(int symbol) const { return net_->ident_name(symbol); }
  int intern(const char* text) { return net_->symbol_table()->intern("%s", text); }
  SymbolTable* symbol_table() const { return net_->symbol_table(); }
  int node_name() const { return net_->node_name(); }
  IdentInfo* ident_info(int symbol) { return net_->ident_info(symbol); }
  EcType* ident_type(int symbol) { return net_->ident_type(symbol); }
  EcType* bool_type() const { return net_->bool_type(); }
  EcType* int_type() const { return net_->int_type(); }
  EcType* real_type() const { return net_->real_type(); }
  Exp* true_exp() const { return net_->true_exp(); }
  Exp* false_exp() const { return net_->false_exp(); }
  Exp* bottom_exp() const { return net_->bottom_exp(); }
  Exp* nil_exp() const { return net_->nil_exp(); }
  NetCtr* netctr() { return net_->netctr(); }
  NormNet* norm_net() { return net_.get(); }
  void print_exp(Exp* e) { net_->print_exp(e); }

  // Atom tests on a final node.
  bool is_statevar(Exp* e);    // bool INIT_n or LAST_n
  bool is_comparison(Exp* e);  // ordering, or (in)equality of non-Boolean operands
  bool is_cond(Exp* e);        // bool INPUT_n, CALL_n, PROJ_n, or a comparison

  // Number of atom occurrences below the outputs and assertions, not counting
  // through memories; computed for every output and assertion.
  void compute_ranks();
  int rank(Exp* e);

  // Numbers state variables and conditions in pre-order from the assertions
  // and then the outputs; with the dummy flag, a program without state
  // variable gets INIT_n(false) as its only one.
  void select_bdd_args(bool dummy);
  void add_statevar(Exp* e);
  void add_cond(Exp* e);

  // The memories of the counter-model programs, filled by the verifier (left
  // empty here): memory k is state variable k, then extra memory k minus the
  // number of state variables.
  CountedList* extra_memories() const { return extra_memories_; }  // newest first
  int nb_memories() const { return nb_memories_; }
  void set_extra_memories(CountedList* list, int nb_extra) {
    extra_memories_ = list;
    nb_memories_ = nb_statevars_ + nb_extra;
  }
  // The names of the memories (symbols, one per memory): IN_k, OUT_k, PRE_k.
  const std::vector<int>& in_names() const { return in_names_; }
  const std::vector<int>& out_names() const { return out_names_; }
  const std::vector<int>& pre_names() const { return pre_names_; }
  void set_memory_names(std::vector<int> in, std::vector<int> out, std::vector<int> pre) {
    in_names_ = std::move(in);
    out_names_ = std::move(out);
    pre_names_ = std::move(pre);
  }

 private:
  std::unique_ptr<SymbolTable> symbols_;  // the names of the loaded program
  std::unique_ptr<NormNet> net_;

  int nb_conds_ = 0;
  int nb_statevars_ = 0;
  int nb_bdd_args_ = 0;
  int nb_outputs_ = 0;
  int nb_inputs_ = 0;
  int nb_assertions_ = 0;
  int nb_locals_ = 0;

  // 0-based arrays.
  std::vector<Exp*> conds_;
  std::vector<Exp*> statevars_;
  std::vector<Exp*> bdd_args_;
  std::vector<Exp*> outputs_;
  std::vector<Exp*> inputs_;
  std::vector<Exp*> locals_;
  std::vector<int> output_symbols_;
  std::vector<int> input_symbols_;
  std::vector<int> local_symbols_;
  std::vector<Exp*> assertions_;

  // Registration lists, the newest first.
  CountedList* cond_list_ = nullptr;
  CountedList* statevar_list_ = nullptr;
  CountedList* bdd_arg_list_ = nullptr;

  int visit_mark_ = -1;
  int rank_key_ = -1;
  int info_key_;

  CountedList* extra_memories_ = nullptr;
  int nb_memories_ = 0;
  std::vector<int> in_names_;
  std::vector<int> out_names_;
  std::vector<int> pre_names_;

  std::deque<PNetExpInfo> info_store_;  // the records attached to the nodes
  ListCells cells_;
};
