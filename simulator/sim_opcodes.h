// The simulator's operator table: the operators of the ec library in the
// simulator's own numbering, which has no EXACTONE (38 codes). The graph
// builder reads node operators only through sim_op(), so the library's own
// numbering stays in one place.
#pragma once

enum class OperatorCode;

enum class SimOp {
  ERROR_n,
  CONST_n,
  INPUT_n,
  ECREF_n,
  MODELREF_n,
  PRE_n,
  CURRENT_n,
  NOT_n,
  UMINUS_n,
  LAST_n,
  INIT_n,
  ARROW_n,
  WHEN_n,
  AND_n,
  OR_n,
  XOR_n,
  IMPL_n,
  EQUAL_n,
  NEQ_n,
  GTE_n,
  GT_n,
  LTE_n,
  LT_n,
  DIV_n,
  MOD_n,
  MINUS_n,
  PLUS_n,
  SLASH_n,
  TIMES_n,
  POWER_n,
  IF_n,
  TUPLE_n,
  NOR_n,
  DIESE_n,
  RCL_n,
  ICL_n,
  PROJ_n,
  CALL_n,
  COUNT  // number of codes
};

// The simulator's code of a library operator code; EXACTONE, which the
// simulator's grammar never builds, has none and gives ERROR_n.
SimOp sim_op(OperatorCode library_code);
// The code name used in messages ("POWER_n").
const char* sim_op_name(SimOp op);
