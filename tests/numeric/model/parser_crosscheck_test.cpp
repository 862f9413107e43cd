// Cross-check of the ta parser's precedence and associativity: random token
// strings are parsed by the parser and by an independent precedence-climbing
// reader that follows the same rules (a prefix construct extends over the
// levels above its own, wherever it stands); both must agree on the tree or on
// the rejection.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/model/parser.h"
#include "tests/numeric/model/ta_print.h"

namespace {

// Levels, weakest first: if-else 1, "=>" 2, "or" 3, "and" 4, "not" 5,
// comparisons 6, "+" "-" 7, prefix "-" 8, "*" "/" 9.
int level(const std::string& op) {
  // Returns 0 for any token that is not a binary operator, which stops the loop in expr. Levels 1,
  // 5 and 8 belong to prefix constructs and appear only as the minimum passed to expr.
  if (op == "=>") return 2;
  if (op == "or") return 3;
  if (op == "and") return 4;
  if (op == "=" || op == "eq" || op == "<>" || op == "xor" || op == ">=" || op == ">" || op == "<=" || op == "<")
    return 6;
  if (op == "+" || op == "-") return 7;
  if (op == "*" || op == "/") return 9;
  return 0;
}

// A rejection anywhere is signalled by throwing 0, which read turns into an empty result.
struct Reference {
  std::vector<std::string> tokens;
  size_t pos = 0;

  const std::string& peek() const {
    static const std::string end = "<end>";
    // Past the last token this yields "<end>", which has level 0 and matches no primary.
    return pos < tokens.size() ? tokens[pos] : end;
  }
  std::string take() { return tokens.at(pos++); }
  void expect(const std::string& t) {
    if (peek() != t) throw 0;
    ++pos;
  }

  static std::string node(const std::string& op, const std::string& a, const std::string& b) {
    return "(" + op + " " + a + " " + b + ")";
  }
  // Both "xor" and "<>" negate an equality. Orderings become sign tests of a difference: "a < b"
  // gives "(pos (- b a))".
  static std::string binary(const std::string& op, const std::string& a, const std::string& b) {
    if (op == "=>") return node("=>", a, b);
    if (op == "=" || op == "eq") return node("=", a, b);
    if (op == "<>" || op == "xor") return "(not " + node("=", a, b) + ")";
    if (op == ">=") return "(nonneg " + node("-", a, b) + ")";
    if (op == ">") return "(pos " + node("-", a, b) + ")";
    if (op == "<=") return "(nonneg " + node("-", b, a) + ")";
    if (op == "<") return "(pos " + node("-", b, a) + ")";
    return node(op, a, b);
  }

  std::string primary() {
    const std::string t = peek();
    if (t == "not") {
      ++pos;
      // The operand admits comparisons and arithmetic but stops at "and": "not a and b" reads as
      // "(and (not a) b)".
      return "(not " + expr(6) + ")";
    }
    if (t == "-") {
      ++pos;
      // Only "*" and "/" bind tighter: "- a + b" gives "(+ (- 0 a) b)", while "- a * b" gives "(-
      // 0 (* a b))".
      return "(- 0 " + expr(9) + ")";
    }
    if (t == "if") {
      ++pos;
      // Each part starts again at level 1, so the else branch extends as far right as the tokens
      // allow.
      std::string c = expr(1);
      expect("then");
      std::string a = expr(1);
      expect("else");
      std::string b = expr(1);
      return "(if " + c + " " + a + " " + b + ")";
    }
    if (t == "(") {
      ++pos;
      std::string e = expr(1);
      expect(")");
      return e;
    }
    if (t == "#") {
      ++pos;
      expect("(");
      std::string s = "(# " + expr(1);
      while (peek() == ",") {
        ++pos;
        s += " " + expr(1);
      }
      expect(")");
      return s + ")";
    }
    if (t == "a" || t == "b" || t == "c" || t == "1" || t == "2") return take();
    throw 0;
  }

