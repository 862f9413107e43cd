// Programs stepped through the widget-free step function, with their traces.
#include "simulator/sim_step.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/numeric/containers/small_stack.h"
#include "tests/simulator/sim_test_support.h"

namespace {

// One program, its inputs for each step, and the whole trace run should return, header line
// included; name only labels failures through SCOPED_TRACE.
struct StepCase {
  const char* name;
  const char* program;
  // Input values of each step; "reset" resets instead of stepping.
  std::vector<std::vector<std::string>> steps;
  const char* trace;
};

// Loads the program and replays every step in order on one SimProgram, so memories carry across
// steps, then returns everything written to the trace meanwhile. A program that fails to load
// records a failure and yields an empty string, which cannot match an expected trace.
std::string run(const StepCase& c) {
  SimProgram p(c.program);
  EXPECT_EQ(p.status, 0);
  if (p.status != 0) return "";
  TraceCapture trace;
  // The header line, such as "#(reset, inc) returns (n)", opens every expected trace; the capture
  // is started first so the header lands in it.
  trace_header(p.program);
  for (const auto& inputs : c.steps) {
    // A step list of exactly one "reset" restarts the program, traced as "#reset", and numbering
    // begins again at "#step 1".
    if (inputs.size() == 1 && inputs[0] == "reset")
      p.reset();
    else
      EXPECT_TRUE(p.step(inputs));
  }
  return trace.text();
}

}  // namespace

