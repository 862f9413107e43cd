// The interpreter of ec programs: one item per node of the normalised network.
// Items are computed lazily, at most once per step (time stamps), with a
// status that tells defined values from nil ones (no value yet) and from
// arithmetic errors. Memories answer from their stored state during a step and
// take their new state in two passes at its end (compute_next, then rewrite).
#pragma once

#include <cstdint>
#include <vector>

// Kind of an item's value.
enum EvalKind { KIND_BOOL = 1, KIND_INT = 2, KIND_REAL = 3, KIND_EXTERN = 4 };

// Status bits; the statuses of operands combine with bitwise OR.
enum EvalStatus { STATUS_DEFINED = 0, STATUS_NIL = 1, STATUS_ARITH = 2 };

// Bool (0 or 1), int and extern values live in i, real values in d. An extern
// value is the symbol of an enumerated or declared constant's name, 0 (the
// empty name) until one is set.
struct EvalValue {
  int32_t i = 0;
  double d = 0.0;
};

class EvalItem {
 public:
  int nb_operands;
  std::vector<EvalItem*> operands;  // filled by the graph builder; not owned
  int kind;
  EvalValue value;
  int status = STATUS_NIL;
  int id;         // creation number, process-wide from 0
  int stamp = 0;  // step time of the last computation; 0 = not since construction or reset

  EvalItem(int kind, int nb_operands);
  EvalItem(const EvalItem&) = delete;
  EvalItem& operator=(const EvalItem&) = delete;
  virtual ~EvalItem() = default;

  virtual void reset_state() {}
  virtual void compute(int time) = 0;
  // Memories only: brings the operands of the next state up to date.
  virtual void compute_next(int time);
  // Memories only: takes the next state.
  virtual void rewrite();
  // Outputs and assertions only: 1 when absent (clock false) in this step.
  virtual int is_bottom();
  // Extern classes: the symbol of the value's type name.
  virtual int extern_type_name();

  // False for memories, whose compute answers from their stored state.
  virtual bool reads_operands_in_step() const { return true; }

  // Computes x for this time unless it already is; the stamp is set first, so
  // an item shared by many, or reached again through a memory, runs once.
  static void ensure(EvalItem* x, int time) {
    if (x->stamp != time) compute_below(x, time);
  }
  // Stamps and computes x after the items below it that its compute would
  // ensure first, in the same order, but with an explicit stack: a graph as
  // deep as a long chain of locals costs no native recursion.
  static void compute_below(EvalItem* x, int time);
  void ensure_operands(int time) {
    for (EvalItem* x : operands) ensure(x, time);
  }
  EvalItem* operand(int k) const { return operands[k]; }

  static int next_id;
};

// Returns the graph below root to its state before any step: every item
// computed since construction or the last reset becomes nil and unstamped and
// resets its own state (constants defined again, memories initial).
void reset_walk(EvalItem* root);

// Ends the process with "clock takes on nil" (exit code 1).
[[noreturn]] void clock_takes_on_nil();

// ---------------------------------------------------------------------------
// Constants and inputs

// A constant of kind K; an extern one also keeps its type's name symbol.
template <int K>
class ConstEI : public EvalItem {
 public:
  int type_sym;
  ConstEI(EvalValue v, int type_sym = 0) : EvalItem(K, 0), type_sym(type_sym) {
    value = v;
    status = STATUS_DEFINED;
  }
  void compute(int) override {}
  void reset_state() override { status = STATUS_DEFINED; }
  int extern_type_name() override {
    if constexpr (K == KIND_EXTERN) return type_sym;
    return EvalItem::extern_type_name();
  }
};
using CONST_bool_EI = ConstEI<KIND_BOOL>;
using CONST_int_EI = ConstEI<KIND_INT>;
using CONST_double_EI = ConstEI<KIND_REAL>;
using CONST_extern_EI = ConstEI<KIND_EXTERN>;

