// The verification engine: loads an ec program, takes its first output as the
// property, translates the program into BDDs and runs the chosen method.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "bdd/gbdd.h"
#include "eclib/net.h"
#include "eclib/pnet.h"
#include "verifier/bitset.h"
#include "verifier/selvic_args.h"

class NetSemantic;
class VerifBddCtr;
class DataAutoCtr;
class SelvicDataAutoParam;

// A list of BDDs in list order (the newest first where the list grows in front).
using BddList = std::vector<GBdd>;

class Selvic {
 public:
  // Runs the whole verification and prints the verdict.
  Selvic(const char* file_name, selvicArgs* settings);
  ~Selvic();
  Selvic(const Selvic&) = delete;
  Selvic& operator=(const Selvic&) = delete;

  int verdict() const { return verdict_; }

  // The BDD variable of a condition or state-variable node.
  int get_arg_index(Exp* e);

  PNetInterface* program() const { return program_.get(); }
  selvicArgs* settings() const { return settings_; }
  int memo_key() const { return memo_key_; }

  int nb_statevars() const { return nb_statevars_; }
  int nb_conditions() const { return nb_conditions_; }
  int nb_linear_conditions() const { return 0; }
  int nb_assertions() const { return nb_assertions_; }
  int nb_bdd_args() const { return nb_statevars_ + nb_conditions_; }
  // k from 1; beyond the program's conditions, the linear conditions.
  int condition_var(int k) const;
  int statevar_var(int k) const { return statevar_var_[k - 1]; }
  // 0 when the variable stands for no state variable (or condition).
  int statevar_of_var(int v) const;
  int condition_of_var(int v) const;

  GBdd* working_next_states() { return work_next_.data(); }
  GBdd* working_assertions() { return work_assertions_.data(); }
  GBdd* working_conditions() { return work_conditions_.data(); }
  const BddList& working_invariants() const { return work_invariants_; }
  const GBdd& assertion_conjunction() const { return assertion_conj_; }
  const GBdd& condition_cube() const { return condition_cube_; }
  BitSet* init_flags() { return &init_flags_; }
  const GBdd& initial_bdd() const { return initial_bdd_; }
  int is_feasible(const GBdd&) const { return 1; }
  GBdd linear_simplify(const GBdd& f) const { return f; }

  // Set while one condition is translated, so that the condition node itself
  // is expanded instead of becoming its own BDD variable.
  int building_condition = 0;

 private:
  GBdd build_bdd(Exp* e);
  void split_property(Exp* e, std::vector<Exp*>& list);
  void mark_support(int mark, Exp* e);
  void set_bdd_order();
  void search_linear_conditions();
  void relevant_statevars();
  int enumerative_method();

  // Debug tables on standard output.
  void print_formula(const GBdd& f);
  void print_linear_leaf(std::FILE* out, GBddDatum datum);
  void print_linear_tables();

  selvicArgs* settings_;
  std::unique_ptr<PNetInterface> program_;
  std::unique_ptr<NetSemantic> semantic_;
  std::unique_ptr<VerifBddCtr> translator_;
  int memo_key_ = 0;
  int linear_key_ = 0;

  int nb_statevars_ = 0;
  int nb_conditions_ = 0;
  int nb_assertions_ = 0;

  BitSet used_statevars_{0};
  BitSet used_conditions_{0};
  BitSet init_flags_{0};
  std::vector<int> var_statevar_;   // by BDD variable: state variable (1-based), 0 if none
  std::vector<int> var_condition_;  // by BDD variable: condition (1-based), 0 if none
  std::vector<int> condition_var_;  // by condition (0-based): its BDD variable
  std::vector<int> statevar_var_;   // by state variable (0-based): its BDD variable

  std::vector<GBdd> next_states_;
  std::vector<GBdd> assertion_bdds_;
  std::vector<GBdd> condition_bdds_;
  BddList invariants_;
  GBdd initial_bdd_;

  std::vector<GBdd> work_next_;
  std::vector<GBdd> work_assertions_;
  std::vector<GBdd> work_conditions_;
  BddList work_invariants_;
  GBdd assertion_conj_;
  GBdd condition_cube_;

  std::vector<int> relevant_;
  int nb_relevant_ = 0;

  int built_ = 0;
  int total_to_build_ = 0;
  int verdict_ = 0;

  std::unique_ptr<SelvicDataAutoParam> param_;
  std::unique_ptr<DataAutoCtr> automaton_;
};
