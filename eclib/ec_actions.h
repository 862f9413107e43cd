// Reading an ec file: `EcReader` holds everything one reading needs (the
// lexer, the Net being filled, the parser's stack memory) and offers the
// grammar actions as member functions. A bison grammar drives them through
// its parse parameter, so a variant of the ec grammar reuses them unchanged.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "eclib/ec_lexer.h"
#include "eclib/lists.h"
#include "eclib/net.h"
#include "eclib/symtab.h"
#include "eclib/type_check.h"

// Initial and default maximum depth of the parser stack (no growth).
const int EC_PARSER_INIT_DEPTH = 200;
// Deepest expression the parser builds; a deeper one ends with a fatal error
// naming the line.
const int EC_MAX_EXP_DEPTH = 10000;
// The parser stack of the tools: room for EC_MAX_EXP_DEPTH levels of the
// construct that keeps the most entries while its operand is read (an
// if-then-else waiting for a parenthesised else branch keeps six), so that
// the nesting limit, not the stack, bounds an expression. Parentheses are
// no level: they only fill the stack.
const int EC_PARSER_MAX_DEPTH = 6 * EC_MAX_EXP_DEPTH + 100;
// The nesting accepted with the process's stack: EC_MAX_EXP_DEPTH, or less
// when the stack limit is too small for the passes over that deep an
// expression.
int ec_max_nesting();

class EcReader;
// A generated parser: 0 on success, 1 after a syntax error, 2 after a stack
// overflow.
using EcGrammar = int (*)(EcReader& reader);

class EcReader {
 public:
  // Fills net, interning names in symbols. The parser stack starts with
  // EC_PARSER_INIT_DEPTH entries and doubles up to max_depth.
  // With check_types off, the network is built as the grammar reads it,
  // without the checks of types and clocks (for tests of the untyped network).
  EcReader(Net* net, SymbolTable* symbols, int max_depth = EC_PARSER_INIT_DEPTH, bool check_types = true);
  EcReader(const EcReader&) = delete;
  EcReader& operator=(const EcReader&) = delete;
  ~EcReader();

  // Reads the file with a grammar (the ec grammar by default). 1 when the
  // file cannot be opened ("EcParse : Can't open file '%s'" on standard
  // error); otherwise the grammar's result.
  int read(const char* file_name, EcGrammar grammar);
  int read(const char* file_name);
  // Refuses the constants bottom and nil wherever the program names them: a
  // tool that needs a value for every flow has nothing to make of them.
  void refuse_valueless_constants() { values_only_ = true; }

  EcLexer& lexer() { return lexer_; }
  int max_depth() const { return max_depth_; }
  // Memory of a grown parser stack; what an error leaves is freed with the reader.
  void* stack_alloc(std::size_t bytes);
  void stack_free(void* block);
  // The "parse error" and "parser stack overflow" reports of a grammar.
  void syntax_error(const char* bison_message) const;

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
  // list: an expression list of NewExpList and AppendExpList.
  Exp* Nary(OperatorCode op, CountedList* list);
  Exp* Call(int function, Exp* argument);
  // A call of TUPLE_n over the arguments.
  Exp* CallList(int function, CountedList* arguments);
  // "int2real" and "real2int" are declared on their first use.
  Exp* Int2Real(Exp* e);
  Exp* Real2Int(Exp* e);

  ItemList* NewIdList(int symbol);
  ItemList* AppendIdList(ItemList* list, int symbol);
  ItemList* ConcatIdList(ItemList* list, ItemList* other);
  // Expression lists hold their expressions newest first.
  CountedList* NewExpList(Exp* e);
  CountedList* AppendExpList(CountedList* list, Exp* e);

 private:
  template <class Declare>
  void declare_each(ItemList* names, int type, Declare declare);
  EcType* list_type(ItemList* list);
  Exp* with_depth(Exp* e);
  void declare_conversion(const char* name, const char* from, const char* to);

  Net* net_;
  SymbolTable* symbols_;
  int max_depth_;
  int max_nesting_;
  EcLexer lexer_;
  FILE* file_ = nullptr;
  bool need_int2real_ = true;
  bool need_real2int_ = true;
  // Nesting depth of the nodes built (leaves are 0).
  std::unordered_map<const Exp*, int> node_depth_;
  std::vector<void*> stack_blocks_;
  TypeCheck check_;
  bool check_types_;
  bool check_assertions_ = true;
  bool values_only_ = false;
};

// The ec grammar.
int ecparse(EcReader& reader);

// Reads an ec file into net with the ec grammar. Returns 0 on success, 1 when
// the file cannot be opened or after a syntax error, 2 after a parser stack
// overflow. The parse and overflow messages go to standard output.
int EcParse(const char* file_name, Net* net, SymbolTable* symbols, int max_depth = EC_PARSER_INIT_DEPTH,
            bool check_types = true);
