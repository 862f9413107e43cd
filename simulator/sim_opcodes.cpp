/*
 * Maps the ec library's operator codes to the simulator's SimOp numbering and gives each SimOp its
 * name. sim_ops holds one entry per SimOp, in enum order. from_library inverts it once into an
 * array indexed by op_number of the library code, and every library code without an entry maps to
 * ERROR_n. sim_op and sim_op_name check their argument's range before indexing.
 */
#include "simulator/sim_opcodes.h"

#include <array>

#include "eclib/net.h"

namespace {

struct OpEntry {
  OperatorCode library;
  const char* name;
};

// Indexed by SimOp.
const OpEntry sim_ops[] = {
    {ERROR_n, "ERROR_n"},
    {CONST_n, "CONST_n"},
    {INPUT_n, "INPUT_n"},
    {ECREF_n, "ECREF_n"},
    {MODELREF_n, "MODELREF_n"},
    {PRE_n, "PRE_n"},
    {CURRENT_n, "CURRENT_n"},
    {NOT_n, "NOT_n"},
    {UMINUS_n, "UMINUS_n"},
    {LAST_n, "LAST_n"},
    {INIT_n, "INIT_n"},
    {ARROW_n, "ARROW_n"},
    {WHEN_n, "WHEN_n"},
    {AND_n, "AND_n"},
    {OR_n, "OR_n"},
    {XOR_n, "XOR_n"},
    {IMPL_n, "IMPL_n"},
    {EQUAL_n, "EQUAL_n"},
    {NEQ_n, "NEQ_n"},
    {GTE_n, "GTE_n"},
    {GT_n, "GT_n"},
    {LTE_n, "LTE_n"},
    {LT_n, "LT_n"},
    {DIV_n, "DIV_n"},
    {MOD_n, "MOD_n"},
    {MINUS_n, "MINUS_n"},
    {PLUS_n, "PLUS_n"},
    {SLASH_n, "SLASH_n"},
    {TIMES_n, "TIMES_n"},
    {POWER_n, "POWER_n"},
    {IF_n, "IF_n"},
    {TUPLE_n, "TUPLE_n"},
    {NOR_n, "NOR_n"},
    {DIESE_n, "DIESE_n"},
    {RCL_n, "RCL_n"},
    {ICL_n, "ICL_n"},
    {PROJ_n, "PROJ_n"},
    {CALL_n, "CALL_n"},
};
// sim_ops is indexed by SimOp value, so a SimOp added without its entry, or an entry without its
// SimOp, fails to compile here instead of shifting every later name.
static_assert(sizeof(sim_ops) / sizeof(sim_ops[0]) == static_cast<int>(SimOp::COUNT));

// Library code -> simulator code, ERROR_n where there is none.
const std::array<SimOp, op_number(NB_OPERATOR_CODES)>& from_library() {
  // The function-local static is built on the first call only: filled with ERROR_n, then each
  // SimOp is written at its library code's slot.
  static const std::array<SimOp, op_number(NB_OPERATOR_CODES)> table = [] {
    std::array<SimOp, op_number(NB_OPERATOR_CODES)> t;
    t.fill(SimOp::ERROR_n);
    for (int i = 0; i < static_cast<int>(SimOp::COUNT); i++) t[op_number(sim_ops[i].library)] = static_cast<SimOp>(i);
    return t;
  }();
  return table;
}

}  // namespace

SimOp sim_op(OperatorCode library_code) {
  // A code outside ERROR_n up to NB_OPERATOR_CODES would index past the table, so it gives
  // ERROR_n.
  if (library_code < ERROR_n || library_code >= NB_OPERATOR_CODES) return SimOp::ERROR_n;
  return from_library()[op_number(library_code)];
}

const char* sim_op_name(SimOp op) {
  int i = static_cast<int>(op);
  // An out-of-range SimOp, such as COUNT itself, is named "ERROR_n" instead of reading past
  // sim_ops.
  if (i < 0 || i >= static_cast<int>(SimOp::COUNT)) return "ERROR_n";
  return sim_ops[i].name;
}
