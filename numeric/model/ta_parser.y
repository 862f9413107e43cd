/* The ta grammar. Comparisons, difference, unary minus and parentheses are
   rewritten into the tree's own operators while parsing. */
%require "3.2"
%language "c++"
%define api.namespace {numeric::ta::bison}
%define api.parser.class {Parser}
%define api.value.type variant
%define api.token.constructor
%define parse.error simple
%expect 0
%parse-param {numeric::ta::Lexer& lexer} {numeric::ta::Program& program} {numeric::ta::Nesting& nesting}
%lex-param {numeric::ta::Lexer& lexer}

%code requires {
#include <string>
#include <vector>

#include "numeric/model/lexer.h"
#include "numeric/model/ta.h"

namespace numeric::ta {
// An identifier and the line it stands on.
struct Name {
  std::string text;
  long line = 0;
};

// Bounds the nesting while parsing: `open` counts the constructs begun and not
// yet reduced ("not", prefix "-", "if", parentheses, the right side of "=>"),
// which is what makes the parser's stack grow, so that deep nesting is refused
// as soon as it passes the limit rather than once it has all been read.
struct Nesting {
  int limit;
  int open = 0;
  void enter() {
    if (++open > limit) throw TooDeep();
  }
  void leave() { --open; }
  ExprPtr checked(ExprPtr e) const {
    if (e->depth > limit) throw TooDeep();
    return e;
  }
};
}
}

%code {
#include "numeric/model/parser.h"

namespace numeric::ta::bison {
Parser::symbol_type yylex(Lexer& lexer);
}
}

%token END 0 "end of input"
%token LPAREN 258 "(" RPAREN 259 ")" COMMA 260 "," SEMICOLON 261 ";" PRIME 262 "'" COLON 263 ":"
%token TRUE 264 "true" FALSE 265 "false" NOT 266 "not" OR 267 "or" AND 268 "and"
%token XOR 269 "xor" EQ 270 "=" DIESE 271 "#" IMPLIES 272 "=>"
%token <long> TIMES 273 "*" DIV 274 "/" PLUS 275 "+" MINUS 276 "-"
%token GE 277 ">=" LE 278 "<=" GT 279 ">" LT 280 "<"
%token IF 281 "if" THEN 282 "then" ELSE 283 "else"
%token INVARIANT 284 "invariant" DERIVATIVE 285 "derivative" URGENT 286 "urgent"
%token INITIAL 287 "initial" ASSERTION 288 "assertion"
%token INPUT 289 "input" LOCAL 290 "local" STATE 291 "state" RESERVED 292
%token TRANSITION 293 "transition" DEFINITION 294 "definition" CONTINUOUS 295 "continuous"
%token <int> INT 296
%token <numeric::ta::Name> IDENT 297

%precedence ELSE
%right IMPLIES
%left OR
%left AND
%precedence NOT
%nonassoc EQ XOR GE GT LE LT
%left PLUS MINUS
%precedence UMINUS
%left TIMES DIV

%type <numeric::ta::ExprPtr> expr
%type <std::vector<numeric::ta::ExprPtr>> exprs
%type <std::vector<numeric::ta::Declaration>> decls opt_states opt_inputs opt_locals
%type <numeric::ta::Declaration> decl
%type <std::vector<std::string>> idents
%type <std::vector<numeric::ta::Equation>> definitions opt_definitions transitions
%type <numeric::ta::Equation> definition transition
%type <std::optional<numeric::ta::Continuous>> opt_continuous
%type <numeric::ta::ExprPtr> opt_assertion

%%

program:
  opt_states opt_inputs opt_locals opt_definitions
  "transition" transitions opt_continuous
  "initial" expr ";" opt_assertion "invariant" expr ";"
  {
    program.declarations.states = std::move($1);
    program.declarations.inputs = std::move($2);
    program.declarations.locals = std::move($3);
    program.transitions = std::move($6);
    program.definitions = std::move($4);
    program.continuous = std::move($7);
    program.initial = std::move($9);
    program.assertion = std::move($11);
    program.invariant = std::move($13);
  }
;

opt_states: %empty {} | "state" decls { $$ = std::move($2); } ;
opt_inputs: %empty {} | "input" decls { $$ = std::move($2); } ;
opt_locals: %empty {} | "local" decls { $$ = std::move($2); } ;

decls:
  decl { $$.push_back(std::move($1)); }
| decls decl { $$ = std::move($1); $$.push_back(std::move($2)); }
;

decl: idents ":" IDENT ";" { $$.names = std::move($1); $$.type = std::move($3.text); } ;

idents:
  IDENT { $$.push_back(std::move($1.text)); }
| idents "," IDENT { $$ = std::move($1); $$.push_back(std::move($3.text)); }
;

opt_definitions: %empty {} | "definition" definitions { $$ = std::move($2); } ;

definitions:
  definition { $$.push_back(std::move($1)); }
| definitions definition { $$ = std::move($1); $$.push_back(std::move($2)); }
;

definition: IDENT "=" expr ";" { $$ = {std::move($1.text), std::move($3), $1.line}; } ;

transitions:
  transition { $$.push_back(std::move($1)); }
| transitions transition { $$ = std::move($1); $$.push_back(std::move($2)); }
;

transition: IDENT "'" "=" expr ";" { $$ = {std::move($1.text), std::move($4), $1.line}; } ;

opt_continuous:
  %empty {}
