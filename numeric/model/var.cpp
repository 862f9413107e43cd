/*
 * Defines the process-wide variable tables and prints their inputs and state variables.
 */
#include "numeric/model/var.h"

#include "numeric/containers/listc.h"
#include "numeric/format/format.h"

namespace numeric {

// Zero-initialised at namespace scope, so every list is empty and every count 0 until the
// declaration check fills them.
VarTables var;

void print_vars(fmt::Formatter& f, const VarTables& t) {
  const auto names = list_printer(fmt::print_string);
  fmt::fprintf(f, "Vars: @[");
  // The order is fixed: inputs before state variables, Boolean, integer then real, with clocks
  // last; the nb_ counts are not printed.
  if (!t.bool_inputs.empty()) fmt::fprintf(f, "Boolean inputs:%a;@ ", names, t.bool_inputs);
  if (!t.int_inputs.empty()) fmt::fprintf(f, "Integer inputs:%a;@ ", names, t.int_inputs);
  if (!t.real_inputs.empty()) fmt::fprintf(f, "Real inputs:%a;@ ", names, t.real_inputs);
  if (!t.bool_states.empty()) fmt::fprintf(f, "Boolean variables:%a;@ ", names, t.bool_states);
  if (!t.int_states.empty()) fmt::fprintf(f, "Integer variables:%a;@ ", names, t.int_states);
  if (!t.real_states.empty()) fmt::fprintf(f, "Real variables:%a;@ ", names, t.real_states);
  if (!t.clock_states.empty()) fmt::fprintf(f, "Clock variables:%a;@ ", names, t.clock_states);
  fmt::fprintf(f, "@]@ ");
}

}  // namespace numeric
