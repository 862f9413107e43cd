/* The ec grammar. Every action calls a member of the reader (ec_actions.h). */

%define api.prefix {ec}
%define api.pure full
%define api.token.prefix {TK_}
%parse-param {EcReader& reader}
%lex-param {EcReader& reader}
%expect 0

%code requires {
class EcReader;
class ItemList;
class CountedList;
class Exp;
}

%code {
#include "eclib/ec_actions.h"

// The stack starts with EC_PARSER_INIT_DEPTH entries and doubles up to the
// reader's limit; the reader owns a grown stack, so that an error thrown by
// an action or by the lexer leaves nothing behind.
#define YYINITDEPTH EC_PARSER_INIT_DEPTH
#define YYMAXDEPTH reader.max_depth()
#define YYMALLOC(bytes) reader.stack_alloc(bytes)
#define YYFREE(block) reader.stack_free(block)

static int eclex(ECSTYPE* value, EcReader& reader) { return reader.LexToken(&value->sym); }

static void ecerror(EcReader& reader, const char* message) { reader.syntax_error(message); }
}

%union {
  int sym;
  ItemList* ids;
  CountedList* exps;
  Exp* exp;
}

%token AND 257 "and"
%token ARROW 258 "->"
%token ASSERT 259 "assert"
%token <sym> BOOL 260 "bool"
%token CONST 261 "const"
%token CURRENT 262 "current"
%token DIV 263 "div"
%token ELSE 264 "else"
%token FUNCTION 265 "function"
%token <sym> FALSE 266 "false"
%token GTE 267 ">="
%token <sym> ICONST 268
%token <sym> IDF 269
%token IF 270 "if"
%token <sym> INT 271 "int"
%token IMPL 272 "=>"
%token LTE 273 "<="
%token LET 274 "let"
%token MOD 275 "mod"
%token NEQ 276 "<>"
%token NODE 277 "node"
%token NOR 278 "nor"
%token NOT 279 "not"
%token OR 280 "or"
%token PRE 281 "pre"
%token <sym> RCONST 282
%token <sym> REAL 283 "real"
%token RETURNS 284 "returns"
%token TEL 285 "tel"
%token TYPE 286 "type"
%token THEN 287 "then"
%token <sym> TRUE 288 "true"
%token VAR 289 "var"
%token WHEN 290 "when"
%token XOR 291 "xor"
%token POWER 292 "**"

%precedence "else"
%left "->"
%left "or" "xor"
%left "and"
%nonassoc "=>" '=' "<>" '<' "<=" ">=" '>'
%precedence "not"
%left '+' '-'
%left '*' '/' '%' "mod" "div"
%left "**"
%left "when"
%precedence PREFIX "pre" "current" "int" "real"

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
  : '(' ident_list ':' type_expr ')' "when" clock  { reader.DeclareConsts($2, $4, $7); }
  | ident_list ':' type_expr                      { reader.DeclareConsts($1, $3, reader.BaseClock()); }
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
  : ident                         { reader.DeclareType($1); }
  | ident '=' '(' ident_list ')'  { reader.DeclareEnumType($1, $4); }
  ;

ident
  : IDF
  ;

function_decl
  : "function" ident '(' param_list ')' "returns" '(' param_list ')' end_mark
      { reader.DeclareFunction($2, $4, $8); }
  ;

param_list
  : param
  | param_list ';' param  { $$ = reader.ConcatIdList($1, $3); }
  ;

param
  : ident ':' type_expr  { $$ = reader.AppendIdList(reader.NewIdList($1), $3); }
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
  : ident '(' input_list ')' "returns" '(' output_list ')' ';'  { reader.SetNodeName($1); }
  ;

input_list
  : input_item
  | input_list ';' input_item
  ;

input_item
  : '(' ident_list ':' type_expr ')' "when" clock  { reader.DeclareInputs($2, $4, $7); }
  | ident_list ':' type_expr                      { reader.DeclareInputs($1, $3, reader.BaseClock()); }
  ;

output_list
  : output_item
  | output_list ';' output_item
  ;

