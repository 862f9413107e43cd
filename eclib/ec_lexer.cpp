/*
 * Turns characters into tokens with one character of look-ahead. EcGetChar reads into char_,
 * counting lines and every character of the process. EcLex skips blanks and comments, then reads a
 * number, a name or keyword, or a one- or two-character symbol. Lexemes grow in lexeme_ through
 * take, and finish copies the text of tokens that carry one into value_. Every lexical error
 * throws at once.
 */
#include "eclib/ec_lexer.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "eclib/error.h"

namespace {

// Counted across every file of the process, for the zero-byte report.
int total_char_count = 0;

struct Keyword {
  const char* text;
  int token;
};

// Looked up in this order.
const Keyword keywords[] = {
    {"and", TK_AND},   {"assert", TK_ASSERT}, {"bool", TK_BOOL},         {"const", TK_CONST}, {"current", TK_CURRENT},
    {"div", TK_DIV},   {"else", TK_ELSE},     {"function", TK_FUNCTION}, {"false", TK_FALSE}, {"if", TK_IF},
    {"int", TK_INT},   {"let", TK_LET},       {"mod", TK_MOD},           {"node", TK_NODE},   {"not", TK_NOT},
    {"or", TK_OR},     {"nor", TK_NOR},       {"pre", TK_PRE},           {"real", TK_REAL},   {"returns", TK_RETURNS},
    {"tel", TK_TEL},   {"type", TK_TYPE},     {"then", TK_THEN},         {"true", TK_TRUE},   {"var", TK_VAR},
    {"when", TK_WHEN}, {"xor", TK_XOR},
};

// Character classes of the "C" locale, spelled out so that no byte above 127
// ever belongs to one.
bool is_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Lexical errors are reported on standard output, like the parser's, and end
// the run at once.
[[noreturn]] void lex_error(std::string text) { throw EcError(EcErrorKind::User, std::move(text), 1, EcStream::Out); }

int pair_token(int first, int second) {
  switch (first) {
    case '-':
      return second == '>' ? TK_ARROW : 0;
    case '>':
      return second == '=' ? TK_GTE : 0;
    case '=':
      return second == '>' ? TK_IMPL : 0;
    case '<':
      return second == '=' ? TK_LTE : second == '>' ? TK_NEQ : 0;
    case '*':
      return second == '*' ? TK_POWER : 0;
    default:
      return 0;
  }
}

}  // namespace

int EcLexer::char_count() { return total_char_count; }

// Appends the look-ahead to the lexeme and reads the next character. A
// lexeme must fit in the semantic value.
void EcLexer::take(int& len) {
  // Stops at 255 characters, so the lexeme and its terminator always fit the 256 bytes of value_
  // that finish copies into.
  if (len >= EC_VALUE_SIZE - 1) lex_error(format_text("trenix lex error : lexeme too long, line '%d'\n", line_));
  lexeme_[len++] = static_cast<char>(char_);
  lexeme_[len] = 0;
  EcGetChar();
}

int EcLexer::finish(int token, int len) {
  memcpy(value_, lexeme_, len + 1);
  return token;
}

void EcLexer::EcGetChar() {
  int c = getc(file_);
  // End of file without an error stays as the look-ahead EOF; each later call reads EOF again.
  if (c == EOF && ferror(file_)) {
    // a failed read is not the end of the program: the text read so far is incomplete
    lex_error(format_text("trenix lex error : read error (%s), line '%d'\n", strerror(errno), line_));
  }
  total_char_count++;
  if (c == 0) printf("ICI (car %d)\n", total_char_count);
  if (c == '\n') line_++;
  char_ = c;
}

void EcLexer::EcLexStart() {
  line_ = 1;
  EcGetChar();
}

void EcLexer::EcLexStart(FILE* f) {
  file_ = f;
  EcLexStart();
}

void EcLexer::EcParseError(const char* message) const { printf("%s     - at line %d\n", message, line_); }

bool ec_token_has_text(int token) {
  switch (token) {
    case TK_BOOL:
    case TK_FALSE:
    case TK_INT:
    case TK_REAL:
    case TK_TRUE:
    case TK_ICONST:
    case TK_IDF:
    case TK_RCONST:
      return true;
    default:
      return false;
  }
}

int EcLexer::EcLex() {
  for (;;) {
    while (is_blank(char_)) EcGetChar();
    int c = char_;
    // Taken after the blanks, so a token's line is where its first character is, even after
    // newlines.
    token_line_ = line_;
    if (c == EOF) return TK_EOF;
    int len = 0;
    lexeme_[0] = 0;

    // Digits, an optional fraction, an optional exponent: "12" is an integer, "1." and "1.5e-3"
    // are reals, and "1e" or "1e+" stop with an error.
    if (is_digit(c)) {
      bool real = false;
      while (is_digit(char_)) take(len);
      if (char_ == '.') {
        real = true;
        take(len);
        while (is_digit(char_)) take(len);
      }
      if (char_ == 'e' || char_ == 'E') {
        real = true;
        take(len);
        if (char_ == '+' || char_ == '-') take(len);
        if (!is_digit(char_)) {
          lex_error(format_text("trenix lex error : bad real syntax, line '%d'\n", line_));
        }
        while (is_digit(char_)) take(len);
      }
      return finish(real ? TK_RCONST : TK_ICONST, len);
    }

    // A name starts with a letter or underscore; the keyword table is searched in order, and a
    // keyword wins over an identifier.
    if (is_letter(c) || c == '_') {
      while (is_letter(char_) || is_digit(char_) || char_ == '_') take(len);
      for (const Keyword& k : keywords) {
        if (strcmp(lexeme_, k.text) == 0) {
          // The type and Boolean keywords also leave their text; the others leave value_ as it
          // was.
          if (ec_token_has_text(k.token)) finish(k.token, len);
          return k.token;
        }
      }
      return finish(TK_IDF, len);
    }

    switch (c) {
      case '#':
      case '%':
      case '&':
      case ')':
      case '+':
      case ',':
      case '.':
      case '/':
      case ':':
      case ';':
        EcGetChar();
        return c;
      case '(':
      case '*':
      case '-':
      case '<':
      case '=':
      case '>': {
        EcGetChar();
        int second = char_;
        // The star of "(*" also counts as the previous character, so "(*)" is a whole comment; an
        // unclosed comment runs to end of file, and the loop then returns TK_EOF.
        if (c == '(' && second == '*') {
          int previous = second;
          EcGetChar();
          while (!(previous == '*' && char_ == ')') && char_ != EOF) {
            previous = char_;
            EcGetChar();
          }
          EcGetChar();
          continue;
        }
        // A "--" comment runs to the end of the line, and the newline is skipped too.
        if (c == '-' && second == '-') {
          while (char_ != '\n' && char_ != EOF) EcGetChar();
          EcGetChar();
          continue;
        }
        // Without a pair, the first character is the token and the second stays as look-ahead, so
        // "<" before "a" gives '<' and "a" is read next.
        int token = pair_token(c, second);
        if (token) {
          EcGetChar();
          return token;
        }
        return c;
      }
      default:
        // Any other byte, including those above 127, ends the run.
        lex_error(format_text("trenix lex error : unknown char '%d' (%c), line '%d'\n", c, c, line_));
    }
  }
}
