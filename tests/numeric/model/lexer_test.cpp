// Token tables of the ta lexer: what each input lexes to, where a lexical error
// stands, and how line feeds move the line number and the line start.
#include <gtest/gtest.h>

#include <string>

#include "numeric/model/lexer.h"

using numeric::ta::Lexeme;
using numeric::ta::Lexer;
using numeric::ta::LexicalError;
using numeric::ta::Token;

namespace {

std::string name_of(const Lexeme& l) {
  switch (l.token) {
    case Token::Int:
      return "INT(" + std::to_string(l.value) + ")";
    case Token::Ident:
      return "ID(" + l.text + ")";
    case Token::End:
      return "END";
    default:
      return std::to_string(static_cast<int>(l.token));
  }
}

// The tokens of `text` up to the end of input (END included), separated by
// blanks, or ending in "ERR(a-b)" when a lexical error stops the scan.
std::string lex(const std::string& text) {
  Lexer lexer(text);
  std::string out;
  try {
    for (;;) {
      Lexeme l = lexer.token();
      out += (out.empty() ? "" : " ") + name_of(l);
      if (l.token == Token::End) return out;
    }
  } catch (const LexicalError& e) {
    return out + (out.empty() ? "" : " ") + "ERR(" + std::to_string(e.start) + "-" + std::to_string(e.end) + ")";
  }
}

struct LexCase {
  const char* input;
  const char* tokens;
};

TEST(TaLexer, TokenTable) {
  const LexCase cases[] = {
      {"", "END"},
      {"   \t ", "END"},
      {"a_", "ID(a) ERR(1-2)"},
      {"x__y", "ID(x) ERR(1-2)"},
      {"x_1y", "ID(x_1y) END"},
      {"a1_b2_c", "ID(a1_b2_c) END"},
      {"_a", "ERR(0-1)"},
      {"5.2", "INT(5) ERR(1-2)"},
      {"007", "INT(7) END"},
      {"1073741823", "INT(1073741823) END"},
      {"12ab", "INT(12) ID(ab) END"},
      {"if_x true_x if x", "ID(if_x) ID(true_x) 281 ID(x) END"},
      {"states Input", "ID(states) ID(Input) END"},
      {"bool int real clock", "ID(bool) ID(int) ID(real) ID(clock) END"},
      {"( ) , ; ' : #", "258 259 260 261 262 263 271 END"},
      {"true false not or and", "264 265 266 267 268 END"},
      {"xor <> eq =", "269 269 270 270 END"},
      {"=> * / + -", "272 273 274 275 276 END"},
      {">= <= > <", "277 278 279 280 END"},
      {"if then else", "281 282 283 END"},
      {"invariant derivative urgent initial assertion", "284 285 286 287 288 END"},
      {"input local state transition definition continuous", "289 290 291 293 294 295 END"},
      {"==", "270 270 END"},
      {"->", "276 279 END"},
      {"<<", "280 280 END"},
      {"=>=", "272 270 END"},
      {"<>=", "269 270 END"},
      {"a\r\nb", "ID(a) ERR(1-2)"},
      {"a\fb", "ID(a) ERR(1-2)"},
      {"a\vb", "ID(a) ERR(1-2)"},
      {"x ! y", "ID(x) ERR(2-3)"},
      {"&", "ERR(0-1)"},
      {"|", "ERR(0-1)"},
      {"{", "ERR(0-1)"},
      {"[", "ERR(0-1)"},
      {"$", "ERR(0-1)"},
      {"\"", "ERR(0-1)"},
      {"\xe9t\xe9", "ERR(0-1)"},
      {"x\x80", "ID(x) ERR(1-2)"},
  };
  for (const LexCase& c : cases) EXPECT_EQ(lex(c.input), c.tokens) << "input: " << c.input;
}

TEST(TaLexer, EndOfInputRepeats) {
  Lexer lexer("x");
  EXPECT_EQ(lexer.token().token, Token::Ident);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lexer.token().token, Token::End);
}

// Line and line start after each token: a line counts once its first token
// has been read; the line start is that token's position.
TEST(TaLexer, LinesAndLineStarts) {
  struct Case {
    const char* input;
    const char* trace;  // "line/line_start" after each token, END included
  };
  const Case cases[] = {
      {"a b", "1/1 1/1 1/1"}, {"a\n  b c", "1/1 2/4 2/4 2/4"}, {"a\n\n\nb", "1/1 4/4 4/4"}, {"\n\n\nx", "4/3 4/3"},
      {"a\n", "1/1 2/2"},     {"a\n \t\n  x", "1/1 3/7 3/7"},
  };
  for (const Case& c : cases) {
    Lexer lexer(c.input);
    std::string trace;
    for (;;) {
      Lexeme l = lexer.token();
      trace += (trace.empty() ? "" : " ") + std::to_string(lexer.line) + "/" + std::to_string(lexer.line_start);
      if (l.token == Token::End) break;
    }
    EXPECT_EQ(trace, c.trace) << "input: " << c.input;
  }
}

// A lexical error in the first token after line feeds is raised before the
// line number moves.
TEST(TaLexer, ErrorBeforeTheLineMoves) {
  Lexer lexer("a\n\n!");
  lexer.token();
  try {
    lexer.token();
    FAIL() << "no lexical error";
  } catch (const LexicalError& e) {
    EXPECT_EQ(e.start, 3);
    EXPECT_EQ(e.end, 4);
    EXPECT_EQ(lexer.line, 1);
    EXPECT_EQ(lexer.line_start, 1);
    EXPECT_EQ(e.rendered(), "Lexer.Lexical_error(_, _)");
  }
}

// Thousands of blank lines are read without recursion.
TEST(TaLexer, ManyBlankLines) {
  std::string text(200000, '\n');
  text += "x";
  Lexer lexer(text);
  Lexeme l = lexer.token();
  EXPECT_EQ(l.text, "x");
  EXPECT_EQ(lexer.line, 200001);
  EXPECT_EQ(lexer.line_start, 200000);
}

TEST(TaLexer, LiteralAboveTheLargestIsAFailure) {
  for (const char* text : {"1073741824", "\n\n99999999999999999999999"}) {
    Lexer lexer(text);
    try {
      lexer.token();
      FAIL() << "accepted " << text;
    } catch (const numeric::Failure& e) {
      EXPECT_NE(e.text().find("is above 1073741823"), std::string::npos) << e.text();
      EXPECT_NE(e.text().find(std::string("line ") + (text[0] == '\n' ? "3" : "1")), std::string::npos) << e.text();
    }
  }
}

}  // namespace
