// The rewriting pass of "-poly": every numeric leaf expression becomes a linear
// combination (ICL_n or RCL_n) over linear variables, the numeric
// sub-expressions that are not linear, and every numeric comparison becomes a
// comparison of one combination with 0 (EQUAL_n, NEQ_n, GTE_n or GT_n).
#pragma once

#include <cstdint>
#include <vector>

#include "eclib/fract.h"
#include "eclib/netsemantic.h"
#include "eclib/pnet.h"

// The linear variables, in the order they were registered. Each carries its
// number (from 1) under `key`; the linear search renumbers them once.
struct LinearVariableTable {
  int key = new_mark();
  std::vector<Exp*> list;
  int count() const { return int(list.size()); }
  // The number of e, 0 when e is not a linear variable.
  int number(const Exp* e) const { return int(e->get_attribute(key)); }
};

class SelvicSemantic : public NetSemantic {
 public:
  // record: keep the equalities of the changing rewrites ("-tsem").
  SelvicSemantic(PNetInterface* program, LinearVariableTable* table, bool record);

  Exp* rewrite(Exp* e) override;

  Exp* make_icl(int n, Exp** operands, int32_t* coefs, int32_t constant);
  Exp* make_rcl(int n, Exp** operands, Fract* coefs, Fract constant);

  bool is_int_exp(Exp* e);
  bool is_real_exp(Exp* e);
  bool is_numeric_exp(Exp* e) { return is_int_exp(e) || is_real_exp(e); }
  static bool is_comparison_op(OperatorCode op) { return op >= EQUAL_n && op <= LT_n; }

  // The combination with every coefficient and the constant negated.
  Exp* apply_uminus(Exp* a);
  Exp* apply_plus(Exp* a, Exp* b);
  // op(L, 0) for L = a combination; a constant L folds to true or false.
  Exp* apply_comparison(OperatorCode op, Exp* l);

  // v op 0 for the four comparison operators and their two mirrors.
  static bool compute_int_comp(OperatorCode op, int64_t v);
  static bool compute_fract_comp(OperatorCode op, const Fract& v);

 private:
  // The handlers return null when the expression is not linear (or when its
  // coefficients would leave the 32-bit range): e then becomes a linear variable.
  Exp* apply_const(Exp* e);
  Exp* apply_times(Exp* a, Exp* b);
  Exp* apply_div(Exp* a, Exp* b);
  Exp* apply_mod(Exp* a, Exp* b);
  Exp* apply_slash(Exp* a, Exp* b);
  Exp* apply_int2real(Exp* a);
  Exp* scale(Exp* a, Exp* factor);
  Exp* numeric(Exp* e);
  Exp* linear_variable(Exp* e);
  Exp* comparison(Exp* e);

  PNetInterface* program_;
  LinearVariableTable* table_;
  int int2real_;
};
