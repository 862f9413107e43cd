/* The simulator's ec grammar: the ec grammar without the "&" alternative,
   over a fixed stack of 500 entries, with its own error messages. The
   actions are those of the ec library (ec_actions.h). */

%define api.prefix {ecsim}
%expect 0

%code requires {
#include "eclib/ec_actions.h"
}

%code {
#include <cstring>

#include "eclib/ec_lexer.h"

// A fixed stack: it starts at its limit and never grows.
#define YYINITDEPTH 500
#define YYMAXDEPTH 500

static int ecsimlex(void) { return ecnet::LexToken(&ecsimlval.sym); }

static void ecsimerror(const char* message) {
  EcParseError(strcmp(message, "memory exhausted") == 0 ? "yacc stack overflow" : "syntax error");
}
}

%union {
  int sym;
  ItemList* ids;
  CountedList* exps;
  Exp* exp;
}

%token T_AND 257 "and"
%token T_ARROW 258 "->"
%token T_ASSERT 259 "assert"
%token <sym> T_BOOL 260 "bool"
%token T_CONST 261 "const"
%token T_CURRENT 262 "current"
%token T_DIV 263 "div"
%token T_ELSE 264 "else"
%token T_FUNCTION 265 "function"
%token <sym> T_FALSE 266 "false"
%token T_GTE 267 ">="
%token <sym> XIConst 268
%token <sym> XIdf 269
%token T_IF 270 "if"
%token <sym> T_INT 271 "int"
%token T_IMPL 272 "=>"
%token T_LTE 273 "<="
%token T_LET 274 "let"
%token T_MOD 275 "mod"
%token T_NEQ 276 "<>"
%token T_NODE 277 "node"
%token T_NOR 278 "nor"
%token T_NOT 279 "not"
%token T_OR 280 "or"
%token T_PRE 281 "pre"
%token <sym> XRConst 282
%token <sym> T_REAL 283 "real"
%token T_RETURNS 284 "returns"
%token T_TEL 285 "tel"
%token T_TYPE 286 "type"
%token T_THEN 287 "then"
%token <sym> T_TRUE 288 "true"
%token T_VAR 289 "var"
%token T_WHEN 290 "when"
%token T_XOR 291 "xor"
%token T_POWER 292 "**"

%nonassoc "if" "then" "else"
%left "->"
%left "or" "xor"
%left "and"
%nonassoc "=>" '=' "<>" '<' "<=" ">=" '>'
%nonassoc "not"
%left '+' '-'
%left '*' '/' '%' "mod" "div"
%left "**"
%left "when"
%nonassoc PREFIX "pre" "current" "int" "real"

%type <sym> ident type_expr clock
%type <ids> ident_list param_list param
%type <exps> expr_list expr_list2
%type <exp> expr call constant

%%

program
  : %empty
  | declarations node
  | node
  ;

declarations
  : declaration
  | declarations declaration
  ;

declaration
  : const_block
  | type_block
  | function_decl
  ;

const_block
  : "const" const_list '.'
  | "const" const_list ';'
  ;

const_list
  : const_item
  | const_list ';' const_item
  ;

const_item
  : '(' ident_list ':' type_expr ')' "when" clock  { ecnet::DeclareConsts($2, $4, $7); }
  | ident_list ':' type_expr                      { ecnet::DeclareConsts($1, $3, ecnet::BaseClock()); }
  ;

type_expr
  : "bool"
  | "int"
  | "real"
  | ident
  ;

clock
  : ident
  | "true"
  ;

type_block
  : "type" type_list ';'
  | "type" type_list '.'
  ;

type_list
  : type_item
  | type_list ',' type_item
  ;

type_item
  : ident                         { ecnet::DeclareType($1); }
  | ident '=' '(' ident_list ')'  { ecnet::DeclareEnumType($1, $4); }
  ;

ident
  : XIdf
  ;

function_decl
  : "function" ident '(' param_list ')' "returns" '(' param_list ')' end_mark
      { ecnet::DeclareFunction($2, $4, $8); }
  ;

param_list
  : param
  | param_list ';' param  { $$ = ecnet::ConcatIdList($1, $3); }
  ;

param
  : ident ':' type_expr  { $$ = ecnet::AppendIdList(ecnet::NewIdList($1), $3); }
  ;

end_mark
  : %empty
  | ';'
  | '.'
  | ','
  ;

node
  : "node" node_header locals body end_mark
  ;

node_header
  : ident '(' input_list ')' "returns" '(' output_list ')' ';'  { ecnet::SetNodeName($1); }
  ;

input_list
  : input_item
  | input_list ';' input_item
  ;

input_item
  : '(' ident_list ':' type_expr ')' "when" clock  { ecnet::DeclareInputs($2, $4, $7); }
  | ident_list ':' type_expr                      { ecnet::DeclareInputs($1, $3, ecnet::BaseClock()); }
  ;

output_list
  : output_item
  | output_list ';' output_item
  ;

