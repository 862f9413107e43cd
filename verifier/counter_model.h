// Counter-model programs: three ec nodes named after the program's node N.
// N_main recomputes every memory of the program from explicit pre-state
// variables, N_assertion says at each instant whether the input follows a bad
// scenario (one BDD over state and condition variables per step), N_oracle
// accepts everything.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bdd/gbdd.h"
#include "eclib/memories.h"
#include "eclib/pnet.h"

// Names made up for a program: the first of base, base_1, base_2 ... that
// neither the program nor an earlier made-up name uses. A name is made once
// per purpose and base and kept, so every diagnosis of a run uses the same.
class FreshNames {
 public:
  explicit FreshNames(PNetInterface* program) : program_(program) {}
  std::string fresh(const std::string& base, const char* purpose = "");
  // Only the program's inputs and locals count: for names that share a node
  // with nothing else the program declares.
  std::string fresh_among_variables(const std::string& base, const char* purpose);
  bool taken(const std::string& name, bool variables_only = false);

 private:
  PNetInterface* program_;
  std::set<std::string> made_;
  std::map<std::string, std::string> kept_;
};

// Gives every memory its IN, OUT and PRE names (interned in the program's
// symbol table), once; later calls keep them.
void name_memories(PNetInterface* program, FreshNames& names);

// Refuses, with a fatal error, a counter-model file that is the input file.
void check_counter_model_file(const char* input, const char* output);

class CounterModelWriter {
 public:
  // var_names: the name of each BDD variable; condition_names: the name of
  // each condition of the program (the same texts).
  CounterModelWriter(PNetInterface* program, FreshNames* names, const std::vector<std::string>& var_names,
                     const std::vector<std::string>& condition_names);

  // The linear conditions of the polyhedra search that the scenario's BDD
  // variables stand for, with their names: each comparison of a linear
  // combination with 0 is defined in the assertion node.
  void add_linear_condition(const std::string& name, Exp* comparison);

  // The three nodes for a scenario of j steps (first step first), written to
  // a temporary file beside path and renamed over it once complete.
  void write_file(const char* path, const std::vector<GBdd>& scenario);
  // The program's declarations, then the three nodes, on a stream.
  void write(PtyStream* out, const std::vector<GBdd>& scenario);

  // The types, constants and functions the program declares, which the
  // nodes' parameters and conditions may name.
  void write_declarations(PtyStream* out);
  void write_main_node(PtyStream* out);
  void write_assertion_node(PtyStream* out, const std::vector<GBdd>& scenario);
  void write_oracle_node(PtyStream* out);

 private:
  // A copy of e in which every memory is the leaf of its pre-state name.
  Exp* rename_memories(Exp* e, bool top);
  Exp* next_value(Exp* memory);
  // e with every linear combination written as sums and products of
  // literals of its own type, so that it reads back as ec text.
  Exp* spell_linear(Exp* e);
  // The tuple local standing for a tuple-valued expression that a node
  // projects, made once per node: ec writes a projection only as a tuple
  // equation.
  int tuple_of(Exp* e);
  void start_node();
  void write_tuple_declarations(PtyStream* out);
  void write_tuple_equations(PtyStream* out);
  Exp* literal(bool real, long long magnitude);
  void print_type(PtyStream* out, EcType* t);
  void print_type_of_symbol(PtyStream* out, int symbol);
  void write_parameters(PtyStream* out, bool with_memories_in);
  void write_memory_list(PtyStream* out, const std::vector<int>& family, const char* prefix, const char* suffix);
  bool has_dummy_locals() const;

  int number_shared_nodes(const std::vector<GBdd>& scenario);
  void number_shared(const GBdd& f, int& next);
  void write_shared_nodes(PtyStream* out, const GBdd& f);
  void write_bdd(PtyStream* out, const GBdd& f);
  const std::string& internal_name(int m);
  const char* var_name(const GBdd& f) const { return var_names_[f.top_var()].c_str(); }

  PNetInterface* program_;
  FreshNames* names_;
  const std::vector<std::string>& var_names_;
  const std::vector<std::string>& condition_names_;
  std::vector<std::pair<std::string, Exp*>> linear_;
  struct TupleLocal {
    Exp* definition;  // with the memories renamed
    std::vector<std::string> members;
    std::vector<EcType*> types;
  };
  std::vector<TupleLocal> tuples_;
  std::map<Exp*, int> tuple_index_;  // by the projected node of the program
  MarkedLocals from_conditions_;
  MarkedLocals from_memories_;
  std::vector<std::string> dummy_names_;  // by local rank, for the marked non-Boolean locals
  std::string dummy_output_, dummy_input_, time_step_base_, relevant_, ok_;
  std::vector<std::string> time_steps_;
  std::vector<std::string> internals_;
  int mark_key_ = 0;
};