TEST(SimStep, Traces) {
  // The output wraps r when c in 150 nested current operators; while c has never been true the
  // value is nil, hence the error on the first step.
  std::string chain = "node chain (c, r : bool) returns (g : bool);\nlet g =";
  for (int i = 0; i < 150; i++) chain += " current";
  chain += " (r when c); tel\n";
  // In each step, the inputs come first, then after "#" the outputs, each followed by two spaces,
  // with any "#error" lines in between. Counter case: step 1 gives 0 + 1 = 1 and step 2 gives pre
  // n 1 + 2 = 3. The reset makes the next step a first instant again, so it gives 0 + 5 = 5; then
  // reset = t forces 0, and the last step gives 0 + 4 = 4.
  const StepCase cases[] = {
      {"counter with reset",
       "node counter (reset : bool; inc : int) returns (n : int);\n"
       "let n = if reset then 0 else (0 -> pre n) + inc; tel\n",
       {{"f", "1"}, {"f", "2"}, {"reset"}, {"f", "5"}, {"t", "4"}, {"f", "4"}},
       "#(reset, inc) returns (n)\n"
       "#step 1\nf  1  #1  \n#step 2\nf  2  #3  \n#reset\n"
       "#step 1\nf  5  #5  \n#step 2\nt  4  #0  \n#step 3\nf  4  #4  \n"},
      {"nil and false assertions, nil output",
       "node n (a : bool; x : int) returns (y : int; b : bool);\n"
       "let y = pre x; b = a; assert pre a; assert a; tel\n",
       {{"f", "1"}, {"t", "2"}, {"t", "3"}},
       "#(a, x) returns (y, b)\n"
       "#step 1\nf  1  #error Assertion takes on nil\n#error : Assertion takes on false\n"
       "#error Output \"y\" takes on nil\n#0  f  \n"
       "#step 2\nt  2  #error : Assertion takes on false\n#1  t  \n"
       "#step 3\nt  3  #2  t  \n"},
      {"division by zero is not reported and decided around",
       "node n (d : int) returns (q : int; ok : bool; bad : bool);\n"
       "let q = 10 div d; ok = d = 0 or 10 div d > 1; bad = d <> 0 and 10 div d > 1; tel\n",
       {{"0"}, {"2"}, {"0"}, {"-3"}},
       "#(d) returns (q, ok, bad)\n"
       "#step 1\n0  #0  t  f  \n#step 2\n2  #5  t  t  \n#step 3\n0  #5  t  f  \n"
       "#step 4\n-3  #-3  f  f  \n"},
      {"an absent output keeps its value",
       "node n (c : bool; x : int) returns ((y : int) when c);\nlet y = x when c; tel\n",
       {{"f", "1"}, {"t", "3"}, {"f", "4"}, {"t", "5"}},
       "#(c, x) returns (y)\n"
       "#step 1\nf  1  #0  \n#step 2\nt  3  #3  \n#step 3\nf  4  #3  \n#step 4\nt  5  #5  \n"},
      {"enumerated values by name",
       "type color = (red, green, blue);\n"
       "node n (c : color; k : int) returns (d : color; same : bool; p : color);\n"
       "let d = if k > 0 then c else green; same = c = blue; p = pre c; tel\n",
       {{"red", "1"}, {"blue", "0"}},
       "#(c, k) returns (d, same, p)\n"
       "#step 1\nred  1  #error Output \"p\" takes on nil\n#red  f    \n"
       "#step 2\nblue  0  #green  t  red  \n"},
      {"built-in functions",
       "function pow(a : real; b : real) returns (c : real);\n"
       "function sqrt(a : real) returns (b : real);\n"
       "node n (x, y : real; i : int) returns (p : real; s : real; r : int; f : real);\n"
       "let p = pow(x, y); s = sqrt(x); r = int x; f = real i; tel\n",
       {{"2.0", "3.0", "7"}, {"0.25", "-0.5", "-1"}},
       "#(x, y, i) returns (p, s, r, f)\n"
       "#step 1\n2.000000  3.000000  7  #8.000000  1.414214  2  7.000000  \n"
       "#step 2\n0.250000  -0.500000  -1  #2.000000  0.500000  0  -1.000000  \n"},
      {"a call of a clocked tuple",
       "function pow(a : real; b : real) returns (c : real);\n"
       "node n (c : bool; x, y : real) returns ((p : real) when c);\n"
       "var (xc, yc : real) when c;\n"
       "let xc = x when c; yc = y when c; p = pow(xc, yc); tel\n",
       {{"t", "2.0", "2.0"}, {"f", "3.0", "3.0"}, {"t", "3.0", "2.0"}},
       "#(c, x, y) returns (p)\n"
       "#step 1\nt  2.000000  2.000000  #4.000000  \n"
       "#step 2\nf  3.000000  3.000000  #4.000000  \n"
       "#step 3\nt  3.000000  2.000000  #9.000000  \n"},
      {"first instant of a clock",
       "node n (c : bool) returns (o : bool; k : int);\n"
       "var (cnt : int) when c;\n"
       "let cnt = (0 when c) -> pre cnt + (1 when c); o = current (true when c -> false);"
       " k = current cnt; tel\n",
       {{"t"}, {"f"}, {"t"}, {"reset"}, {"t"}},
       "#(c) returns (o, k)\n"
       "#step 1\nt  #t  0  \n#step 2\nf  #t  0  \n#step 3\nt  #f  1  \n#reset\n"
       "#step 1\nt  #t  0  \n"},
      {"a chain of current",
       chain.c_str(),
       {{"f", "t"}, {"t", "t"}, {"f", "f"}, {"t", "f"}, {"reset"}, {"t", "t"}},
       "#(c, r) returns (g)\n"
       "#step 1\nf  t  #error Output \"g\" takes on nil\n#f  \n"
       "#step 2\nt  t  #t  \n#step 3\nf  f  #t  \n#step 4\nt  f  #f  \n#reset\n"
       "#step 1\nt  t  #t  \n"},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c), c.trace);
  }
}

// A failed read aborts the step: traced, nothing of the program changes.
TEST(SimStep, FailedReadAbortsTheStep) {
  // s is 0 at the first instant and then pre s + i, so step 1 gives 0 and step 2 gives 0 + 5 = 5,
  // showing that the aborted 9 never reached the memory.
  SimProgram p("node n (i : int) returns (s : int);\nlet s = 0 -> pre s + i; tel\n");
  ASSERT_EQ(p.status, 0);
  // No header is written here, so the trace starts at the first step.
  TraceCapture trace;
  EXPECT_TRUE(p.step({"4"}));
  // The panels return this message instead of reading; sim_step traces it, ends with "#aborted"
  // and returns false.
  p.panels.error = "Bad integer value for 'i (int)'";
  EXPECT_FALSE(p.step({"9"}));
  // The step counter, the program's time and the display count all keep their values from after
  // step 1.
  EXPECT_EQ(p.steps, 1);
  EXPECT_EQ(p.program.time, 1);
  EXPECT_EQ(p.panels.displays, 1);
  p.panels.error = nullptr;
  EXPECT_TRUE(p.step({"5"}));
  EXPECT_EQ(trace.text(),
            "#step 1\n4  #0  \n"
            "#error msg from inputs manager\n#Bad integer value for 'i (int)'\n#aborted\n"
            "#step 2\n5  #5  \n");
}

