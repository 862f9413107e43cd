// Tree tables of the ta parser: precedence and associativity, the rewrites
// done while parsing, sections, and the first syntax error.
#include <gtest/gtest.h>

#include <string>

#include "numeric/model/parser.h"
#include "tests/numeric/model/ta_print.h"

using namespace numeric::ta;

namespace {

// Fixed text put before every tested expression so that it parses as the invariant of the last
// section. Its length is subtracted later, so reported error spans count from the first character
// of the expression, not of the file.
const char* const kHead = "transition x' = 0; initial true; invariant ";

// The tree of the final invariant of a minimal file around `expr`, or
// "syntax error at A-B" (positions of the offending token from the start of
// the file), or "lexical error".
std::string parse_expr(const std::string& expr) {
  // The closing ";" is added here, so an expression cut short fails on it: "a +" reports the ";"
  // at 3-4, and "if a then b" reports it at 11-12.
  Lexer lexer(kHead + expr + ";");
  try {
    return tree(parse_program(lexer).invariant);
  } catch (const SyntaxError&) {
    // last_start and last_end are offsets into the whole text, and subtracting the prefix length
    // shifts them. For "a = b = c" the second "=" starts 6 characters into the expression, which
    // gives "6-7".
    const long offset = std::string(kHead).size();
    return "syntax error at " + std::to_string(lexer.last_start - offset) + "-" +
           std::to_string(lexer.last_end - offset);
  } catch (const LexicalError&) {
    return "lexical error";
  }
}

// One table row holds the source text and the expected result. Sections reuses it, putting the
// token text at which parsing stops in the second field.
struct TreeCase {
  const char* input;
  const char* tree;
};

// From loosest to tightest the rows show if-then-else (whose else branch runs as far right as it
// can), then "=>" (right-associative), "or", "and", "not", "=", and then arithmetic. Unary minus
// sits between "+" and "*": "- a * b" negates the product, while "- a + b" negates only a.
TEST(TaParser, Precedence) {
  const TreeCase cases[] = {
      {"not a and b", "(and (not a) b)"},
      {"not a = b", "(not (= a b))"},
      {"- a * b", "(- 0 (* a b))"},
      {"- a + b", "(+ (- 0 a) b)"},
      {"a / - b * c", "(/ a (- 0 (* b c)))"},
      {"a => b => c", "(=> a (=> b c))"},
      {"if a then b else c or d", "(if a b (or c d))"},
      {"a + if b then c else d", "(+ a (if b c d))"},
      {"a + if b then c else d + e", "(+ a (if b c (+ d e)))"},
      {"a or b and c", "(or a (and b c))"},
      {"a and b or c", "(or (and a b) c)"},
      {"a or b or c", "(or (or a b) c)"},
      {"a and b and c", "(and (and a b) c)"},
      {"a or b => c", "(=> (or a b) c)"},
      {"a => b or c", "(=> a (or b c))"},
      {"a and not b or c", "(or (and a (not b)) c)"},
      {"a = not b", "(= a (not b))"},
      {"not not a", "(not (not a))"},
      {"a - b - c", "(- (- a b) c)"},
      {"a * b / c", "(/ (* a b) c)"},
      {"a + b * c", "(+ a (* b c))"},
      {"a * - b + c", "(+ (* a (- 0 b)) c)"},
      {"- - a", "(- 0 (- 0 a))"},
      {"a + b = c * d", "(= (+ a b) (* c d))"},
      {"a = b and c = d", "(and (= a b) (= c d))"},
      {"(a = b) = c", "(= (= a b) c)"},
      {"(a or b) and c", "(and (or a b) c)"},
      {"if a then b else if c then d else e", "(if a b (if c d e))"},
      {"if if a then b else c then d else e", "(if (if a b c) d e)"},
      {"a and if b then c else d and e", "(and a (if b c (and d e)))"},
  };
  for (const TreeCase& c : cases) EXPECT_EQ(parse_expr(c.input), c.tree) << "input: " << c.input;
}

// Comparisons become a sign test of a difference, with the operands swapped for "<=" and "<": "x <
// y" gives (pos (- y x)). "<>" and "xor" both become the negation of "=", "eq" is "=", and
// parentheses leave no node.
TEST(TaParser, Rewrites) {
  const TreeCase cases[] = {
      {"x >= y", "(nonneg (- x y))"},
      {"x > y", "(pos (- x y))"},
      {"x <= y", "(nonneg (- y x))"},
      {"x < y", "(pos (- y x))"},
      {"x > 0", "(pos (- x 0))"},
      {"a <> b", "(not (= a b))"},
      {"a xor b", "(not (= a b))"},
      {"a eq b", "(= a b)"},
      {"- a", "(- 0 a)"},
      {"((a))", "a"},
      {"#(a)", "(# a)"},
      {"#(a, b or c, d)", "(# a (or b c) d)"},
      {"true", "true"},
      {"false", "false"},
      {"42", "42"},
  };
  for (const TreeCase& c : cases) EXPECT_EQ(parse_expr(c.input), c.tree) << "input: " << c.input;
}

// Comparisons do not chain. In "a = b = c" and "a = b < c" the parse stops at the second operator
// (6-7), and in "a >= b <> c" it stops at the two-character "<>" (7-9). An "if" without "else", an
// empty or trailing-comma "#" list, and a primed name inside an expression are also errors.
TEST(TaParser, ExpressionSyntaxErrors) {
  const TreeCase cases[] = {
      {"a = b = c", "syntax error at 6-7"},
      {"a < b < c", "syntax error at 6-7"},
      {"a xor b = c", "syntax error at 8-9"},
      {"a = b < c", "syntax error at 6-7"},
      {"a >= b <> c", "syntax error at 7-9"},
      {"#()", "syntax error at 2-3"},
      {"#(a,)", "syntax error at 4-5"},
      {"# a", "syntax error at 2-3"},
      {"if a then b", "syntax error at 11-12"},
      {"a +", "syntax error at 3-4"},
      {"(a", "syntax error at 2-3"},
      {"a b", "syntax error at 2-3"},
      {"x'", "syntax error at 1-2"},
  };
  for (const TreeCase& c : cases) EXPECT_EQ(parse_expr(c.input), c.tree) << "input: " << c.input;
}

// Formats each declaration as [names:type], with the names joined by "," and no blanks, e.g.
// "[x,y:int]".
std::string decls(const std::vector<Declaration>& ds) {
  std::string s;
  for (const Declaration& d : ds) {
    s += "[";
    for (size_t i = 0; i < d.names.size(); ++i) s += (i ? "," : "") + d.names[i];
    s += ":" + d.type + "]";
  }
  return s;
}

// Joins the equations as name=tree with single blanks. The name is held without its prime, so "x'
// = 1" prints "x=1".
std::string equations(const std::vector<Equation>& es) {
  std::string s;
  for (const Equation& e : es) s += (s.empty() ? "" : " ") + e.name + "=" + tree(e.expr);
  return s;
}

// Every section appears in order. Comparisons are rewritten inside definitions and inside the
// continuous part too, and "continuous" takes invariant, derivative and urgent in that order.
TEST(TaParser, WholeProgram) {
  Lexer lexer(
      "state\n   Init : bool;\n   x, y : int;\ninput\n   b : bool;\nlocal\n   ok : bool;\n"
      "definition\n   ok = x >= y;\ntransition\n   Init' = false;\n"
      "   x' = if Init then 0 else if b then x + 1 else x;\n   y' = if Init then 0 else y;\n"
      "continuous invariant c >= 0; derivative c = 1; urgent false;\n"
      "initial Init;\nassertion true;\ninvariant ok;\n");
  Program p = parse_program(lexer);
  EXPECT_EQ(decls(p.declarations.states), "[Init:bool][x,y:int]");
  EXPECT_EQ(decls(p.declarations.inputs), "[b:bool]");
  EXPECT_EQ(decls(p.declarations.locals), "[ok:bool]");
  EXPECT_EQ(equations(p.definitions), "ok=(nonneg (- x y))");
  EXPECT_EQ(equations(p.transitions), "Init=false x=(if Init 0 (if b (+ x 1) x)) y=(if Init 0 y)");
  ASSERT_TRUE(p.continuous.has_value());
  EXPECT_EQ(tree(p.continuous->invariant), "(nonneg (- c 0))");
  EXPECT_EQ(tree(p.continuous->derivative), "(= c 1)");
  EXPECT_EQ(tree(p.continuous->urgent), "false");
  EXPECT_EQ(tree(p.initial), "Init");
  EXPECT_EQ(tree(p.assertion), "true");
  EXPECT_EQ(tree(p.invariant), "ok");
  // Each equation keeps the line of its name.
  EXPECT_EQ(p.definitions[0].line, 9);
  ASSERT_EQ(p.transitions.size(), 3u);
  EXPECT_EQ(p.transitions[0].line, 11);
  EXPECT_EQ(p.transitions[2].line, 13);
}

// Only transition, initial and invariant are given. The declaration lists and the definitions stay
// empty, the continuous part is absent, and assertion falls back to true.
TEST(TaParser, MinimalFileHasDefaults) {
  Lexer lexer("transition x' = 1; initial true; invariant true;");
  Program p = parse_program(lexer);
  EXPECT_TRUE(p.declarations.states.empty() && p.declarations.inputs.empty() && p.declarations.locals.empty());
  EXPECT_TRUE(p.definitions.empty());
  EXPECT_FALSE(p.continuous.has_value());
  EXPECT_EQ(tree(p.assertion), "true");
  EXPECT_EQ(equations(p.transitions), "x=1");
}

// Sections: order, presence, at least one item each. The value is the token
// (its text) at which the parse stops, or "ok".
TEST(TaParser, Sections) {
  // The expected text is empty when the input ends first, as for "" or a missing invariant,
  // because the stop then has an empty span. The rows require state before input, urgent inside
  // continuous, a prime on a transition name, and no section repeated or out of order.
  const TreeCase cases[] = {
      {"state a : bool; transition a' = a; initial a; invariant a;", "ok"},
      {"input b : bool; state a : bool; transition a' = b; initial a; invariant a;", "state"},
      {"transition a' = a; initial a; invariant a; assertion a;", "assertion"},
      {"transition a' = a; initial a; invariant a; invariant a;", "invariant"},
      {"transition a' = a; invariant a;", "invariant"},
      {"state a : bool; initial a; invariant a;", "initial"},
      {"transition a' = a; initial a;", ""},
      {"state transition a' = a; initial a; invariant a;", "transition"},
      {"definition transition a' = a; initial a; invariant a;", "transition"},
      {"state a : bool; state b : bool; transition a' = a; initial a; invariant a;", "state"},
      {"state a, : bool; transition a' = a; initial a; invariant a;", ":"},
      {"state a : bool transition a' = a; initial a; invariant a;", "transition"},
      {"local l : bool; definition l eq true; transition a' = l; initial a; invariant a;", "ok"},
      {"transition a' eq a; initial a; invariant a;", "ok"},
      {"transition a = a; initial a; invariant a;", "="},
      {"transition a' = a; continuous invariant true; derivative true; initial a; invariant a;", "initial"},
      {"transition a' = a; continuous invariant true; derivative true; urgent true; initial a; invariant a;", "ok"},
      {"transition a' = a; initial a; invariant a; x", "x"},
      {"", ""},
  };
  for (const TreeCase& c : cases) {
    std::string text = c.input;
    Lexer lexer(text);
    std::string got = "ok";
    try {
      parse_program(lexer);
    } catch (const SyntaxError&) {
      // The stop token is cut from the original text using the lexer's span of the last token
      // read.
      got = text.substr(lexer.last_start, lexer.last_end - lexer.last_start);
    }
    EXPECT_EQ(got, c.tree) << "input: " << c.input;
  }
}

// "&" makes the lexer fail, and that LexicalError reaches the caller unchanged instead of becoming
// a syntax error.
TEST(TaParser, LexicalErrorPassesThrough) {
  Lexer lexer("transition a' = a & b; initial a; invariant a;");
  EXPECT_THROW(parse_program(lexer), LexicalError);
}

// Nesting is bounded by what the stack allows: the deepest accepted tree
// parses, one more level is a failure naming the line, never a stack overflow.
// A left-nested chain of sums is no nesting: the walks loop along it.
TEST(TaParser, NestingLimit) {
  // The accepted depth comes from max_depth() and is checked not to exceed kMaxDepth. The cases
  // below use it, not the constant.
  const int limit = max_depth();
  ASSERT_LE(limit, kMaxDepth);
  auto nested = [](int n) {
    std::string s = "transition x' = 0;\ninitial true;\ninvariant ";
    for (int i = 0; i < n; ++i) s += "not ";
    return s + "a;\n";
  };
  // A leaf has depth 1 and each "not" adds one level, so limit - 1 of them give depth limit. With
  // limit 3, "not not a" has depth 3.
  Lexer ok(nested(limit - 1));
  EXPECT_EQ(parse_program(ok).invariant->depth, limit);
  Lexer deep(nested(limit));
  try {
    parse_program(deep);
    FAIL() << "accepted";
  } catch (const numeric::Failure& e) {
    EXPECT_EQ(e.text(), "Parser.program: expression nested deeper than " + std::to_string(limit) + " levels at line 3");
  }
  // An "or" chain nests one level per operator, so 3 * limit operators exceed the limit and the
  // parse fails.
  std::string chain = "transition x' = 0; initial true; invariant a";
  for (int i = 0; i < 3 * limit; ++i) chain += " or a";
  Lexer wide(chain + ";");
  EXPECT_THROW(parse_program(wide), numeric::Failure);
  // Alternating " - (x + 1)" and " + x" keeps the depth at 3 however long the chain grows. The
  // sums of the chain add no level; only the parenthesized sum under a "-" and its leaf do.
  std::string sum = "transition x' = x";
  for (int i = 0; i < 3 * limit; ++i) sum += i % 2 ? " + x" : " - (x + 1)";
  Lexer flat(sum + "; initial true; invariant a;");
  EXPECT_EQ(parse_program(flat).transitions[0].expr->depth, 3);
}

}  // namespace
