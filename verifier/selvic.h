// The verifier's model: an ec program translated into BDDs. The flow that
// selvic's main drives is load_program, then the translation (building a
// Selvic), then run_method (verifier/method.h), then report_verdict.
#pragma once

#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "bdd/gbdd.h"
#include "eclib/net.h"
#include "eclib/pnet.h"
#include "verifier/auto_param.h"
#include "verifier/bitset.h"
#include "verifier/counter_model.h"
#include "verifier/diagnosis.h"
#include "verifier/selvic_args.h"
#include "verifier/selvic_semantic.h"

class NetSemantic;
class VerifBddCtr;
class LinearSearch;

// A list of BDDs in list order (the newest first where the list grows in front).
using BddList = std::vector<GBdd>;

// An ec program with its property: the first output, false off its clock.
struct LoadedProgram {
  std::unique_ptr<PNetInterface> program;
  Exp* property = nullptr;
  // The invariants to check; the back of the vector is the front of the list.
  std::vector<Exp*> conjuncts;
};

// Loads the ec file, numbers its Boolean atoms (a program without memories
// gets one dummy first-instant flag) and takes its property, cut into
// conjuncts with "-split".
LoadedProgram load_program(const char* file_name, const selvicArgs& settings);

// The translated model. Building one translates the next-state functions,
// the assertions, the conditions and the invariants, sets up the working
// arrays that the methods use and reduces the state variables to the
// relevant ones. It answers the automaton constructor's questions itself:
// there the conditions include the linear conditions and the assertions end
// with the linear assertion (true without "-global").
class Selvic : public AutoCtrParam {
 public:
  Selvic(LoadedProgram loaded, const selvicArgs& settings);
  ~Selvic() override;
  Selvic(const Selvic&) = delete;
  Selvic& operator=(const Selvic&) = delete;

  PNetInterface* program() const { return program_.get(); }
  const selvicArgs& settings() const { return settings_; }
  int memo_key() const { return memo_key_; }

  // The BDD variable of a condition or state-variable node.
  int get_arg_index(Exp* e);

  // The program's own numbers of conditions and assertions.
  int nb_program_conditions() const { return nb_conditions_; }
  int nb_program_assertions() const { return nb_assertions_; }
  int nb_linear_conditions() const;
  int nb_bdd_args() const { return nb_statevars_ + nb_conditions_; }
  // 0 when the variable stands for no condition.
  int condition_of_var(int v) const;

  // The working arrays, after the linear-condition search and the relevance
  // reduction.
  std::span<const GBdd> working_conditions() const { return work_conditions_; }
  const BddList& working_invariants() const { return work_invariants_; }
  // The linear-feasibility reductions: false leaves of infeasible paths
  // become true, or infeasible branches become false (identities without
  // "-poly" and with "-global").
  GBdd linear_simplify(const GBdd& f);
  GBdd linear_restrict(const GBdd& f);
  // The linear-condition search with "-poly", else null.
  LinearSearch* linear_search() const { return linear_search_.get(); }
  const LinearVariableTable& linear_variables() const { return linear_variables_; }
  // The state variables in the cone of influence of the property and the
  // assertions (bit k: state variable k).
  const BitSet& used_statevars() const { return used_statevars_; }
  const BitSet& used_conditions() const { return used_conditions_; }
  // Whether the model follows state variable k (from 1) as the program does:
  // in the cone of influence and kept by the relevance reduction. The others
  // have next-state functions of the model's own.
  bool follows_statevar(int k) const { return used_statevars_.contains(k) && relevant_[k - 1]; }

  // The automaton's view.
  int nb_statevars() override { return nb_statevars_; }
  int nb_assertions() override { return int(work_assertions_.size()); }
  int nb_conditions() override { return nb_conditions_ + nb_linear_conditions(); }
  GBdd* next_state_functions() override { return work_next_.data(); }
  GBdd* assertion_bdds() override { return work_assertions_.data(); }
  GBdd assertion() override { return assertion_conj_; }
  GBdd condition_cube() override { return condition_cube_; }
  BitSet* initial_state() override { return &init_flags_; }
  GBdd initial_bdd() override { return initial_bdd_; }
  int last_statevar_var() override { return statevar_var(nb_statevars_); }
  // 0 when the variable stands for no state variable.
  int statevar_of_var(int v) override;
  // k from 1; beyond the program's conditions, the linear conditions.
  int condition_var(int k) override;
  int statevar_var(int k) override { return statevar_var_[k - 1]; }
  bool is_feasible(const GBdd& cube) override;
  // Only the linear-condition search without "-global" rules out combinations.
  bool checks_feasibility() override { return settings_.polyhedra() && !settings_.global(); }
  bool fatal_non_causal() override { return false; }
  bool record_predecessors() override {
    return settings_.method() == VerifMethod::Enumerative && settings_.diagnosis();
  }

  // What the diagnoses keep across the run: the exactly-one assertions, the
  // names made up for the program and the names of the BDD variables.
  const ExactlyOneList& exactly_one() const { return exactly_one_; }
  FreshNames& fresh_names() { return *fresh_names_; }
  DiagnosisNames& diagnosis_names() { return diagnosis_names_; }
  // The rewriting pass's recorded equalities, the newest first.
  CountedList* equalities() const;

  // Set while one condition is translated, so that the condition node itself
  // is expanded instead of becoming its own BDD variable.
  bool building_condition = false;

 private:
  void translate(const std::vector<Exp*>& conjuncts);
  GBdd build_bdd(Exp* e);
  void mark_support(int mark, Exp* e);
  void set_bdd_order();
  void search_linear_conditions();
  void search_with_polyhedra();
  void relevant_statevars();

  const selvicArgs& settings_;
  std::unique_ptr<PNetInterface> program_;
  std::unique_ptr<NetSemantic> semantic_;
  std::unique_ptr<VerifBddCtr> translator_;
  int memo_key_ = 0;
  int linear_key_ = 0;
  LinearVariableTable linear_variables_;
  std::unique_ptr<LinearSearch> linear_search_;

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

  ExactlyOneList exactly_one_;
  std::unique_ptr<FreshNames> fresh_names_;
  DiagnosisNames diagnosis_names_;
};
