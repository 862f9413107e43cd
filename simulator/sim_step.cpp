/*
 * Runs one simulation step or a reset over an EvalNet and writes a text trace of both. Every trace
 * line goes through trace_printf, which formats to trace_stream and flushes at once. The first
 * failed flush is reported once on standard error, and trace_failed then silences every later
 * trace call. sim_step reads the inputs through StepPanels before it touches the program, and
 * trace_finish gives the trace's final verdict.
 */
#include "simulator/sim_step.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

// Every trace function tests this first, so nothing is traced while it stays null.
FILE* trace_stream = nullptr;

namespace {

// Set by the first failed write and never cleared, so the failure is reported once and the trace
// stays off for the rest of the run.
bool trace_failed = false;

// Flushes the trace stream and reports its first failure, with the reason in
// errno (which the caller cleared before writing).
bool trace_written() {
  if (trace_failed) return false;
  if (std::fflush(trace_stream) == 0 && !std::ferror(trace_stream)) return true;
  int error = errno;
  std::fprintf(stderr, "Can't write file 'stdout': %s\n", error ? std::strerror(error) : "write error");
  trace_failed = true;
  return false;
}

}  // namespace

void trace_printf(const char* format, ...) {
  if (!trace_stream || trace_failed) return;
  va_list args;
  va_start(args, format);
  // Cleared so that a nonzero errno after the write can be taken as its reason; with errno still 0
  // the message falls back to "write error".
  errno = 0;
  std::vfprintf(trace_stream, format, args);
  va_end(args);
  trace_written();
}

bool trace_finish() {
  if (!trace_stream) return true;
  errno = 0;
  // With a trace that has already failed, this returns false without a second message.
  return trace_written();
}

void trace_header(const EvalNet& program) {
  trace_printf("#(");
  for (int i = 0; i < program.nb_inputs(); i++)
    trace_printf(i ? ", %s" : "%s", program.ident_name(program.input_ident(i)));
  trace_printf(") returns (");
  for (int i = 0; i < program.nb_outputs(); i++)
    trace_printf(i ? ", %s" : "%s", program.ident_name(program.output_ident(i)));
  trace_printf(")\n");
}

void trace_value(const EvalNet& program, const EvalItem* item) {
  switch (item->kind) {
    case KIND_BOOL:
      trace_printf("%c  ", item->value.i ? 't' : 'f');
      break;
    case KIND_INT:
      trace_printf("%d  ", item->value.i);
      break;
    case KIND_REAL:
      trace_printf("%lf  ", item->value.d);
      break;
    default:
      trace_printf("%s  ", program.symbol_text(item->value.i));
      break;
  }
}

bool sim_step(EvalNet& program, int& step_count, StepPanels& panels) {
  if (const char* error = panels.read_inputs()) {
    trace_printf("#error msg from inputs manager\n");
    trace_printf("#%s\n", error);
    trace_printf("#aborted\n");
    return false;
  }
  // The clock and the step count move only after a successful read; time is then passed to ensure
  // so each item is evaluated for this instant.
  program.step_in_progress = 1;
  int time = ++program.time;
  ++step_count;
  trace_printf("#step %d\n", step_count);
  for (EvalItem* in : program.input_items) trace_value(program, in);

  for (EvalItem* a : program.assertion_items) {
    EvalItem::ensure(a, time);
    // Bottom items are skipped; any status other than defined is reported as nil, and a defined
    // value of 0 as false.
    if (a->is_bottom()) continue;
    if (a->status != STATUS_DEFINED)
      trace_printf("#error Assertion takes on nil\n");
    else if (!a->value.i)
      trace_printf("#error : Assertion takes on false\n");
  }
  for (size_t i = 0; i < program.output_items.size(); i++) {
    EvalItem* o = program.output_items[i];
    EvalItem::ensure(o, time);
    if (!o->is_bottom() && o->status == STATUS_NIL)
      trace_printf("#error Output \"%s\" takes on nil\n",
                   program.ident_name(program.output_ident(static_cast<int>(i))));
  }
  panels.display_outputs();
  trace_printf("#");
  for (EvalItem* o : program.output_items) trace_value(program, o);
  trace_printf("\n");
  // Called last, after the outputs are shown and traced.
  program.end_step();
  return true;
}

void sim_reset(EvalNet& program, int& step_count) {
  trace_printf("#reset\n");
  program.reset_eval_net();
  step_count = 0;
}