  // An expression whose binary operators all have a level of at least `min`.
  std::string expr(int min) {
    std::string left = primary();
    for (;;) {
      const std::string op = peek();
      const int p = level(op);
      if (p == 0 || p < min) return left;
      ++pos;
      // The right operand may hold further "=>", so "a => b => c" gives (=> a (=> b c)).
      if (p == 2) {
        left = binary(op, left, expr(2));  // right associative
      } else if (p == 6) {
        left = binary(op, left, expr(7));
        // A comparison directly after a comparison is refused, so "a < b < c" is rejected.
        if (level(peek()) == 6) throw 0;  // non-associative
      } else {
        // Raising the minimum makes the other levels left-associative: "a - b - c" gives (- (- a
        // b) c).
        left = binary(op, left, expr(p + 1));
      }
    }
  }

  std::optional<std::string> read() {
    try {
      std::string e = expr(1);
      // Tokens left over after a complete expression mean rejection.
      if (pos != tokens.size()) return std::nullopt;
      return e;
    } catch (int) {
      return std::nullopt;
    }
  }
};

// A random expression as a token list; parentheses are rare so that most
// structure comes from the precedence rules alone.
void generate(std::mt19937& rng, int depth, std::vector<std::string>& out) {
  static const char* const binaries[] = {
      "=>", "or", "and", "=", "eq", "<>", "xor", ">=", ">", "<=", "<", "+", "-", "*", "/"};
  static const char* const atoms[] = {"a", "b", "c", "1", "2"};
  // Depth 0 forces an atom. Otherwise, out of ten choices, two give an atom, one each gives not,
  // minus, if and a bracket form, and four give a binary operator.
  const int choice = depth <= 0 ? 0 : static_cast<int>(rng() % 10);
  switch (choice) {
    case 0:
    case 1:
      out.push_back(atoms[rng() % 5]);
      break;
    case 2:
      out.push_back("not");
      generate(rng, depth - 1, out);
      break;
    case 3:
      out.push_back("-");
      generate(rng, depth - 1, out);
      break;
    case 4:
      out.push_back("if");
      generate(rng, depth - 1, out);
      out.push_back("then");
      generate(rng, depth - 1, out);
      out.push_back("else");
      generate(rng, depth - 1, out);
      break;
    case 5:
      if (rng() % 3 == 0) {
        out.push_back("(");
        generate(rng, depth - 1, out);
        out.push_back(")");
      } else {
        out.push_back("#");
        out.push_back("(");
        generate(rng, depth - 1, out);
        while (rng() % 2) {
          out.push_back(",");
          generate(rng, depth - 1, out);
        }
        out.push_back(")");
      }
      break;
    default:
      generate(rng, depth - 1, out);
      out.push_back(binaries[rng() % 15]);
      generate(rng, depth - 1, out);
  }
}

TEST(TaParserCrossCheck, RandomExpressionsAgreeWithPrecedenceClimbing) {
  // A fixed seed makes the 20000 inputs the same on every run.
  std::mt19937 rng(12345);
  int accepted = 0, rejected = 0;
  for (int i = 0; i < 20000; ++i) {
    std::vector<std::string> tokens;
    generate(rng, 1 + static_cast<int>(rng() % 5), tokens);
    std::string text;
    for (const std::string& t : tokens) text += " " + t;
    Reference reference{tokens};
    const std::optional<std::string> expected = reference.read();
    std::optional<std::string> got;
    // The tokens become the invariant of a minimal program. A SyntaxError leaves got empty, which
    // matches the reference's rejection.
    numeric::ta::Lexer lexer("transition x' = 0; initial true; invariant" + text + ";");
    try {
      got = tree(numeric::ta::parse_program(lexer).invariant);
    } catch (const numeric::ta::SyntaxError&) {
    }
    // ASSERT stops at the first disagreement and prints its input.
    ASSERT_EQ(got, expected) << "input:" << text;
    (got ? accepted : rejected)++;
  }
  // Both outcomes are exercised.
  EXPECT_GT(accepted, 1000);
  // The thresholds ensure that the random grammar produces both valid and invalid inputs in
  // quantity.
  EXPECT_GT(rejected, 100);
}

}  // namespace
