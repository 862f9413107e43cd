#pragma once
// The ta parser: reads a whole ta file into a program record.
#include "numeric/base/failure.h"
#include "numeric/model/lexer.h"
#include "numeric/model/ta.h"

namespace numeric::ta {

// The first token that the grammar does not accept; its positions are those of
// the lexer's last token.
class SyntaxError : public Control {
 public:
  SyntaxError() : Control("Parsing.Parse_error") {}
};

// Parses the tokens of `lexer` up to the end of input. Throws SyntaxError at
// the first syntax error; LexicalError passes through; an expression nested
// deeper than max_depth() is a numeric::Failure naming its line.
Program parse_program(Lexer& lexer);

}  // namespace numeric::ta
