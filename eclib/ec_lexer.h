// The ec lexer: turns the characters of an ec file into the tokens of the ec
// grammar, one character of look-ahead, counting lines. One file at a time.
#ifndef ECLIB_EC_LEXER_H
#define ECLIB_EC_LEXER_H

#include <cstdio>

// Token numbers shared with the ec grammars. End of input is -1; the
// one-character tokens are their character codes.
enum EcTokenCode {
  TK_EOF = -1,
  TK_AND = 257,
  TK_ARROW = 258,    // ->
  TK_ASSERT = 259,
  TK_BOOL = 260,
  TK_CONST = 261,
  TK_CURRENT = 262,
  TK_DIV = 263,
  TK_ELSE = 264,
  TK_FUNCTION = 265,
  TK_FALSE = 266,
  TK_GTE = 267,      // >=
  TK_ICONST = 268,   // integer literal (XIConst)
  TK_IDF = 269,      // identifier (XIdf)
  TK_IF = 270,
  TK_INT = 271,
  TK_IMPL = 272,     // =>
  TK_LTE = 273,      // <=
  TK_LET = 274,
  TK_MOD = 275,
  TK_NEQ = 276,      // <>
  TK_NODE = 277,
  TK_NOR = 278,
  TK_NOT = 279,
  TK_OR = 280,
  TK_PRE = 281,
  TK_RCONST = 282,   // real literal (XRConst)
  TK_REAL = 283,
  TK_RETURNS = 284,
  TK_TEL = 285,
  TK_TYPE = 286,
  TK_THEN = 287,
  TK_TRUE = 288,
  TK_VAR = 289,
  TK_WHEN = 290,
  TK_XOR = 291,
  TK_POWER = 292     // **
};

const int EC_LEXEME_SIZE = 1024;  // the lexeme buffer
const int EC_VALUE_SIZE = 256;    // the semantic value: at most 255 characters

// Module-wide lexer state.
extern FILE* ec_lex_file;       // the input
extern int ec_lex_char;         // the look-ahead character, or EOF
extern int ec_lex_line;         // current line, from 1
extern int ec_lex_char_count;   // characters read since the process started
extern char ec_lex_value[EC_VALUE_SIZE];  // text of the last token that carries one

// Reads from f (or from ec_lex_file): line 1, first character read.
void EcLexStart();
void EcLexStart(FILE* f);
// The next token number, -1 at end of input. Lexical errors end the process
// with exit code 1 after their message on standard output.
int EcLex();
// Reads one character into the look-ahead.
void EcGetChar();
// "<message>     - at line <line>" on standard output.
void EcParseError(const char* message);

// True for the tokens whose text is left in ec_lex_value.
bool ec_token_has_text(int token);

#endif