| "continuous" "invariant" expr ";" "derivative" expr ";" "urgent" expr ";"
  { $$ = numeric::ta::Continuous{std::move($3), std::move($6), std::move($9)}; }
;

opt_assertion:
  %empty { $$ = numeric::ta::bool_const(true); }
| "assertion" expr ";" { $$ = std::move($2); }
;

expr:
  "true" { $$ = numeric::ta::bool_const(true); }
| "false" { $$ = numeric::ta::bool_const(false); }
| INT { $$ = numeric::ta::int_const($1); }
| IDENT { $$ = numeric::ta::var(std::move($1.text)); }
| "not" enter expr { nesting.leave(); $$ = nesting.checked(numeric::ta::unary(numeric::ta::UnaryOp::Not, std::move($3))); }
| "-" enter expr %prec UMINUS
  {
    nesting.leave();
    $$ = nesting.checked(numeric::ta::binary(numeric::ta::BinaryOp::Minus, numeric::ta::int_const(0), std::move($3), $1));
  }
| expr "or" expr { $$ = nesting.checked(numeric::ta::binary(numeric::ta::BinaryOp::Or, std::move($1), std::move($3))); }
| expr "and" expr { $$ = nesting.checked(numeric::ta::binary(numeric::ta::BinaryOp::And, std::move($1), std::move($3))); }
| expr "=>" enter expr
  {
    nesting.leave();
    $$ = nesting.checked(numeric::ta::binary(numeric::ta::BinaryOp::Implies, std::move($1), std::move($4)));
  }
| expr "=" expr { $$ = nesting.checked(numeric::ta::binary(numeric::ta::BinaryOp::Equal, std::move($1), std::move($3))); }
| expr "xor" expr
  { $$ = nesting.checked(numeric::ta::unary(numeric::ta::UnaryOp::Not,
                            numeric::ta::binary(numeric::ta::BinaryOp::Equal, std::move($1), std::move($3)))); }
| expr ">=" expr
  { $$ = nesting.checked(numeric::ta::unary(numeric::ta::UnaryOp::NonNeg,
                            numeric::ta::binary(numeric::ta::BinaryOp::Minus, std::move($1), std::move($3)))); }
| expr ">" expr
  { $$ = nesting.checked(numeric::ta::unary(numeric::ta::UnaryOp::Positive,
                            numeric::ta::binary(numeric::ta::BinaryOp::Minus, std::move($1), std::move($3)))); }
| expr "<=" expr
  { $$ = nesting.checked(numeric::ta::unary(numeric::ta::UnaryOp::NonNeg,
                            numeric::ta::binary(numeric::ta::BinaryOp::Minus, std::move($3), std::move($1)))); }
| expr "<" expr
  { $$ = nesting.checked(numeric::ta::unary(numeric::ta::UnaryOp::Positive,
                            numeric::ta::binary(numeric::ta::BinaryOp::Minus, std::move($3), std::move($1)))); }
| expr "+" expr { $$ = nesting.checked(numeric::ta::binary(numeric::ta::BinaryOp::Plus, std::move($1), std::move($3), $2)); }
| expr "-" expr { $$ = nesting.checked(numeric::ta::binary(numeric::ta::BinaryOp::Minus, std::move($1), std::move($3), $2)); }
| expr "*" expr { $$ = nesting.checked(numeric::ta::binary(numeric::ta::BinaryOp::Times, std::move($1), std::move($3), $2)); }
| expr "/" expr { $$ = nesting.checked(numeric::ta::binary(numeric::ta::BinaryOp::Div, std::move($1), std::move($3), $2)); }
| "#" "(" enter exprs ")" { nesting.leave(); $$ = nesting.checked(numeric::ta::diese(std::move($4))); }
| "(" enter expr ")" { nesting.leave(); $$ = std::move($3); }
| "if" enter expr "then" expr "else" expr %prec ELSE
  { nesting.leave(); $$ = nesting.checked(numeric::ta::if_then_else(std::move($3), std::move($5), std::move($7))); }
;

enter: %empty { nesting.enter(); } ;

exprs:
  expr { $$.push_back(std::move($1)); }
| exprs "," expr { $$ = std::move($1); $$.push_back(std::move($3)); }
;

%%

namespace numeric::ta::bison {

void Parser::error(const std::string&) { throw numeric::ta::SyntaxError(); }

Parser::symbol_type yylex(Lexer& lexer) {
  Lexeme l = lexer.token();
  switch (l.token) {
  case Token::End: return Parser::make_END();
  case Token::Int: return Parser::make_INT(l.value);
  case Token::Ident: return Parser::make_IDENT(numeric::ta::Name{std::move(l.text), lexer.line});
  case Token::Times: return Parser::make_TIMES(lexer.line);
  case Token::Div: return Parser::make_DIV(lexer.line);
  case Token::Plus: return Parser::make_PLUS(lexer.line);
  case Token::Minus: return Parser::make_MINUS(lexer.line);
  default: return Parser::symbol_type(static_cast<int>(l.token));
  }
}

} // namespace numeric::ta::bison

namespace numeric::ta {

Program parse_program(Lexer& lexer) {
  Program program;
  Nesting nesting{max_depth()};
  bison::Parser parser(lexer, program, nesting);
  try {
    parser.parse();
  } catch (const TooDeep&) {
    throw Failure("Parser.program: expression nested deeper than " + std::to_string(nesting.limit) +
                  " levels at line " + std::to_string(lexer.line));
  }
  return program;
}

} // namespace numeric::ta
