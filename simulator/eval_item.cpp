/*
 * Holds the out-of-line parts of the interpreter items: the base class's fallback virtuals, the
 * reset and compute walks over the operand graph, and the step and end-of-step work of the init
 * and previous-value memories, outputs and real-function calls. compute_below evaluates operands
 * depth-first before their user with an explicit stack. At the end of a step, memories run
 * compute_next to bring their operands up to date and then rewrite to take the new state.
 */
#include "simulator/eval_item.h"

#include <cstdio>

#include "eclib/error.h"
#include "eclib/messages.h"

int EvalItem::next_id = 0;

EvalItem::EvalItem(int kind_, int nb_operands_)
    : nb_operands(nb_operands_), operands(nb_operands_, nullptr), kind(kind_), id(next_id++) {}

void EvalItem::compute_next(int) { fatal_error("EvalItem::compute_next only virtual\n"); }

void EvalItem::rewrite() { fatal_error("EvalItem::rewrite only virtual\n"); }

int EvalItem::is_bottom() { fatal_error("EvalItem::is_bottom only virtual\n"); }

int EvalItem::extern_type_name() {
  warning_message("EvalItem:extern_type_name: called on non extern type");
  return -1;
}

// A stamp of 0 means the item was never computed or is already reset, so shared items are visited
// once and untouched parts are not entered. Operands are pushed in reverse so they are reset first
// to last.
void reset_walk(EvalItem* root) {
  // An explicit stack: the graph of a long program may be deep.
  std::vector<EvalItem*> pending{root};
  while (!pending.empty()) {
    EvalItem* x = pending.back();
    pending.pop_back();
    if (x->stamp == 0) continue;
    x->status = STATUS_NIL;
    x->stamp = 0;
    x->reset_state();
    for (auto it = x->operands.rbegin(); it != x->operands.rend(); ++it) pending.push_back(*it);
  }
}

// Memories skip straight to their own compute, so their operands are not pulled in during the step
// and a cycle through a memory ends there. Stamping an item before pushing it means a second path
// to it is skipped.
void EvalItem::compute_below(EvalItem* x, int time) {
  struct Frame {
    EvalItem* item;
    size_t next;  // the next operand to ensure
  };
  x->stamp = time;
  std::vector<Frame> pending{{x, 0}};
  while (!pending.empty()) {
    Frame& f = pending.back();
    EvalItem* item = f.item;
    if (item->reads_operands_in_step() && f.next < item->operands.size()) {
      EvalItem* y = item->operands[f.next++];
      if (y->stamp != time) {
        y->stamp = time;
        pending.push_back({y, 0});
      }
      continue;
    }
    pending.pop_back();
    // Its operands are computed: its own ensures find them stamped.
    item->compute(time);
  }
}

void clock_takes_on_nil() { throw EcError(EcErrorKind::User, "clock takes on nil\n"); }

// ---------------------------------------------------------------------------
// Memories

void INIT_bool_EI::compute(int) {
  value.i = flag;
  status = STATUS_DEFINED;
}

// The clock must be computed and defined for rewrite to read it.
void INIT_bool_EI::compute_next(int time) {
  ensure(operand(0), time);
  if (operand(0)->status != STATUS_DEFINED) clock_takes_on_nil();
}

void INIT_bool_EI::rewrite() {
  // Once the clock is true the flag drops to 0 and stays there: clocks false, false, true give 1,
  // 1, 0.
  if (value.i) flag = !operand(0)->value.i;
}

template <int K>
void BlastEI<K>::compute(int) {
  if (stored_status == STATUS_DEFINED) {
    this->value = stored;
    this->status = STATUS_DEFINED;
  } else {
    this->status = stored_status;
  }
}

template <int K>
void BlastEI<K>::compute_next(int time) {
  this->ensure_operands(time);
}

template <int K>
void BlastEI<K>::rewrite() {
  const EvalItem* x = this->operand(0);
  const EvalItem* c = this->operand(1);
  // A false clock keeps the stored value; a nil one is an error.
  if (c->status != STATUS_DEFINED) clock_takes_on_nil();
  if (!c->value.i) return;
  if (x->status == STATUS_DEFINED) {
    stored = x->value;
    stored_status = STATUS_DEFINED;
  } else {
    stored_status = x->status;
  }
}

template class BlastEI<KIND_BOOL>;
template class BlastEI<KIND_INT>;
template class BlastEI<KIND_REAL>;
template class BlastEI<KIND_EXTERN>;

// ---------------------------------------------------------------------------
// Outputs and assertions

template <int K>
void OutputEI<K>::compute(int time) {
  this->ensure_operands(time);
  const EvalItem* x = this->operand(0);
  const EvalItem* c = this->operand(1);
  if (c->status != STATUS_DEFINED) clock_takes_on_nil();
  // When the clock is false, value and status keep what earlier steps left.
  if (c->value.i) {
    this->status = x->status;
    if (x->status == STATUS_DEFINED) this->value = x->value;
    absent = 0;
  } else {
    absent = 1;
  }
}

template class OutputEI<KIND_BOOL>;
template class OutputEI<KIND_INT>;
template class OutputEI<KIND_REAL>;
template class OutputEI<KIND_EXTERN>;

// ---------------------------------------------------------------------------
// Calls of the C math functions on reals; a nil or failed operand gives its
// status to the result.

void UFUNC_double_EI::compute(int time) {
  ensure_operands(time);
  status = operand(0)->status;
  if (status == STATUS_DEFINED) value.d = function(operand(0)->value.d);
}

void BFUNC_double_EI::compute(int time) {
  ensure_operands(time);
  // Statuses combine bit by bit: NIL from one operand and ARITH from the other give 3.
  status = operand(0)->status | operand(1)->status;
  if (status == STATUS_DEFINED) value.d = function(operand(0)->value.d, operand(1)->value.d);
}