// An input; its value is written from outside before each step.
template <int K>
class InputEI : public EvalItem {
 public:
  int input_sym;
  int type_sym;
  explicit InputEI(int input_sym, int type_sym = 0) : EvalItem(K, 0), input_sym(input_sym), type_sym(type_sym) {}
  void compute(int) override { status = STATUS_DEFINED; }
  int extern_type_name() override {
    if constexpr (K == KIND_EXTERN) return type_sym;
    return EvalItem::extern_type_name();
  }
};
using INPUT_bool_EI = InputEI<KIND_BOOL>;
using INPUT_int_EI = InputEI<KIND_INT>;
using INPUT_double_EI = InputEI<KIND_REAL>;
using INPUT_extern_EI = InputEI<KIND_EXTERN>;

// ---------------------------------------------------------------------------
// Memories, outputs and assertions

// True up to and including the first step at which the clock (operand 0) is
// true, false ever after.
class INIT_bool_EI : public EvalItem {
 public:
  int flag = 1;
  INIT_bool_EI() : EvalItem(KIND_BOOL, 1) {}
  void compute(int time) override;
  void compute_next(int time) override;
  void rewrite() override;
  void reset_state() override { flag = 1; }
  bool reads_operands_in_step() const override { return false; }
};

// The previous value of flow x (operand 0) on its clock c (operand 1): nil
// until c has been true once with a defined x.
template <int K>
class BlastEI : public EvalItem {
 public:
  int stored_status = STATUS_NIL;
  EvalValue stored;
  int type_sym;
  explicit BlastEI(int type_sym = 0) : EvalItem(K, 2), type_sym(type_sym) {}
  void compute(int time) override;
  void compute_next(int time) override;
  void rewrite() override;
  void reset_state() override { stored_status = STATUS_NIL; }
  bool reads_operands_in_step() const override { return false; }
  int extern_type_name() override {
    if constexpr (K == KIND_EXTERN) return type_sym;
    return EvalItem::extern_type_name();
  }
};
using BLAST_bool_EI = BlastEI<KIND_BOOL>;
using BLAST_int_EI = BlastEI<KIND_INT>;
using BLAST_double_EI = BlastEI<KIND_REAL>;
using BLAST_extern_EI = BlastEI<KIND_EXTERN>;

// An output or assertion: value x (operand 0) on clock c (operand 1); absent,
// keeping its previous value and status, when c is false.
template <int K>
class OutputEI : public EvalItem {
 public:
  int absent = 0;
  int type_sym;
  explicit OutputEI(int type_sym = 0) : EvalItem(K, 2), type_sym(type_sym) {}
  void compute(int time) override;
  int is_bottom() override { return absent; }
  int extern_type_name() override {
    if constexpr (K == KIND_EXTERN) return type_sym;
    return EvalItem::extern_type_name();
  }
};
using OUTPUT_bool_EI = OutputEI<KIND_BOOL>;
using OUTPUT_int_EI = OutputEI<KIND_INT>;
using OUTPUT_double_EI = OutputEI<KIND_REAL>;
using OUTPUT_extern_EI = OutputEI<KIND_EXTERN>;

// ---------------------------------------------------------------------------
// Operators whose statuses combine: F::apply computes the value from defined
// operands and returns false for an arithmetic error.

template <int K, class F>
class UnaryEI : public EvalItem {
 public:
  UnaryEI() : EvalItem(K, 1) {}
  void compute(int time) override {
    ensure_operands(time);
    status = operand(0)->status;
    if (status == STATUS_DEFINED && !F::apply(operand(0)->value, value)) status = STATUS_ARITH;
  }
};

