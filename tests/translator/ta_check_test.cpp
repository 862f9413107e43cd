/*
 * Table-driven tests of ta_check. Each case must either be accepted, which gives the empty string,
 * or fail with a message that contains the expected fragment. Expression cases are wrapped by
 * with_invariant into one fixed program, so only the invariant varies. Whole-program cases go to
 * ta_check unchanged and cover section order, declarations, definitions and transitions. A last
 * test pins one full message, line number included.
 */
#include "tests/translator/ta_check.h"

#include <gtest/gtest.h>

namespace {

// A program over every kind of variable whose invariant is the given text.
std::string with_invariant(const std::string& e) {
  // Every section is filled so that an expression can use a state, input or local name of either
  // type. Each local is defined and each state variable gets exactly one transition, so the
  // program around the expression raises no error of its own. The expression is pasted in as
  // given, followed by a semicolon.
  return "state\n   s : bool;\n   x, y : int;\n"
         "input\n   a, b : bool;\n   n : int;\n   x_1y : int;\n"
         "local\n   l : bool;\n   k : int;\n"
         "definition\n   l = a and s;\n   k = x + n;\n"
         "transition\n   s' = s;\n   x' = k;\n   y' = y;\n"
         "initial s;\n"
         "invariant " +
         e + ";\n";
}

// One check: the text under test and the part of the message it must produce.
struct Case {
  const char* text;
  const char* error;  // "" when accepted, else a part of the message
};

// Precedence shows in the two conditional sums: only the parenthesised one types as Boolean.
// Chained comparisons and equalities are syntax errors, and a product or quotient needs a constant
// operand. 1073741823 is the largest literal accepted; one more is too large.
TEST(TaCheck, ExpressionsInABooleanContext) {
  const Case cases[] = {
      {"a and b", ""},
      {"not a and b", ""},
      {"not x = y", ""},
      {"x = 3", ""},
      {"3 = x", ""},
      {"x / 2 = y", ""},
      {"(a = b) = s", ""},
      {"#(a)", ""},
      {"#(a, b, s)", ""},
      {"if a then b else s or a", ""},
      {"x + (if a then 1 else 2) >= 0", ""},
      // The else-branch takes the comparison: x + (if a then 1 else (2 >= 0)).
      {"x + if a then 1 else 2 >= 0", "boolean expression expected"},
      {"a => b => s", ""},
      {"2 * x > y", ""},
      {"x * 2 > y", ""},
      {"(1 + 2) * x > y", ""},
      {"x - - 2 > 0", ""},
      {"a xor b", ""},
      {"a <> b", ""},
      {"a eq b", ""},
      {"l and k >= 0", ""},
      {"x_1y >= 0", ""},
      {"((a and (not b)) or (not (a) and true))", ""},
      {"(not (a) or (x <= y))", ""},
      {"(if s then (x > 0) else ((-x) < 0))", ""},
      {"a = b = s", "syntax error"},
      {"x < y < 0", "syntax error"},
      {"a xor b = s", "syntax error"},
      {"not a = b = s", "syntax error"},
      {"#()", "syntax error"},
      {"(a and b", "syntax error"},
      {"a and", "syntax error"},
      {"if a then b", "syntax error"},
      {"x * y > 0", "numeric constant expression expected"},
      {"x / y > 0", "numeric constant expression expected"},
      {"- x * y > 0", "numeric constant expression expected"},
      {"s = x", "x: referenced variable undeclared or not yet defined or used in a bad typed"},
      {"1", "boolean expression expected"},
      {"x", "x: referenced variable undeclared"},
      {"a + 1 > 0", "a: referenced variable undeclared or not yet defined or of bad type"},
      {"(a and b) > 0", "guarded linear expression expected"},
      {"bottom", "bottom: referenced variable undeclared"},
      {"x__y > 0", "lexical error"},
      {"a_ and b", "lexical error"},
      {"x > 5.2", "lexical error"},
      {"x > 1073741824", "too large"},
      {"x > 1073741823", ""},
  };
  for (const Case& c : cases) {
    std::string got = ta_check(with_invariant(c.text));
    // An empty expected error, tested through its first character, means the result must be empty.
    // Otherwise only a substring match is needed, so a "line L:" prefix does not matter.
    if (*c.error == '\0')
      EXPECT_EQ(got, "") << c.text;
    else
      EXPECT_NE(got.find(c.error), std::string::npos) << c.text << " gave: " << got;
  }
}

// The first case copies the layout the translator writes. The others show that sections come in a
// fixed order: input before state, or assertion after invariant, is rejected. A carriage return is
// a lexical error, and definitions may come in any order as long as they form no cycle.
TEST(TaCheck, WholePrograms) {
  const Case cases[] = {
      // The layout the translator writes: blank-indented lines, cut lines.
      {"state\n   Init0 : bool;\n   b0 : bool;\n   \ninput\n   a : bool;\n   \n"
       "local\n   ok : bool;\n   \ndefinition\n   ok = (if Init0 then a else\nb0);\n   \n"
       "transition\n   Init0' =Init0 and not true;\n   b0' =(if Init0 then a else b0);\n   \n"
       "initial\n   Init0;\nassertion\n   true;\ninvariant ok;\n",
       ""},
      {"transition s' = true; initial true; invariant true;", "s is not declared as a state"},
      {"state s : bool; transition s' = true; initial true; invariant s;", ""},
      {"input a : bool; state s : bool; transition s' = a; initial s; invariant s;", "syntax error"},
      {"state s : bool; transition s' = s; initial s; invariant s; assertion true;", "syntax error"},
      {"state s : bool; transition s' = s; initial s; assertion s; invariant s;", ""},
      {"state s : bool;\r\ntransition s' = s; initial s; invariant s;", "lexical error"},
      {"state s : bool; input s : int; transition s' = s; initial s; invariant s;", "s: multiple declared identifier"},
      {"state s : bool; transition s' = s; s' = s; initial s; invariant s;", "s has two transitions"},
      {"state s, t : bool; transition s' = s; initial s; invariant s;", "t has no transition"},
      {"state s : boolean; transition s' = s; initial s; invariant s;", "boolean: unknown type"},
      {"state s : bool; input c : clock; transition s' = s; initial s; invariant s;",
       "inputs cannot be of a clock type"},
      {"state s : bool; local p, q : bool; definition p = q; q = p and s;\n"
       "transition s' = p; initial s; invariant s;",
       "graph contains cycles"},
      {"state s : bool; local p, q : bool; definition p = q; q = s;\n"
       "transition s' = p; initial s; invariant s;",
       ""},
      {"state s : bool; local p : bool; transition s' = p; initial s; invariant s;",
       "p: referenced variable undeclared or not yet defined"},
      {"state s : bool; local p : bool; definition p = s; p = s;\n"
       "transition s' = p; initial s; invariant s;",
       "pis already defined !"},
      {"state s : bool; definition s = true; transition s' = s; initial s; invariant s;",
       "s is not declared as a local variable"},
      {"state s : bool; transition s' = s; initial 1; invariant s;", "boolean expression"},
      {"state s : bool; x : int; transition s' = s; x' = x > 0; initial s; invariant s;",
       "guarded linear expression expected"},
      {"", "syntax error at end of file"},
  };
  for (const Case& c : cases) {
    std::string got = ta_check(c.text);
    if (*c.error == '\0')
      EXPECT_EQ(got, "") << c.text;
    else
      EXPECT_NE(got.find(c.error), std::string::npos) << c.text << " gave: " << got;
  }
}

TEST(TaCheck, ErrorsNameTheLine) {
  EXPECT_EQ(ta_check("state s : bool;\n\n\ntransition s' = s;\ninitial s;\ninvariant s and;\n"),
            "line 6: syntax error at \";\"");
}

}  // namespace
