// The simulator's grammar and the building of the interpreter graph.
#include "simulator/eval_net.h"

#include <gtest/gtest.h>

#include <string>

#include "simulator/sim_opcodes.h"
#include "tests/as_program.h"
#include "tests/simulator/sim_test_support.h"

namespace {

// Loads a text; the status and what was written on both streams.
struct LoadResult {
  // The status SimProgram leaves after loading the text.
  int status;
  std::string out, err;
};

// Both streams are captured around the construction, so the test sees what loading prints; these
// cases return with a status instead of ending the process.
LoadResult load(const std::string& text) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  SimProgram p(text);
  LoadResult r;
  r.status = p.status;
  r.out = testing::internal::GetCapturedStdout();
  r.err = testing::internal::GetCapturedStderr();
  return r;
}

// "o = if a then 1 else if a then 2 else ... else 0" with depth if-then-else.
std::string else_chain(int depth) {
  // Each level nests one more if-then-else; 120 levels overflow the parser stack, while 90 fit.
  std::string e;
  for (int i = 0; i < depth; i++) e += "if a then " + std::to_string(i) + " else ";
  return "node n (a : bool) returns (o : int);\nlet\no = " + e + "0;\ntel\n";
}

}  // namespace

// sim_op maps the library's operator codes onto 38 simulator codes; EXACTONE has no code of its
// own and falls to 0, whose name is ERROR_n.
TEST(SimOpcodes, NumberingWithoutExactOne) {
  EXPECT_EQ(static_cast<int>(SimOp::COUNT), 38);
  struct Case {
    OperatorCode library;
    int code;
    const char* name;
  };
  const Case cases[] = {{ERROR_n, 0, "ERROR_n"}, {POWER_n, 29, "POWER_n"}, {DIESE_n, 33, "DIESE_n"},
                        {RCL_n, 34, "RCL_n"},    {ICL_n, 35, "ICL_n"},     {PROJ_n, 36, "PROJ_n"},
                        {CALL_n, 37, "CALL_n"},  {EXACTONE, 0, "ERROR_n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<int>(sim_op(c.library)), c.code);
    EXPECT_STREQ(sim_op_name(sim_op(c.library)), c.name);
  }
}

TEST(SimGrammar, Errors) {
  struct Case {
    const char* name;
    std::string text;
    int status;
    std::string out, err;
  };
  const Case cases[] = {
      {"& is no operator", "node n (a, b : bool) returns (o : bool);\nlet\no = &(a, b);\ntel\n", 1,
       "syntax error     - at line 3\n", "syntax errors...\n"},
      {"else chain over the stack", else_chain(120), 1, "yacc stack overflow     - at line 3\n", "syntax errors...\n"},
      {"else chain within the stack", else_chain(90), 0, "", ""},
      {"# still reads", "node n (a, b : bool) returns (o : bool);\nlet o = #(a, b); tel\n", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadResult r = load(c.text);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// These texts parse but fail while the graph is built: status 1, nothing on stdout, the message
// only on stderr.
TEST(EvalNet, BuildFailures) {
  struct Case {
    const char* name;
    const char* text;
    const char* err;
  };
  const Case cases[] = {
      {"power operator", "node n (x : real) returns (o : real);\nlet o = x ** 2.0; tel\n",
       "unexpected operator: POWER_n\n"},
      {"non-Boolean assertion", "node n (x : int) returns (o : int);\nlet o = x; assert x + 1; tel\n",
       "Assertions must be boolean expressions"},
      {"nil constant", "node n (x : int) returns (o : bool);\nlet o = nil; tel\n", "unexpected constant\n"},
      {"declared int constant", "const k : int;\nnode n (x : int) returns (o : int);\nlet o = x + k; tel\n",
       "unexpected constant\n"},
      {"declared bool constant", "const b : bool;\nnode n (x : bool) returns (o : bool);\nlet o = x and b; tel\n",
       "unexpected constant\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadResult r = load(c.text);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

// Unlike the build failures above, these end the process with exit code 1, so each is run in a
// death test; err is matched as a regular expression against stderr.
TEST(EvalNetDeathTest, UnsupportedFunctions) {
  struct Case {
    const char* name;
    const char* text;
    const char* err;  // a regular expression
  };
  const Case cases[] = {
      {"declared by the program",
       "function f(x : int) returns (y : int);\n"
       "node n (i : int) returns (o : int);\nlet o = f(i); tel\n",
       "^Unsupported function :\nfunction f\\(x : int\\) returns \\(y : int\\);\n  Error :\n\n$"},
      {"pow of ints",
       "function pow(a : int; b : int) returns (c : real);\n"
       "node n (i : int) returns (o : real);\nlet o = pow(i, i); tel\n",
       "^Unsupported function :\nfunction pow\\(a : int; b : int\\) returns \\(c : real\\);\n"},
      {"sin of an int",
       "function sin(a : int) returns (b : real);\n"
       "node n (i : int) returns (o : real);\nlet o = sin(i); tel\n",
       "^Unsupported function :\nfunction sin\\(a : int\\)"},
      {"int of an int is ill-typed", "node n (i : int) returns (o : int);\nlet o = int i; tel\n",
       "^  Error :\ntype error, line 2: 'real2int' expects real, found int\n$"},
      {"pow with three arguments",
       "function pow(a : real; b : real; c : real) returns (d : real);\n"
       "node n (x : real) returns (o : real);\nlet o = pow(x, x, x); tel\n",
       "^Unsupported function :\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(AS_PROGRAM(SimProgram p(c.text)), testing::ExitedWithCode(1), c.err);
  }
}

// Outputs over their clocks, shared sub-expressions, memories listed once.
TEST(EvalNet, GraphShape) {
  // Four outputs and five inputs, with (x + y) written twice and pre x used both by w and by the
  // assertion.
  SimProgram p(
      "function pow(a : real; b : real) returns (c : real);\n"
      "node n (c : bool; x, y : int; r, s : real) returns (u : int; v : int; (w : int) when c;"
      " q : real);\n"
      "let u = x + y; v = (x + y) * 2; w = pre x when c; q = pow(r, s);\n"
      "assert pre x > 0; tel\n");
  ASSERT_EQ(p.status, 0);
  EvalNet& g = p.program;
  // Inputs appear in declaration order, so input_items[0] is c, [3] is r and [4] is s.
  ASSERT_EQ(g.output_items.size(), 4u);
  ASSERT_EQ(g.input_items.size(), 5u);
  // An output without a when clause gets a constant-true item with no operands as its clock
  // operand, and u and v share that one item.
  EvalItem* true_item = g.output_items[0]->operand(1);
  EXPECT_EQ(true_item->nb_operands, 0);
  EXPECT_EQ(true_item->value.i, 1);
  EXPECT_EQ(g.output_items[1]->operand(1), true_item);
  // u's sum is v's first operand.
  EXPECT_EQ(g.output_items[1]->operand(0)->operand(0), g.output_items[0]->operand(0));
  // w over its clock c, the input item.
  EXPECT_EQ(g.output_items[2]->operand(1), g.input_items[0]);
  // pow takes the two arguments.
  EvalItem* pow_item = g.output_items[3]->operand(0);
  // pow, declared by the program, becomes an item with both arguments as operands.
  EXPECT_EQ(pow_item->nb_operands, 2);
  EXPECT_EQ(pow_item->operand(0), g.input_items[3]);
  EXPECT_EQ(pow_item->operand(1), g.input_items[4]);
  // pre x, shared by an output and the assertion, is one memory.
  EXPECT_EQ(g.memories.size(), 1u);
  // The assertion's comparison is operand(0), and its operand(0) is the memory shared with w.
  EXPECT_EQ(g.assertion_items[0]->operand(0)->operand(0), g.memories[0]);
}