output_item
  : '(' ident_list ':' type_expr ')' "when" clock  { reader.DeclareOutputs($2, $4, $7); }
  | ident_list ':' type_expr                      { reader.DeclareOutputs($1, $3, reader.BaseClock()); }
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
  : '(' ident_list ':' type_expr ')' "when" clock  { reader.DeclareLocals($2, $4, $7); }
  | ident_list ':' type_expr                      { reader.DeclareLocals($1, $3, reader.BaseClock()); }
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
  : "assert" expr ';'                   { reader.DeclareAssert($2); }
  | ident '=' expr ';'                  { reader.DefineIdent($1, $3); }
  | '(' ident_list ')' '=' expr ';'     { reader.DefineTuple($2, $5); }
  ;

ident_list
  : ident                 { $$ = reader.NewIdList($1); }
  | ident_list ',' ident  { $$ = reader.AppendIdList($1, $3); }
  ;

expr
  : '(' expr ')'                       { $$ = $2; }
  | constant
  | call
  | ident                              { $$ = reader.GetIdentInfo($1); }
  | "not" expr                         { $$ = reader.Unary(NOT_n, $2); }
  | "int" expr                         { $$ = reader.Real2Int($2); }
  | "real" expr                        { $$ = reader.Int2Real($2); }
  | '-' expr %prec PREFIX              { $$ = reader.Unary(UMINUS_n, $2); }
  | "pre" expr                         { $$ = reader.Unary(PRE_n, $2); }
  | "current" expr                     { $$ = reader.Unary(CURRENT_n, $2); }
  | expr "->" expr                     { $$ = reader.Binary(ARROW_n, $1, $3); }
  | expr "when" expr                   { $$ = reader.Binary(WHEN_n, $1, $3); }
  | expr "xor" expr                    { $$ = reader.Binary(XOR_n, $1, $3); }
  | expr "or" expr                     { $$ = reader.Binary(OR_n, $1, $3); }
  | expr "and" expr                    { $$ = reader.Binary(AND_n, $1, $3); }
  | expr "=>" expr                     { $$ = reader.Binary(IMPL_n, $1, $3); }
  | expr "**" expr                     { $$ = reader.Binary(POWER_n, $1, $3); }
  | expr '=' expr                      { $$ = reader.Binary(EQUAL_n, $1, $3); }
  | expr "<>" expr                     { $$ = reader.Binary(NEQ_n, $1, $3); }
  | expr '<' expr                      { $$ = reader.Binary(LT_n, $1, $3); }
  | expr "<=" expr                     { $$ = reader.Binary(LTE_n, $1, $3); }
  | expr ">=" expr                     { $$ = reader.Binary(GTE_n, $1, $3); }
  | expr '>' expr                      { $$ = reader.Binary(GT_n, $1, $3); }
  | expr '*' expr                      { $$ = reader.Binary(TIMES_n, $1, $3); }
  | expr '/' expr                      { $$ = reader.Binary(SLASH_n, $1, $3); }
  | expr '%' expr                      { $$ = reader.Binary(MOD_n, $1, $3); }
  | expr "mod" expr                    { $$ = reader.Binary(MOD_n, $1, $3); }
  | expr "div" expr                    { $$ = reader.Binary(DIV_n, $1, $3); }
  | expr '+' expr                      { $$ = reader.Binary(PLUS_n, $1, $3); }
  | expr '-' expr                      { $$ = reader.Binary(MINUS_n, $1, $3); }
  | "if" expr "then" expr "else" expr  { $$ = reader.Ternary(IF_n, $2, $4, $6); }
  | '#' '(' expr_list2 ')'             { $$ = reader.Nary(DIESE_n, $3); }
  | '&' '(' expr_list2 ')'             { $$ = reader.Nary(EXACTONE, $3); }
  | "nor" '(' expr_list ')'            { $$ = reader.Nary(NOR_n, $3); }
  | '(' expr_list2 ')'                 { $$ = reader.Nary(TUPLE_n, $2); }
  ;

call
  : ident '(' expr ')'        { $$ = reader.Call($1, $3); }
  | ident '(' expr_list2 ')'  { $$ = reader.CallList($1, $3); }
  ;

expr_list2
  : expr_list ',' expr  { $$ = reader.AppendExpList($1, $3); }
  ;

expr_list
  : expr  { $$ = reader.NewExpList($1); }
  | expr_list2
  ;

constant
  : "true"   { $$ = reader.NamedConst($1); }
  | "false"  { $$ = reader.NamedConst($1); }
  | ICONST   { $$ = reader.IntConst($1); }
  | RCONST   { $$ = reader.RealConst($1); }
  ;

%%
