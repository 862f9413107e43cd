// The ec lexer: turns the characters of an ec file into the tokens of the ec
// grammar, one character of look-ahead, counting lines.
#pragma once

#include <cstdio>

#include "eclib/ec_parser.hpp"

// Token numbers are the ec grammar's (TK_AND = 257 ... TK_POWER = 292, from
// bison's header); the one-character tokens are their character codes; the
// end of input is TK_EOF.
constexpr int TK_EOF = -1;

const int EC_LEXEME_SIZE = 1024;  // the lexeme buffer
const int EC_VALUE_SIZE = 256;    // the semantic value: at most 255 characters

// The lexer of one ec file: the file, one character of look-ahead, the line
// number and the text of the last token that carries one. Any number of
// lexers may read at the same time.
class EcLexer {
 public:
  EcLexer() = default;
  EcLexer(const EcLexer&) = delete;
  EcLexer& operator=(const EcLexer&) = delete;

  // Reads from f (or again from the current file): line 1, first character read.
  void EcLexStart(FILE* f);
  void EcLexStart();
  // The next token number, TK_EOF at end of input. A lexical error throws an
  // `EcError` whose text goes to standard output.
  int EcLex();
  // Reads one character into the look-ahead.
  void EcGetChar();
  // "<message>     - at line <line>" on standard output.
  void EcParseError(const char* message) const;

  int line() const { return line_; }
  // The line on which the last token starts.
  int token_line() const { return token_line_; }
  int look_ahead() const { return char_; }
  // The text of the last token that carries one.
  const char* value() const { return value_; }
  FILE* file() const { return file_; }

  // Characters read by every lexer since the process started.
  static int char_count();

 private:
  void take(int& len);
  int finish(int token, int len);

  FILE* file_ = nullptr;
  int char_ = EOF;
  int line_ = 1;
  int token_line_ = 1;
  char lexeme_[EC_LEXEME_SIZE] = {};
  char value_[EC_VALUE_SIZE] = {};
};

// True for the tokens whose text the lexer leaves in its value.
bool ec_token_has_text(int token);
