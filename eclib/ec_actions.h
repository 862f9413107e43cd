// The actions of the ec grammars: what each rule builds in the current Net.
// The grammar files only call these functions.
#ifndef ECLIB_EC_ACTIONS_H
#define ECLIB_EC_ACTIONS_H

#include "eclib/lists.h"
#include "eclib/net.h"
#include "eclib/symtab.h"

// Reads an ec file into net, interning names in symbols. Returns 0 on
// success, 1 when the file cannot be opened ("EcParse : Can't open file
// '%s'" on standard error) or after a syntax error, 2 after a parser stack
// overflow. The parse and overflow messages go to standard output.
int EcParse(const char* file_name, Net* net, SymbolTable* symbols);

// Maximum depth of the parser stack; the stack starts with 200 entries and
// doubles up to this limit. 200 by default (no growth).
extern int ec_parser_max_depth;
const int EC_PARSER_INIT_DEPTH = 200;
// Deepest expression the parser builds; a deeper one ends with a fatal error
// naming the line.
const int EC_MAX_EXP_DEPTH = 10000;

namespace ecnet {

// Parser state: the Net being filled and its symbol table, set by EcParse.
extern Net* net;
extern SymbolTable* symbols;
// Whether "int2real" and "real2int" still have to be declared (process-wide).
extern bool need_int2real;
extern bool need_real2int;

// Makes net and table current (what EcParse does before parsing).
void SetCurrent(Net* n, SymbolTable* table);

// The next token for a grammar: the token number, and for the tokens that
// carry text, the text interned in *symbol.
int LexToken(int* symbol);

int Intern(const char* text);
int BaseClock();

void DeclareConsts(ItemList* names, int type, int clock);
void DeclareInputs(ItemList* names, int type, int clock);
void DeclareOutputs(ItemList* names, int type, int clock);
void DeclareLocals(ItemList* names, int type, int clock);
void DeclareType(int name);
void DeclareEnumType(int name, ItemList* constants);
// params and results alternate name and type symbols.
void DeclareFunction(int name, ItemList* params, ItemList* results);
void SetNodeName(int name);
void DeclareAssert(Exp* e);
void DefineIdent(int name, Exp* e);
void DefineTuple(ItemList* names, Exp* e);

// The reference leaf of a declared variable or constant.
Exp* GetIdentInfo(int name);
Exp* NamedConst(int name);
Exp* IntConst(int name);
Exp* RealConst(int name);
Exp* Unary(OperatorCode op, Exp* a);
Exp* Binary(OperatorCode op, Exp* a, Exp* b);
Exp* Ternary(OperatorCode op, Exp* a, Exp* b, Exp* c);
Exp* Nary(OperatorCode op, CountedList* list);
Exp* Call(int function, Exp* argument);
// A call of TUPLE_n over the arguments.
Exp* CallList(int function, CountedList* arguments);
Exp* Int2Real(Exp* e);
Exp* Real2Int(Exp* e);

ItemList* NewIdList(int symbol);
ItemList* AppendIdList(ItemList* list, int symbol);
ItemList* ConcatIdList(ItemList* list, ItemList* other);
CountedList* NewExpList(Exp* e);
CountedList* AppendExpList(CountedList* list, Exp* e);

}  // namespace ecnet

#endif
