// The step and reset logic of the simulator and its trace, without widgets:
// the windows call these from their callbacks.
#pragma once

#include <cstdio>

#include "simulator/eval_net.h"

// The trace stream: null (no trace) unless "-v" set it.
extern FILE* trace_stream;

// Writes to the trace stream and flushes it; nothing without one. The first
// write that fails is reported on standard error, with its reason, and ends
// the trace: the session goes on without it.
void trace_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Flushes the trace stream a last time; false when a write of the trace
// failed, reported once on standard error.
bool trace_finish();
// "#(in1, in2) returns (out1)" and a line break.
void trace_header(const EvalNet& program);
// One value in the trace's value line: "t  " or "f  ", "%d  ", "%lf  ", or an
// extern value's constant name followed by two blanks.
void trace_value(const EvalNet& program, const EvalItem* item);

// What a step needs from the panels.
class StepPanels {
 public:
  virtual ~StepPanels() = default;
  // Copies the panel's inputs into the input items; null, or the first error.
  virtual const char* read_inputs() = 0;
  // Shows the outputs' values.
  virtual void display_outputs() = 0;
};

// One synchronous step: read the inputs and trace them, evaluate the
// assertions and outputs, report the nil ones, display and trace the outputs,
// advance the memories. A failed read aborts the step (traced) and returns
// false; nothing of the program changes then.
bool sim_step(EvalNet& program, int& step_count, StepPanels& panels);

// Traces "#reset", returns the graph to its initial state and the step count
// to 0. The panels are reset by the caller.
void sim_reset(EvalNet& program, int& step_count);