// Without a trace stream nothing is written.
TEST(SimStep, NoTraceWithoutStream) {
  // No TraceCapture is alive here, and each one sets trace_stream back to null when it is
  // destroyed.
  SimProgram p("node n (a : bool) returns (b : bool);\nlet b = not a; tel\n");
  ASSERT_EQ(p.status, 0);
  // Standard output is captured as well, to check that the trace does not fall back to it.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(p.step({"t"}));
  p.reset();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // b is not a, so it is 0 after the step with a true, and it still reads 0 after the reset.
  EXPECT_EQ(p.program.output_items[0]->value.i, 0);
}

namespace {

// "node chain (x0 : int) returns (OUTPUTS); var x1, ..., xN : int; let
// xI = BEFORE x(I-1) AFTER for each I; LAST tel".
std::string chain_program(const char* outputs, int n, const char* before, const char* after, const std::string& last) {
  // Example: outputs "y : int", n = 2, before "" and after " + 1" give "var x1, x2 : int;", then
  // "x1 = x0 + 1;" and "x2 = x1 + 1;", followed by last and "tel".
  std::string text = std::string("node chain (x0 : int) returns (") + outputs + ");\nvar x1";
  // x1 is already written, so the remaining names start at 2, each with a leading comma.
  for (int i = 2; i <= n; i++) text += ", x" + std::to_string(i);
  text += " : int;\nlet\n";
  for (int i = 1; i <= n; i++)
    text += "x" + std::to_string(i) + " = " + before + "x" + std::to_string(i - 1) + after + ";\n";
  return text + last + "tel\n";
}

}  // namespace

// A chain of 100,000 locals, combinational or through memories, loads, steps,
// resets and is destroyed on a stack far smaller than one frame per stage.
TEST(SimStep, LongChainsUnderASmallStack) {
  const int n = 100000;
  const std::string last = "x" + std::to_string(n);
  // Unlike StepCase it owns the program text, because chain_program builds that text at run time.
  struct Chain {
    const char* name;
    std::string program;
    std::vector<std::vector<std::string>> steps;
    const char* trace;
  };
  // Combinational: y = x0 + 100000, so 5 gives 100005 and -7 gives 99993, both with ok true.
  // Memories: each xI is 0 at the first instant and then the previous value of x(I-1), so first
  // lags x0 by one step while last stays 0 over these three steps.
  const Chain cases[] = {
      {"combinational locals",
       chain_program("ok : bool; y : int", n, "", " + 1", "ok = " + last + " >= 0;\ny = " + last + ";\n"),
       {{"5"}, {"-7"}, {"reset"}, {"1"}},
       "#(x0) returns (ok, y)\n#step 1\n5  #t  100005  \n#step 2\n-7  #t  99993  \n#reset\n#step 1\n1  #t  100001  \n"},
      {"memories",
       chain_program("first, last : int", n, "0 -> pre ", "", "first = x1;\nlast = " + last + ";\n"),
       {{"5"}, {"6"}, {"7"}},
       "#(x0) returns (first, last)\n#step 1\n5  #0  0  \n#step 2\n6  #5  0  \n#step 3\n7  #6  0  \n"},
  };
  for (const Chain& c : cases) {
    SCOPED_TRACE(c.name);
    std::string trace;
    // The StepCase points into c.program, which outlives the call; the trace comes back out
    // through the captured reference.
    test_support::run_with_small_stack([&] { trace = run({c.name, c.program.c_str(), c.steps, c.trace}); });
    EXPECT_EQ(trace, c.trace);
  }
}