template <int K, class F>
class BinaryEI : public EvalItem {
 public:
  int type_sym;  // the compared operands' type name, for the extern comparisons
  explicit BinaryEI(int type_sym = 0) : EvalItem(K, 2), type_sym(type_sym) {}
  void compute(int time) override {
    ensure_operands(time);
    status = operand(0)->status | operand(1)->status;
    if (status == STATUS_DEFINED && !F::apply(operand(0)->value, operand(1)->value, value)) status = STATUS_ARITH;
  }
  int extern_type_name() override {
    if (type_sym) return type_sym;
    return EvalItem::extern_type_name();
  }
};

namespace evalop {

inline int32_t wrap(uint32_t x) { return static_cast<int32_t>(x); }
inline uint32_t bits(int32_t x) { return static_cast<uint32_t>(x); }

// Boolean and int values compare in i, reals in d, extern values (symbols) in i.
template <class Cmp>
struct CompareInt {
  static bool apply(const EvalValue& a, const EvalValue& b, EvalValue& r) {
    r.i = Cmp()(a.i, b.i);
    return true;
  }
};
template <class Cmp>
struct CompareReal {
  static bool apply(const EvalValue& a, const EvalValue& b, EvalValue& r) {
    r.i = Cmp()(a.d, b.d);
    return true;
  }
};

struct NotBool {
  static bool apply(const EvalValue& a, EvalValue& r) {
    r.i = !a.i;
    return true;
  }
};
struct PlusInt {
  static bool apply(const EvalValue& a, const EvalValue& b, EvalValue& r) {
    r.i = wrap(bits(a.i) + bits(b.i));
    return true;
  }
};
struct MinusInt {
  static bool apply(const EvalValue& a, const EvalValue& b, EvalValue& r) {
    r.i = wrap(bits(a.i) - bits(b.i));
    return true;
  }
};
struct TimesInt {
  static bool apply(const EvalValue& a, const EvalValue& b, EvalValue& r) {
    r.i = wrap(bits(a.i) * bits(b.i));
    return true;
  }
};
// Truncating division and the remainder with the dividend's sign. A zero
// divisor, and the one quotient that does not fit (INT32_MIN by -1), are
// arithmetic errors.
struct DivInt {
  static bool apply(const EvalValue& a, const EvalValue& b, EvalValue& r) {
    if (b.i == 0 || (a.i == INT32_MIN && b.i == -1)) return false;
    r.i = a.i / b.i;
    return true;
  }
};
struct ModInt {
  static bool apply(const EvalValue& a, const EvalValue& b, EvalValue& r) {
    if (b.i == 0 || (a.i == INT32_MIN && b.i == -1)) return false;
    r.i = a.i % b.i;
    return true;
  }
};
struct UminusInt {
  static bool apply(const EvalValue& a, EvalValue& r) {
    r.i = wrap(0u - bits(a.i));
    return true;
  }
};
struct PlusReal {
  static bool apply(const EvalValue& a, const EvalValue& b, EvalValue& r) {
    r.d = a.d + b.d;
    return true;
  }
};
struct MinusReal {
  static bool apply(const EvalValue& a, const EvalValue& b, EvalValue& r) {
    r.d = a.d - b.d;
    return true;
  }
};
struct TimesReal {
  static bool apply(const EvalValue& a, const EvalValue& b, EvalValue& r) {
    r.d = a.d * b.d;
    return true;
  }
};
struct DivReal {
  static bool apply(const EvalValue& a, const EvalValue& b, EvalValue& r) {
    if (b.d == 0.0) return false;
    r.d = a.d / b.d;
    return true;
  }
};
struct UminusReal {
  static bool apply(const EvalValue& a, EvalValue& r) {
    r.d = -a.d;
    return true;
  }
};
struct Int2Real {
  static bool apply(const EvalValue& a, EvalValue& r) {
    r.d = a.i;
    return true;
  }
};
// Truncation toward zero; NaN and values outside the int range are errors.
struct Real2Int {
  static bool apply(const EvalValue& a, EvalValue& r) {
    if (!(a.d > -2147483649.0 && a.d < 2147483648.0)) return false;
    r.i = static_cast<int32_t>(a.d);
    return true;
  }
};

template <class T>
struct Eq {
  bool operator()(T a, T b) const { return a == b; }
};
template <class T>
struct Ne {
  bool operator()(T a, T b) const { return a != b; }
};
template <class T>
struct Lt {
  bool operator()(T a, T b) const { return a < b; }
};
template <class T>
struct Le {
  bool operator()(T a, T b) const { return a <= b; }
};
template <class T>
struct Gt {
  bool operator()(T a, T b) const { return a > b; }
};
template <class T>
struct Ge {
  bool operator()(T a, T b) const { return a >= b; }
};

}  // namespace evalop

