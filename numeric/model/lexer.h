#pragma once
// The ta lexer: cuts the bytes of a ta file into tokens and keeps the current
// line number and line start for the error reports.
#include <string>

#include "numeric/base/failure.h"

namespace numeric::ta {

// Token codes, numbered as the parser numbers them.
enum class Token {
  End = 257,
  LParen,
  RParen,
  Comma,
  Semicolon,
  Prime,
  Colon,
  True,
  False,
  Not,
  Or,
  And,
  Xor,  // "xor" and "<>"
  Eq,   // "eq" and "="
  Diese,
  Implies,
  Times,
  Div,
  Plus,
  Minus,
  Ge,
  Le,
  Gt,
  Lt,
  If,
  Then,
  Else,
  Invariant,
  Derivative,
  Urgent,
  Initial,
  Assertion,
  Input,
  Local,
  State,
  Reserved,  // never produced
  Transition,
  Definition,
  Continuous,
  Int,   // integer literal
  Ident  // identifier
};

// The largest integer literal.
inline constexpr int kMaxLiteral = 1073741823;

// A byte that begins no token: positions from the beginning of the file,
// from 0, end excluded.
class LexicalError : public Control {
 public:
  LexicalError(long start, long end)
      : Control("Lexer.Lexical_error", {other_arg(), other_arg()}), start(start), end(end) {}
  long start, end;
};

struct Lexeme {
  Token token = Token::End;
  int value = 0;     // of an integer literal
  std::string text;  // of an identifier
  long start = 0, end = 0;
};

class Lexer {
 public:
  explicit Lexer(std::string text) : text_(std::move(text)) {}

  // The next token; the end-of-input token again and again at the end.
  // Throws LexicalError on a byte that begins no token, and numeric::Failure
  // on an integer literal above kMaxLiteral.
  Lexeme token();

  // The current line: line feeds count once the first token after them has
  // been read.
  long line = 1;
  // The origin of column numbers: the position of the first token of the
  // current line (1 on the first line).
  long line_start = 1;
  // Positions of the last token returned.
  long last_start = 0, last_end = 0;

 private:
  // Reads the token at the current position; `token_line` is its line.
  Lexeme scan(long token_line);
  std::string text_;
  size_t pos_ = 0;
};

}  // namespace numeric::ta
