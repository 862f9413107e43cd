#pragma once
// The correspondences of the numeric verifier: numeric variables to columns of
// the polyhedra and of expression vectors (NCorresp), Boolean variables to
// decision-diagram variables (BCorresp), and linear constraints to
// decision-diagram variables of their own (CCorresp), so that formulas mixing
// Boolean and numeric conditions are plain BDDs.
//
// Decision-diagram variables 0 to 299 stand for constraints; the Boolean
// program variables start at 300: the current value of state variable i at
// 300 + 2i, its next value at 300 + 2i + 1, then the Boolean inputs.
#include <string>
#include <utility>
#include <vector>

#include "numeric/dd/dd.h"
#include "numeric/polyhedra/matrix.h"
#include "numeric/polyhedra/vector.h"

namespace numeric {

namespace fmt {
class Formatter;
}

// The capacity of the constraint table and the first decision-diagram index of
// the Boolean program variables.
inline constexpr int seuil = 300;

// A range of columns: first, one past the last.
using Range = std::pair<int, int>;

namespace NCorresp {

struct Table {
  int first_dim = 2;
  int nb_dims = 0;
  int dim = 2;
  Range int_states{2, 2}, real_states{2, 2}, clocks{2, 2}, int_inputs{2, 2}, real_inputs{2, 2};
  Range state_dims{2, 2}, input_dims{2, 2};
  std::vector<std::string> dim_names;
  // One row per numeric input, a 1 in its column: the directions along which
  // the inputs are free.
  polyhedra::Matrix input_lines;
};

extern Table table;

// Fills the table from the variable tables and hands the names of the columns
// to the polyhedra printers.
void construit();
void print(fmt::Formatter& f);
const std::string& name_of_dim(int column);
int dim_of_name(const std::string& name);  // NotFound
bool is_numeric_dim(int column);
bool is_state_dim(int column);
bool is_input_dim(int column);
bool is_int_dim(int column);
bool is_real_dim(int column);
bool is_clock_dim(int column);

}  // namespace NCorresp

namespace BCorresp {

struct Table {
  // Position 2i: state variable i; 2i+1: "T" and its name (its next value);
  // then the Boolean inputs.
  std::vector<std::string> bool_names;
  Bdd::t input_cube, state_cube, var_cube;
  std::vector<int> input_support, state_support, var_support;
};

extern Table table;

void construit();
void print(fmt::Formatter& f);
// The decision-diagram variable of a declared Boolean name (a state variable's
// current value or an input); the "T" names of next values are not declared
// names and are not found. NotFound.
int index_of_name(const std::string& name);
const std::string& name_of_index(int index);
bool is_state_index(int index);
bool is_input_index(int index);
bool is_bool_index(int index);

}  // namespace BCorresp

namespace CCorresp {

struct Constraint {
  polyhedra::Vector positive, negative;
};

struct Table {
  int nb_cont = 0;
  std::vector<Constraint> constraints;
  std::vector<int> first_parallel, last_parallel;
  std::vector<Bdd::t> supp_of_id;
  Bdd::t input_cont_cube, state_cont_cube, cont_cube;
  std::vector<int> input_cont_support, state_cont_support, cont_support;
};

extern Table table;

// Empties the table (a new program).
void reset();

// The BDD of the inequality v >= 0 (v with the gcd removed, kind 1); a new
// constraint is registered.
Bdd::t bdd_if_ineq(const polyhedra::Vector& v);
// (identifier, sign) of a registered inequality, sign true for its positive
// form. NotFound.
std::pair<int, bool> id_of_ineq(const polyhedra::Vector& v);
const polyhedra::Vector& vector_of_id(int id, bool sign);
// Sorts and renumbers the constraints and computes the parallel sets; returns
// the pairs (old identifier, new identifier) indexed by the new identifier.
std::vector<std::pair<int, int>> construit_partition();
void finalise();
void print(fmt::Formatter& f);

// Sign of the first non-zero variable coefficient, 0 when there is none.
int first_sign(const polyhedra::Vector& v);
bool has_no_input(const polyhedra::Vector& v);
bool has_clock(const polyhedra::Vector& v);
// No coefficient on a real variable, a clock or a real input.
bool is_integer_vector(const polyhedra::Vector& v);
bool is_constraint_index(int index);
bool is_input_constraint(int index);
bool is_state_constraint(int index);

}  // namespace CCorresp

}  // namespace numeric