using NOT_bool_EI = UnaryEI<KIND_BOOL, evalop::NotBool>;
using EQ_bool_EI = BinaryEI<KIND_BOOL, evalop::CompareInt<evalop::Eq<int32_t>>>;
using NE_bool_EI = BinaryEI<KIND_BOOL, evalop::CompareInt<evalop::Ne<int32_t>>>;
using EQ_int_EI = BinaryEI<KIND_BOOL, evalop::CompareInt<evalop::Eq<int32_t>>>;
using NE_int_EI = BinaryEI<KIND_BOOL, evalop::CompareInt<evalop::Ne<int32_t>>>;
using LT_int_EI = BinaryEI<KIND_BOOL, evalop::CompareInt<evalop::Lt<int32_t>>>;
using LE_int_EI = BinaryEI<KIND_BOOL, evalop::CompareInt<evalop::Le<int32_t>>>;
using GT_int_EI = BinaryEI<KIND_BOOL, evalop::CompareInt<evalop::Gt<int32_t>>>;
using GE_int_EI = BinaryEI<KIND_BOOL, evalop::CompareInt<evalop::Ge<int32_t>>>;
using EQ_extern_EI = BinaryEI<KIND_BOOL, evalop::CompareInt<evalop::Eq<int32_t>>>;
using NE_extern_EI = BinaryEI<KIND_BOOL, evalop::CompareInt<evalop::Ne<int32_t>>>;
using EQ_double_EI = BinaryEI<KIND_BOOL, evalop::CompareReal<evalop::Eq<double>>>;
using NE_double_EI = BinaryEI<KIND_BOOL, evalop::CompareReal<evalop::Ne<double>>>;
using LT_double_EI = BinaryEI<KIND_BOOL, evalop::CompareReal<evalop::Lt<double>>>;
using LE_double_EI = BinaryEI<KIND_BOOL, evalop::CompareReal<evalop::Le<double>>>;
using GT_double_EI = BinaryEI<KIND_BOOL, evalop::CompareReal<evalop::Gt<double>>>;
using GE_double_EI = BinaryEI<KIND_BOOL, evalop::CompareReal<evalop::Ge<double>>>;
using PLUS_int_EI = BinaryEI<KIND_INT, evalop::PlusInt>;
using MINUS_int_EI = BinaryEI<KIND_INT, evalop::MinusInt>;
using TIMES_int_EI = BinaryEI<KIND_INT, evalop::TimesInt>;
using DIV_int_EI = BinaryEI<KIND_INT, evalop::DivInt>;
using MOD_int_EI = BinaryEI<KIND_INT, evalop::ModInt>;
using UMINUS_int_EI = UnaryEI<KIND_INT, evalop::UminusInt>;
using PLUS_double_EI = BinaryEI<KIND_REAL, evalop::PlusReal>;
using MINUS_double_EI = BinaryEI<KIND_REAL, evalop::MinusReal>;
using TIMES_double_EI = BinaryEI<KIND_REAL, evalop::TimesReal>;
using DIV_double_EI = BinaryEI<KIND_REAL, evalop::DivReal>;
using UMINUS_double_EI = UnaryEI<KIND_REAL, evalop::UminusReal>;
using INT2REAL_double_EI = UnaryEI<KIND_REAL, evalop::Int2Real>;
using REAL2INT_int_EI = UnaryEI<KIND_INT, evalop::Real2Int>;

