// The linear conditions of "-poly": every distinct normalised comparison of a
// linear combination with 0 gets a BDD variable of its own, placed after the
// state-variable and condition variables, and constraint rows over the linear
// variables for each of its truth values, so that a conjunction of linear
// literals can be tested for feasibility with the integer polyhedra. With
// "-global" the feasible sign combinations of every class of related
// conditions form the linear assertion of the program.
//
// Strictness (">" and "<>") is an extra column epsilon bounded to [0, 1] and
// tested by strict emptiness; the linear variables range over the rationals,
// so an infeasible combination is infeasible over the integers too.
#pragma once

#include <memory>
#include <vector>

#include "bdd/gbdd.h"
#include "eclib/net.h"
#include "eclib/pnet.h"
#include "verifier/bitset.h"
#include "verifier/selvic_semantic.h"

// One constraint row over [epsilon, linear variables 1..n]: coefs . x +
// constant = 0 or >= 0.
struct OneConstraint {
  enum class Kind { EQUALITY, INEQUALITY };
  using enum Kind;

  Kind kind;
  std::vector<int> coefs;  // epsilon, then the n linear variables
  int constant = 0;

  // Every value must fit the 32-bit coefficients of the polyhedra, else the
  // run ends (exit code 1).
  OneConstraint(Kind kind, const std::vector<long>& values, long constant);
  static int correct_coef(long value);
  // The row in the polyhedra's layout: [1 for ">= 0" or 0 for "= 0", coefs,
  // constant] (coefs.size() + 2 ints).
  void write_row(int* row) const;
  // "(", " %4d " per coefficient, " == %d" or " >= %d" of the negated constant, ")".
  void print() const;
};

// The rows of one truth value of a linear condition; a second row is an
// alternative (L <> 0 is L > 0 or L < 0).
struct ConstraintPair {
  std::unique_ptr<OneConstraint> first, second;
  // The first row, then " OR " and the second one when there is one, then "\n".
  void print() const;
};

// Linear conditions linked by shared linear variables.
struct LinearClass {
  BitSet conditions;
  BitSet variables;
  GBdd assertion;  // undefined until "-global" computes it
  LinearClass(int nb_conditions, int nb_variables) : conditions(nb_conditions + 1), variables(nb_variables + 1) {}
  void print() const;
};

class LinearSearch {
 public:
  // What the search reads from the engine.
  struct Engine {
    PNetInterface* program = nullptr;
    SelvicSemantic* semantic = nullptr;
    LinearVariableTable* variables = nullptr;
    int nb_statevars = 0;
    int nb_conditions = 0;
    std::vector<int> condition_of_var;  // by BDD variable below the linear ones: condition (1-based) or 0
    std::vector<int> condition_var;     // by condition (0-based): its BDD variable
    std::vector<GBdd> condition_bdds;   // by condition (0-based): its translation
    std::vector<int> unused;            // by condition (0-based): 1 outside the used set
    bool global = false;
    bool debug = false;
    int linear_key = 0;  // the attribute key of the condition numbers; 0: a fresh one
  };

  explicit LinearSearch(Engine engine);
  LinearSearch(const LinearSearch&) = delete;
  LinearSearch& operator=(const LinearSearch&) = delete;

  // Registers the linear conditions of every used program condition, then
  // numbers the conditions and the linear variables and builds the rows, the
  // classes and, with "-global", the linear assertion.
  void search();
  // The second half of search alone, over the conditions registered so far.
  void number_and_build();

  // The literal of the linear condition of the normalised comparison e.
  GBdd new_bdd_arg(Exp* e);
  // f over the condition variables of the linear conditions.
  GBdd translate_linear(const GBdd& f);
  // The working BDD of program condition k (1-based).
  GBdd linear_condition_bdd(int k);

  int nb_linear_conditions() const { return int(conditions_.size()); }
  int linear_var(int k) const { return engine_.nb_statevars + engine_.nb_conditions + k - 1; }
  // The linear condition (1-based) of a BDD variable, 0 when none.
  int linear_of_var(int v) const;
  Exp* linear_condition(int k) const { return conditions_[k - 1]; }
  Exp* linear_variable(int j) const { return variables_[j - 1]; }
  int nb_linear_variables() const { return int(variables_.size()); }
  const BitSet& variable_set(int k) const { return variable_sets_[k - 1]; }
  const ConstraintPair& positive_rows(int k) const { return positive_[k - 1]; }
  const ConstraintPair& negative_rows(int k) const { return negative_[k - 1]; }
  const std::vector<LinearClass>& classes() const { return classes_; }
  int condition_flag(int k) const { return flags_[k - 1]; }
  const GBdd& working_condition(int k) const { return working_[k - 1]; }
  const GBdd& linear_assertion() const { return linear_assertion_; }

  // 1 when the conjunction of condition literals `cube` can hold.
  bool is_feasible(const GBdd& cube);
  // f where every false leaf reached by an infeasible path is true.
  GBdd linear_simplify(const GBdd& f);
  // f where every infeasible branch is false.
  GBdd linear_restrict(const GBdd& f);

  // "LINEAR VARIABLE 0 : EPS\n", then "LINEAR VARIABLE %d : " and the
  // expression of each linear variable.
  void print_linear_variables() const;
  // "CONDITION %d (BDD ARG %d) :\n", the comparison, with_variables: its
  // linear variables; then its rows for "   high <=>" and "   low  <=>".
  void print_linear_condition(int k, bool with_variables) const;

  // The BDD over the condition variables of `conditions` whose paths are
  // exactly their feasible sign combinations.
  GBdd class_assertion(const BitSet& conditions);

 private:
  using RowStack = std::vector<const OneConstraint*>;  // the back is the front of the row list

  void linear_classes();
  void make_all_constraints();
  void make_constraints(int k, std::vector<long>& v);
  void normalise_coefs(Exp* l, std::vector<long>& v);
  GBdd global_linear_assertion();
  GBdd translate(const GBdd& f);
  bool strictly_empty(const RowStack& rows);
  bool path_is_empty(const GBdd& f, RowStack& rows);
  GBdd feasible_combinations(const std::vector<int>& list, size_t at, RowStack& rows);
  GBdd simplify(const GBdd& f, const GBdd& ctx, int stamp);
  GBdd prune(const GBdd& f, const GBdd& ctx, int stamp);
  RowStack fixed_rows() const;

  Engine engine_;
  int linear_key_;
  int memo_stamp_ = 0;
  std::vector<Exp*> list_;  // registered comparison nodes, in registration order
  std::vector<Exp*> conditions_;
  std::vector<Exp*> variables_;
  std::vector<BitSet> variable_sets_;
  std::vector<LinearClass> classes_;
  std::vector<int> flags_;
  std::vector<GBdd> working_;
  std::vector<ConstraintPair> positive_, negative_;
  std::unique_ptr<OneConstraint> positivity_, epsilon_positive_, epsilon_below_one_;
  std::unique_ptr<BitVectorTable> signs_;
  GBdd infeasible_ = GBdd::bdd_false();
  GBdd linear_assertion_ = GBdd::bdd_true();
};