output_item
  : '(' ident_list ':' type_expr ')' "when" clock  { ecnet::DeclareOutputs($2, $4, $7); }
  | ident_list ':' type_expr                      { ecnet::DeclareOutputs($1, $3, ecnet::BaseClock()); }
  ;

locals
  : %empty
  | "var" local_list ';'
  ;

local_list
  : local_item
  | local_list ';' local_item
  ;

local_item
  : '(' ident_list ':' type_expr ')' "when" clock  { ecnet::DeclareLocals($2, $4, $7); }
  | ident_list ':' type_expr                      { ecnet::DeclareLocals($1, $3, ecnet::BaseClock()); }
  ;

body
  : "let" "tel"
  | "let" equations "tel"
  ;

equations
  : equation
  | equations equation
  ;

equation
  : "assert" expr ';'                   { ecnet::DeclareAssert($2); }
  | ident '=' expr ';'                  { ecnet::DefineIdent($1, $3); }
  | '(' ident_list ')' '=' expr ';'     { ecnet::DefineTuple($2, $5); }
  ;

ident_list
  : ident                 { $$ = ecnet::NewIdList($1); }
  | ident_list ',' ident  { $$ = ecnet::AppendIdList($1, $3); }
  ;

expr
  : '(' expr ')'                       { $$ = $2; }
  | constant
  | call
  | ident                              { $$ = ecnet::GetIdentInfo($1); }
  | "not" expr                         { $$ = ecnet::Unary(NOT_n, $2); }
  | "int" expr                         { $$ = ecnet::Real2Int($2); }
  | "real" expr                        { $$ = ecnet::Int2Real($2); }
  | '-' expr %prec PREFIX              { $$ = ecnet::Unary(UMINUS_n, $2); }
  | "pre" expr                         { $$ = ecnet::Unary(PRE_n, $2); }
  | "current" expr                     { $$ = ecnet::Unary(CURRENT_n, $2); }
  | expr "->" expr                     { $$ = ecnet::Binary(ARROW_n, $1, $3); }
  | expr "when" expr                   { $$ = ecnet::Binary(WHEN_n, $1, $3); }
  | expr "xor" expr                    { $$ = ecnet::Binary(XOR_n, $1, $3); }
  | expr "or" expr                     { $$ = ecnet::Binary(OR_n, $1, $3); }
  | expr "and" expr                    { $$ = ecnet::Binary(AND_n, $1, $3); }
  | expr "=>" expr                     { $$ = ecnet::Binary(IMPL_n, $1, $3); }
  | expr "**" expr                     { $$ = ecnet::Binary(POWER_n, $1, $3); }
  | expr '=' expr                      { $$ = ecnet::Binary(EQUAL_n, $1, $3); }
  | expr "<>" expr                     { $$ = ecnet::Binary(NEQ_n, $1, $3); }
  | expr '<' expr                      { $$ = ecnet::Binary(LT_n, $1, $3); }
  | expr "<=" expr                     { $$ = ecnet::Binary(LTE_n, $1, $3); }
  | expr ">=" expr                     { $$ = ecnet::Binary(GTE_n, $1, $3); }
  | expr '>' expr                      { $$ = ecnet::Binary(GT_n, $1, $3); }
  | expr '*' expr                      { $$ = ecnet::Binary(TIMES_n, $1, $3); }
  | expr '/' expr                      { $$ = ecnet::Binary(SLASH_n, $1, $3); }
  | expr '%' expr                      { $$ = ecnet::Binary(MOD_n, $1, $3); }
  | expr "mod" expr                    { $$ = ecnet::Binary(MOD_n, $1, $3); }
  | expr "div" expr                    { $$ = ecnet::Binary(DIV_n, $1, $3); }
  | expr '+' expr                      { $$ = ecnet::Binary(PLUS_n, $1, $3); }
  | expr '-' expr                      { $$ = ecnet::Binary(MINUS_n, $1, $3); }
  | "if" expr "then" expr "else" expr  { $$ = ecnet::Ternary(IF_n, $2, $4, $6); }
  | '#' '(' expr_list2 ')'             { $$ = ecnet::Nary(DIESE_n, $3); }
  | "nor" '(' expr_list ')'            { $$ = ecnet::Nary(NOR_n, $3); }
  | '(' expr_list2 ')'                 { $$ = ecnet::Nary(TUPLE_n, $2); }
  ;

call
  : ident '(' expr ')'        { $$ = ecnet::Call($1, $3); }
  | ident '(' expr_list2 ')'  { $$ = ecnet::CallList($1, $3); }
  ;

expr_list2
  : expr_list ',' expr  { $$ = ecnet::AppendExpList($1, $3); }
  ;

expr_list
  : expr  { $$ = ecnet::NewExpList($1); }
  | expr_list2
  ;

constant
  : "true"   { $$ = ecnet::NamedConst($1); }
  | "false"  { $$ = ecnet::NamedConst($1); }
  | XIConst  { $$ = ecnet::IntConst($1); }
  | XRConst  { $$ = ecnet::RealConst($1); }
  ;

%%
