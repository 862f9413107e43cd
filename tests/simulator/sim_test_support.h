// Helpers of the simulator's tests: a program loaded from a text, inputs
// given as values, and the trace collected in a string.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "simulator/eval_net.h"
#include "simulator/sim_step.h"
#include "tests/eclib/ec_read_support.h"

// The trace of everything done while it lives.
class TraceCapture {
 public:
  TraceCapture() { trace_stream = open_memstream(&buf_, &len_); }
  ~TraceCapture() { close(); }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  std::string text() {
    fflush(trace_stream);
    return std::string(buf_, len_);
  }

 private:
  void close() {
    fclose(trace_stream);
    trace_stream = nullptr;
    free(buf_);
  }
  char* buf_ = nullptr;
  size_t len_ = 0;
};

// An input value as the panels would write it: "t"/"f" for bool, a number,
// or the name of an enumerated constant.
class ValuePanels : public StepPanels {
 public:
  EvalNet* program = nullptr;
  std::vector<std::string> values;
  const char* error = nullptr;  // returned instead of reading
  int displays = 0;

  const char* read_inputs() override {
    if (error) return error;
    for (size_t i = 0; i < values.size() && i < program->input_items.size(); i++) {
      EvalItem* in = program->input_items[i];
      const std::string& v = values[i];
      switch (in->kind) {
        case KIND_BOOL:
          in->value.i = v == "t";
          break;
        case KIND_INT:
          in->value.i = std::atoi(v.c_str());
          break;
        case KIND_REAL:
          in->value.d = std::atof(v.c_str());
          break;
        default:
          in->value.i = program->symbol_table()->lookup("%s", v.c_str());
          break;
      }
    }
    return nullptr;
  }
  void display_outputs() override { displays++; }
};

// A program read from a text, stepped with given inputs.
struct SimProgram {
  EvalNet program;
  int status = -1;  // load_and_build's result
  int steps = 0;
  ValuePanels panels;

  explicit SimProgram(const std::string& text) {
    TempEcFile file(text);
    status = program.load_and_build(file.name);
    panels.program = &program;
  }
  bool step(std::vector<std::string> inputs) {
    panels.values = std::move(inputs);
    return sim_step(program, steps, panels);
  }
  void reset() { sim_reset(program, steps); }
};
