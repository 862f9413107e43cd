/*
 * Splits model text into lexemes: keywords, identifiers, integer literals and one- or
 * two-character operators, each with start and end offsets. token skips blanks and counts line
 * feeds, scan reads one lexeme at the current position, and the line, line_start and last lexeme
 * bounds are updated only after scan returns. At end of text, scan returns a lexeme with empty
 * bounds at the current position and its default token.
 */
#include "numeric/model/lexer.h"

#include <utility>

namespace numeric::ta {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_letter(c) || is_digit(c); }

const std::pair<const char*, Token> kKeywords[] = {
    {"true", Token::True},
    {"false", Token::False},
    {"not", Token::Not},
    {"or", Token::Or},
    {"and", Token::And},
    {"xor", Token::Xor},
    {"eq", Token::Eq},
    {"if", Token::If},
    {"then", Token::Then},
    {"else", Token::Else},
    {"invariant", Token::Invariant},
    {"derivative", Token::Derivative},
    {"urgent", Token::Urgent},
    {"initial", Token::Initial},
    {"assertion", Token::Assertion},
    {"input", Token::Input},
    {"local", Token::Local},
    {"state", Token::State},
    {"transition", Token::Transition},
    {"definition", Token::Definition},
    {"continuous", Token::Continuous},
};

}  // namespace

Lexeme Lexer::token() {
  // Line feeds are counted here and applied once the token after them has been
  // read, so that a lexical error in that token still reports the old line.
  long feeds = 0;
  for (;;) {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') {
      ++feeds;
      ++pos_;
      continue;
    }
    break;
  }
  Lexeme lexeme = scan(line + feeds);
  if (feeds > 0) {
    line += feeds;
    // line_start becomes the offset of the first token on the new line.
    line_start = lexeme.start;
  }
  last_start = lexeme.start;
  last_end = lexeme.end;
  return lexeme;
}

Lexeme Lexer::scan(long token_line) {
  Lexeme l;
  const long start = static_cast<long>(pos_);
  l.start = l.end = start;
  if (pos_ >= text_.size()) return l;
  const char c = text_[pos_];
  auto single = [&](Token t, size_t length = 1) {
    pos_ += length;
    l.token = t;
    l.end = static_cast<long>(pos_);
    return l;
  };
  auto next_is = [&](char d) { return pos_ + 1 < text_.size() && text_[pos_ + 1] == d; };
  if (is_letter(c)) {
    size_t p = pos_ + 1;
    while (p < text_.size()) {
      if (is_alnum(text_[p])) {
        ++p;
      } else if (text_[p] == '_' && p + 1 < text_.size() && is_alnum(text_[p + 1])) {
        p += 2;
      } else {
        break;
      }
    }
    l.text = text_.substr(pos_, p - pos_);
    l.token = Token::Ident;
    // Keywords match exactly, case included, and a keyword lexeme keeps no text.
    for (const auto& [word, token] : kKeywords)
      if (l.text == word) {
        l.token = token;
        l.text.clear();
        break;
      }
    pos_ = p;
    l.end = static_cast<long>(pos_);
    return l;
  }
  if (is_digit(c)) {
    size_t p = pos_;
    long long value = 0;
    bool too_large = false;
    while (p < text_.size() && is_digit(text_[p])) {
      value = value * 10 + (text_[p] - '0');
      // Past kMaxLiteral the value restarts at 0 and the digits are still consumed, so the error
      // quotes the whole digit run.
      if (value > kMaxLiteral) {
        too_large = true;
        value = 0;
      }
      ++p;
    }
    if (too_large) {
      throw Failure("Lexer.token: integer literal " + text_.substr(pos_, p - pos_) + " at line " +
                    std::to_string(token_line) + " is above " + std::to_string(kMaxLiteral));
    }
    l.token = Token::Int;
    l.value = static_cast<int>(value);
    pos_ = p;
    l.end = static_cast<long>(pos_);
    return l;
  }
  switch (c) {
    case '(':
      return single(Token::LParen);
    case ')':
      return single(Token::RParen);
    case ',':
      return single(Token::Comma);
    case ';':
      return single(Token::Semicolon);
    case '\'':
      return single(Token::Prime);
    case ':':
      return single(Token::Colon);
    case '#':
      return single(Token::Diese);
    case '*':
      return single(Token::Times);
    case '/':
      return single(Token::Div);
    case '+':
      return single(Token::Plus);
    case '-':
      return single(Token::Minus);
    case '=':
      // Two-character operators are tried first; <> gives Xor like the keyword xor, and = gives Eq
      // like the keyword eq.
      return next_is('>') ? single(Token::Implies, 2) : single(Token::Eq);
    case '>':
      return next_is('=') ? single(Token::Ge, 2) : single(Token::Gt);
    case '<':
      if (next_is('>')) return single(Token::Xor, 2);
      return next_is('=') ? single(Token::Le, 2) : single(Token::Lt);
    default:
      // Any other character, such as an underscore or carriage return, fails with the bounds of
      // that one character.
      throw LexicalError(start, start + 1);
  }
}

}  // namespace numeric::ta
