/*
 * Drives EcLexer over in-memory text. EcLexStart binds it to a stream, then each EcLex call
 * returns the next token code. value holds the text of the last token that carried text, and line
 * counts the line feeds read so far. lex_all turns every token into a readable name until TK_EOF,
 * using token_name for the names the expected strings use. The tests cover token codes, operator
 * pairs, comments, numbers, keywords, blanks, line counting and the value buffer's size.
 */
#include "eclib/ec_lexer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string token_name(int t) {
  switch (t) {
    case TK_EOF:
      return "EOF";
    case TK_AND:
      return "and";
    case TK_ARROW:
      return "->";
    case TK_ASSERT:
      return "assert";
    case TK_BOOL:
      return "bool";
    case TK_CONST:
      return "const";
    case TK_CURRENT:
      return "current";
    case TK_DIV:
      return "div";
    case TK_ELSE:
      return "else";
    case TK_FUNCTION:
      return "function";
    case TK_FALSE:
      return "false";
    case TK_GTE:
      return ">=";
    case TK_ICONST:
      return "I";
    case TK_IDF:
      return "ID";
    case TK_IF:
      return "if";
    case TK_INT:
      return "int";
    case TK_IMPL:
      return "=>";
    case TK_LTE:
      return "<=";
    case TK_LET:
      return "let";
    case TK_MOD:
      return "mod";
    case TK_NEQ:
      return "<>";
    case TK_NODE:
      return "node";
    case TK_NOR:
      return "nor";
    case TK_NOT:
      return "not";
    case TK_OR:
      return "or";
    case TK_PRE:
      return "pre";
    case TK_RCONST:
      return "R";
    case TK_REAL:
      return "real";
    case TK_RETURNS:
      return "returns";
    case TK_TEL:
      return "tel";
    case TK_TYPE:
      return "type";
    case TK_THEN:
      return "then";
    case TK_TRUE:
      return "true";
    case TK_VAR:
      return "var";
    case TK_WHEN:
      return "when";
    case TK_XOR:
      return "xor";
    case TK_POWER:
      return "**";
    default:
      // Codes below 256 are single characters, printed quoted; any other unnamed code prints "?".
      return t > 0 && t < 256 ? "'" + std::string(1, static_cast<char>(t)) + "'" : "?";
  }
}

// Every token of the input, "name" or "name(text)" for the tokens that carry
// text, separated by blanks, ending with EOF.
std::string lex_all(const std::string& input) {
  // fmemopen may fail for a zero size, so empty input reads /dev/null instead.
  FILE* f = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
  if (input.empty()) f = fopen("/dev/null", "r");
  EcLexer lexer;
  lexer.EcLexStart(f);
  std::string out;
  for (;;) {
    int t = lexer.EcLex();
    if (!out.empty()) out += " ";
    out += token_name(t);
    // Identifiers, numbers and the keywords bool, int, real, true and false carry their text.
    if (ec_token_has_text(t)) out += "(" + std::string(lexer.value()) + ")";
    if (t == TK_EOF) break;
  }
  fclose(f);
  return out;
}

TEST(EcLexer, TokenNumbersAreTheGrammarInterface) {
  const int numbers[][2] = {
      {TK_AND, 257},  {TK_ARROW, 258},  {TK_ASSERT, 259},   {TK_BOOL, 260},    {TK_CONST, 261}, {TK_CURRENT, 262},
      {TK_DIV, 263},  {TK_ELSE, 264},   {TK_FUNCTION, 265}, {TK_FALSE, 266},   {TK_GTE, 267},   {TK_ICONST, 268},
      {TK_IDF, 269},  {TK_IF, 270},     {TK_INT, 271},      {TK_IMPL, 272},    {TK_LTE, 273},   {TK_LET, 274},
      {TK_MOD, 275},  {TK_NEQ, 276},    {TK_NODE, 277},     {TK_NOR, 278},     {TK_NOT, 279},   {TK_OR, 280},
      {TK_PRE, 281},  {TK_RCONST, 282}, {TK_REAL, 283},     {TK_RETURNS, 284}, {TK_TEL, 285},   {TK_TYPE, 286},
      {TK_THEN, 287}, {TK_TRUE, 288},   {TK_VAR, 289},      {TK_WHEN, 290},    {TK_XOR, 291},   {TK_POWER, 292},
      {TK_EOF, -1},
  };
  // Codes start at 257, above every single-character code, and end of input is -1.
  for (auto& n : numbers) EXPECT_EQ(n[0], n[1]);
}

