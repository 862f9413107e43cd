// Explicit exploration of a program's automaton: states are bit vectors of
// the state variables, numbered in the order of discovery and expanded in that
// order (breadth first); the successors of one state are computed
// symbolically over the condition variables.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "bdd/gbdd.h"
#include "verifier/auto_param.h"
#include "verifier/bitset.h"

class DataAutoCtr {
 public:
  DataAutoCtr(int state_limit, AutoCtrParam* param);

  // The next unexplored state and its successor diagram; false when all
  // states are explored.
  bool next_state(int& number, const uint32_t*& bits, GBdd& diagram);
  // The successor diagram of a state: a BDD over the condition variables
  // whose leaves hold the numbers of the successor states; undefined when
  // no input is legal.
  GBdd next_value(const uint32_t* bits, int number);
  // f with every state variable replaced by its value in the state.
  GBdd cofactor_state(const GBdd& f, const uint32_t* bits);
  GBdd assertion_in_state(const uint32_t* bits);
  GBdd state_cube(const uint32_t* bits);
  // The first predecessor of a state and the conditions of the transition
  // from it, when predecessors are recorded; else null.
  const GBdd* predecessor(int number, int& pred) const;
  // The states reachable in one step from the set of states S.
  GBdd image(const GBdd& S);
  // Formats the prefix of the image progress line.
  void set_message(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const GBdd& assertion() const { return assertion_; }
  void set_assertion(const GBdd& a) { assertion_ = a; }
  int nb_assertions() const { return nb_assertions_; }
  const GBdd& assertion(int i) const { return assertions_[i]; }
  // By BDD variable: the next-state function at each state variable's variable.
  GBdd* substitution() { return substitution_.data(); }
  int nb_vars() const { return n_ + c_; }
  int nb_states() const { return table_.count(); }
  int nb_transitions() const { return nb_transitions_; }
  int nb_statevars() const { return n_; }
  AutoCtrParam* param() const { return param_; }

 private:
  GBdd successors(GBdd* F, const GBdd& a, const GBdd& path, int s);
  int get_next_state_value(const GBdd* F);
  void record_predecessor(int s, const GBdd& path, int t);
  GBdd cofactor_rec(const GBdd& f, const uint32_t* bits, int stamp);
  GBdd range(GBdd* G, int i);

  AutoCtrParam* param_;
  int n_;
  std::span<GBdd> next_;
  BitSet* initial_;
  GBdd initial_bdd_;
  int c_;
  std::vector<GBdd> substitution_;
  int nb_assertions_;
  std::span<GBdd> assertions_;
  GBdd assertion_;
  GBdd scratch_;
  int sink_ = -1;
  int state_limit_;
  BitVectorTable table_;
  bool record_;
  bool paths_;  // the conditions of each path are needed
  std::vector<int> predecessors_;
  std::vector<std::unique_ptr<GBdd>> transitions_;
  std::vector<GBdd> pool_;
  std::vector<int> tops_;  // top variable of each pool entry
  size_t pool_top_ = 0;
  int nb_transitions_ = 0;
  int last_statevar_var_;
  const GBdd* true_;
  const GBdd* false_;
  int image_calls_ = 0;
  std::vector<std::unique_ptr<GBdd[]>> range_blocks_;  // by recursion level
  char message_[256] = "";
};