// ---------------------------------------------------------------------------
// Operators with their own treatment of undefined operands

// Three-valued connective of a and b: a defined a equal to ADecides, or a
// defined b equal to BDecides, gives Result whatever the other operand is.
template <int ADecides, int BDecides, int Result, class F>
class ConnectiveEI : public EvalItem {
 public:
  ConnectiveEI() : EvalItem(KIND_BOOL, 2) {}
  void compute(int time) override {
    ensure_operands(time);
    const EvalItem* a = operand(0);
    const EvalItem* b = operand(1);
    if ((a->status == STATUS_DEFINED && a->value.i == ADecides) ||
        (b->status == STATUS_DEFINED && b->value.i == BDecides)) {
      value.i = Result;
      status = STATUS_DEFINED;
    } else {
      status = a->status | b->status;
      if (status == STATUS_DEFINED) value.i = F()(a->value.i, b->value.i);
    }
  }
};

namespace evalop {
struct And {
  int operator()(int a, int b) const { return a && b; }
};
struct Or {
  int operator()(int a, int b) const { return a || b; }
};
struct Impl {
  int operator()(int a, int b) const { return !a || b; }
};
}  // namespace evalop

using AND_bool_EI = ConnectiveEI<0, 0, 0, evalop::And>;
using OR_bool_EI = ConnectiveEI<1, 1, 1, evalop::Or>;
using IMPL_bool_EI = ConnectiveEI<0, 1, 1, evalop::Impl>;

// Counts the true operands: at most one (DIESE) or none (NOR); any undefined
// operand makes the item undefined.
template <int MaxTrue>
class CountEI : public EvalItem {
 public:
  explicit CountEI(int n) : EvalItem(KIND_BOOL, n) {}
  void compute(int time) override {
    int error = STATUS_DEFINED;
    int count = 0;
    for (EvalItem* x : operands) {
      ensure(x, time);
      if (x->status != STATUS_DEFINED)
        error |= x->status;
      else if (x->value.i)
        count++;
    }
    status = error;
    if (error == STATUS_DEFINED) value.i = count <= MaxTrue;
  }
};
using DIESE_bool_EI = CountEI<1>;
using NOR_bool_EI = CountEI<0>;

// if condition (operand 0) then operand 1 else operand 2; all three are
// computed, only the chosen branch's status counts.
template <int K>
class CondEI : public EvalItem {
 public:
  int type_sym;
  explicit CondEI(int type_sym = 0) : EvalItem(K, 3), type_sym(type_sym) {}
  void compute(int time) override {
    ensure_operands(time);
    const EvalItem* c = operand(0);
    if (c->status != STATUS_DEFINED) {
      status = c->status;
      return;
    }
    const EvalItem* chosen = operand(c->value.i ? 1 : 2);
    status = chosen->status;
    if (status == STATUS_DEFINED) value = chosen->value;
  }
  int extern_type_name() override {
    if constexpr (K == KIND_EXTERN) return type_sym;
    return EvalItem::extern_type_name();
  }
};
using COND_bool_EI = CondEI<KIND_BOOL>;
using COND_int_EI = CondEI<KIND_INT>;
using COND_double_EI = CondEI<KIND_REAL>;
using COND_extern_EI = CondEI<KIND_EXTERN>;

// f(a) and f(a, b) over reals, domains unchecked (NaN is a defined value).
class UFUNC_double_EI : public EvalItem {
 public:
  double (*function)(double);
  explicit UFUNC_double_EI(double (*f)(double)) : EvalItem(KIND_REAL, 1), function(f) {}
  void compute(int time) override;
};

class BFUNC_double_EI : public EvalItem {
 public:
  double (*function)(double, double);
  explicit BFUNC_double_EI(double (*f)(double, double)) : EvalItem(KIND_REAL, 2), function(f) {}
  void compute(int time) override;
};