TEST(EcLexer, Tokens) {
  struct Case {
    const char* input;
    const char* tokens;
  } cases[] = {
      // pairs against single characters and comments
      {"x->y", "ID(x) -> ID(y) EOF"},
      {"x-y", "ID(x) '-' ID(y) EOF"},
      {"x--y\nz", "ID(x) ID(z) EOF"},
      {"a<-b", "ID(a) '<' '-' ID(b) EOF"},
      {">= => <= <> ** > = < * ( -", ">= => <= <> ** '>' '=' '<' '*' '(' '-' EOF"},
      {"=>=", "=> '=' EOF"},
      {"***", "** '*' EOF"},
      {"# % & ) + , . / : ;", "'#' '%' '&' ')' '+' ',' '.' '/' ':' ';' EOF"},
      // comments
      {"(**)", "EOF"},
      {"(*)", "EOF"},
      {"(* a *) b", "ID(b) EOF"},
      {"(* a ** ) *) b", "ID(b) EOF"},
      {"(* (* nested *) x *)", "ID(x) '*' ')' EOF"},
      {"a (* never closed", "ID(a) EOF"},
      {"a -- to the end", "ID(a) EOF"},
      {"(x)", "'(' ID(x) ')' EOF"},
      // numbers
      {"12", "I(12) EOF"},
      {"12.", "R(12.) EOF"},
      {"1.5 3e4 2.5E-3 1.e3 7E+2", "R(1.5) R(3e4) R(2.5E-3) R(1.e3) R(7E+2) EOF"},
      {"1x", "I(1) ID(x) EOF"},
      {"-3", "'-' I(3) EOF"},
      {"1.2.3", "R(1.2) '.' I(3) EOF"},
      {"007", "I(007) EOF"},
      // identifiers and keywords
      {"_x1 True true", "ID(_x1) ID(True) true(true) EOF"},
      {"and assert bool const current div else function false if int let mod node not",
       "and assert bool(bool) const current div else function false(false) if int(int) let mod "
       "node not EOF"},
      {"or nor pre real returns tel type then true var when xor",
       "or nor pre real(real) returns tel type then true(true) var when xor EOF"},
      {"andx nodes Int", "ID(andx) ID(nodes) ID(Int) EOF"},
      // blanks
      {" \t\r\n\v\fx", "ID(x) EOF"},
      {"", "EOF"},
  };
  // In these cases "--" comments to the end of the line, and "(*" comments do not nest, with an
  // unclosed one running to the end. A dot after digits makes a real but only one dot is taken,
  // and keywords match only in lower case and as whole words.
  for (const Case& c : cases) EXPECT_EQ(lex_all(c.input), c.tokens) << "input: " << c.input;
}

TEST(EcLexer, LinesCountLineFeedsReadIntoTheLookAhead) {
  std::string input = "a\n\n(* x\n*) b -- c\nd";
  FILE* f = fmemopen(input.data(), input.size(), "r");
  EcLexer lexer;
  lexer.EcLexStart(f);
  EXPECT_EQ(lexer.line(), 1);
  EXPECT_EQ(lexer.EcLex(), TK_IDF);
  EXPECT_EQ(lexer.line(), 2);  // the line feed after a is the look-ahead
  EXPECT_EQ(lexer.EcLex(), TK_IDF);
  EXPECT_STREQ(lexer.value(), "b");
  // Reading b passes the second line feed and the one inside the comment, so line is 4; the line
  // feed ending the "--" comment makes it 5 by d.
  EXPECT_EQ(lexer.line(), 4);
  EXPECT_EQ(lexer.EcLex(), TK_IDF);
  EXPECT_STREQ(lexer.value(), "d");
  EXPECT_EQ(lexer.line(), 5);
  EXPECT_EQ(lexer.EcLex(), TK_EOF);
  fclose(f);
}

TEST(EcLexer, KeywordsWithoutTextLeaveTheValueAlone) {
  EXPECT_EQ(lex_all("x and"), "ID(x) and EOF");
  std::string input = "x and";
  FILE* f = fmemopen(input.data(), input.size(), "r");
  EcLexer lexer;
  lexer.EcLexStart(f);
  lexer.EcLex();
  lexer.EcLex();
  // value still holds "x" after the textless "and".
  EXPECT_STREQ(lexer.value(), "x");
  fclose(f);
}

TEST(EcLexer, LongestLexemeFitsTheValue) {
  // The value buffer holds EC_VALUE_SIZE - 1 characters plus the terminator, and a lexeme of that
  // length comes back whole.
  std::string name(EC_VALUE_SIZE - 1, 'a');
  EXPECT_EQ(lex_all(name + " b"), "ID(" + name + ") ID(b) EOF");
}

}  // namespace
