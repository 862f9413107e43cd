#pragma once
// The variable tables of the numeric verifier: the declared identifiers by
// kind and type, written once by the declaration check.
#include <string>
#include <vector>

namespace numeric {

namespace fmt {
class Formatter;
}

struct VarTables {
  std::vector<std::string> bool_inputs, int_inputs, real_inputs;
  std::vector<std::string> bool_locals, int_locals, real_locals;
  std::vector<std::string> bool_states, int_states, real_states, clock_states;
  int nb_bool_inputs = 0;
  int nb_bool_states = 0;
  int nb_num_inputs = 0;  // integer and real inputs
  int nb_num_states = 0;  // integer, real and clock state variables
  int nb_bool = 0;
  int nb_num = 0;
};

// The tables of the running process.
extern VarTables var;

// "Vars: " then, in a box, each non-empty list of inputs and state variables
// with its label; locals are not printed.
void print_vars(fmt::Formatter& f, const VarTables& tables);

}  // namespace numeric
