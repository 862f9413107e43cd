#include "eclib/ec_lexer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

FILE* ec_lex_file = nullptr;
int ec_lex_char = EOF;
int ec_lex_line = 1;
int ec_lex_char_count = 0;
char ec_lex_value[EC_VALUE_SIZE];

namespace {

char lexeme[EC_LEXEME_SIZE];

struct Keyword {
  const char* text;
  int token;
};

// Looked up in this order.
const Keyword keywords[] = {
    {"and", TK_AND},         {"assert", TK_ASSERT}, {"bool", TK_BOOL},
    {"const", TK_CONST},     {"current", TK_CURRENT}, {"div", TK_DIV},
    {"else", TK_ELSE},       {"function", TK_FUNCTION}, {"false", TK_FALSE},
    {"if", TK_IF},           {"int", TK_INT},       {"let", TK_LET},
    {"mod", TK_MOD},         {"node", TK_NODE},     {"not", TK_NOT},
    {"or", TK_OR},           {"nor", TK_NOR},       {"pre", TK_PRE},
    {"real", TK_REAL},       {"returns", TK_RETURNS}, {"tel", TK_TEL},
    {"type", TK_TYPE},       {"then", TK_THEN},     {"true", TK_TRUE},
    {"var", TK_VAR},         {"when", TK_WHEN},     {"xor", TK_XOR},
};

// Character classes of the "C" locale, spelled out so that no byte above 127
// ever belongs to one.
bool is_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

[[noreturn]] void lex_error_exit() {
  fflush(stdout);
  exit(1);
}

// Appends the look-ahead to the lexeme and reads the next character. A
// lexeme must fit in the semantic value.
void take(int& len) {
  if (len >= EC_VALUE_SIZE - 1) {
    printf("trenix lex error : lexeme too long, line '%d'\n", ec_lex_line);
    lex_error_exit();
  }
  lexeme[len++] = static_cast<char>(ec_lex_char);
  lexeme[len] = 0;
  EcGetChar();
}

int finish(int token, int len) {
  memcpy(ec_lex_value, lexeme, len + 1);
  return token;
}

int pair_token(int first, int second) {
  switch (first) {
    case '-': return second == '>' ? TK_ARROW : 0;
    case '>': return second == '=' ? TK_GTE : 0;
    case '=': return second == '>' ? TK_IMPL : 0;
    case '<': return second == '=' ? TK_LTE : second == '>' ? TK_NEQ : 0;
    case '*': return second == '*' ? TK_POWER : 0;
    default: return 0;
  }
}

}  // namespace

void EcGetChar() {
  int c = getc(ec_lex_file);
  if (c == EOF && ferror(ec_lex_file)) {
    // a failed read is not the end of the program: the text read so far is incomplete
    printf("trenix lex error : read error (%s), line '%d'\n", strerror(errno), ec_lex_line);
    lex_error_exit();
  }
  ec_lex_char_count++;
  if (c == 0) printf("ICI (car %d)\n", ec_lex_char_count);
  if (c == '\n') ec_lex_line++;
  ec_lex_char = c;
}

void EcLexStart() {
  ec_lex_line = 1;
  EcGetChar();
}

void EcLexStart(FILE* f) {
  ec_lex_file = f;
  EcLexStart();
}

void EcParseError(const char* message) { printf("%s     - at line %d\n", message, ec_lex_line); }

bool ec_token_has_text(int token) {
  switch (token) {
    case TK_BOOL: case TK_FALSE: case TK_INT: case TK_REAL: case TK_TRUE:
    case TK_ICONST: case TK_IDF: case TK_RCONST:
      return true;
    default:
      return false;
  }
}

int EcLex() {
  for (;;) {
    while (is_blank(ec_lex_char)) EcGetChar();
    int c = ec_lex_char;
    if (c == EOF) return TK_EOF;
    int len = 0;
    lexeme[0] = 0;

    if (is_digit(c)) {
      bool real = false;
      while (is_digit(ec_lex_char)) take(len);
      if (ec_lex_char == '.') {
        real = true;
        take(len);
        while (is_digit(ec_lex_char)) take(len);
      }
      if (ec_lex_char == 'e' || ec_lex_char == 'E') {
        real = true;
        take(len);
        if (ec_lex_char == '+' || ec_lex_char == '-') take(len);
        if (!is_digit(ec_lex_char)) {
          printf("trenix lex error : bad real syntax, line '%d'\n", ec_lex_line);
          lex_error_exit();
        }
        while (is_digit(ec_lex_char)) take(len);
      }
      return finish(real ? TK_RCONST : TK_ICONST, len);
    }

    if (is_letter(c) || c == '_') {
      while (is_letter(ec_lex_char) || is_digit(ec_lex_char) || ec_lex_char == '_') take(len);
      for (const Keyword& k : keywords) {
        if (strcmp(lexeme, k.text) == 0) {
          if (ec_token_has_text(k.token)) finish(k.token, len);
          return k.token;
        }
      }
      return finish(TK_IDF, len);
    }

    switch (c) {
      case '#': case '%': case '&': case ')': case '+': case ',': case '.': case '/':
      case ':': case ';':
        EcGetChar();
        return c;
      case '(': case '*': case '-': case '<': case '=': case '>': {
        EcGetChar();
        int second = ec_lex_char;
        if (c == '(' && second == '*') {
          int previous = second;
          EcGetChar();
          while (!(previous == '*' && ec_lex_char == ')') && ec_lex_char != EOF) {
            previous = ec_lex_char;
            EcGetChar();
          }
          EcGetChar();
          continue;
        }
        if (c == '-' && second == '-') {
          while (ec_lex_char != '\n' && ec_lex_char != EOF) EcGetChar();
          EcGetChar();
          continue;
        }
        int token = pair_token(c, second);
        if (token) {
          EcGetChar();
          return token;
        }
        return c;
      }
      default:
        printf("trenix lex error : unknown char '%d' (%c), line '%d'\n", c, c, ec_lex_line);
        lex_error_exit();
    }
  }
}
