/*
 * Parses small programs through ParsedNet and checks the network it builds. ParsedNet reads a text
 * into a Net and SymbolTable and records a status: 0 when read, 1 on a syntax error, which also
 * prints "parse error" with the line, and 2 when the parser stack overflows. A lexical error
 * throws EcError instead, and nesting deeper than ec_max_nesting ends the process. exp_text prints
 * an expression with every operand parenthesised, which makes grouping visible, and def, info and
 * sym fetch a name's definition, its information and its symbol.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "tests/eclib/ec_read_support.h"
#include "tests/as_program.h"

namespace {

const char* const header =
    "function f (p : int) returns (r : int);\n"
    "node n (a, b, c, d, e : bool; x, y, z, w : int) returns (o : bool);\n"
    "let o = ";

// The definition of o in "let o = EXPR; tel", printed back.
std::string grouping(const std::string& expr) {
  ParsedNet p(std::string(header) + expr + ";\ntel\n");
  if (p.status != 0) return "status " + std::to_string(p.status);
  return exp_text(p.def("o"), &p.symbols, Printer::PRINT_DEF);
}

// The cases show, loosest first: "->", then or, then and, then the non-chaining comparisons such
// as = and =>, then not, then + and -, then * / mod div, then **, then when, then the unary
// operators. Binary levels group to the left, and an if's else part reaches as far right as it
// can.
TEST(EcParser, GroupingAndPrecedence) {
  struct Case {
    const char* expr;
    const char* printed;
  } cases[] = {
      {"a -> b -> c", "((a)->(b))->(c)"},
      {"a or b and c", "(a)or((b)and(c))"},
      {"a xor b or c", "((a)xor(b))or(c)"},
      {"a and b => c", "(a)and((b)=>(c))"},
      {"a => b or c", "((a)=>(b))or(c)"},
      {"x = y and a", "((x)=(y))and(a)"},
      {"a or b -> c", "((a)or(b))->(c)"},
      {"x + y * z ** w", "(x)+((y)*((z)**(w)))"},
      {"x - y - z", "((x)-(y))-(z)"},
      {"x / y % z mod w div x", "((((x)/(y))mod(z))mod(w))div(x)"},
      {"x ** y ** z", "((x)**(y))**(z)"},
      {"x ** y when c", "(x)**((y)when(c))"},
      {"x when a when b", "((x)when(a))when(b)"},
      {"-x when c", "(-(x))when(c)"},
      {"pre x + y", "(pre(x))+(y)"},
      {"a + b when c", "(a)+((b)when(c))"},
      {"- pre x ** y", "(-(pre(x)))**(y)"},
      {"pre - current x", "pre(-(current(x)))"},
      {"current x when c", "(current(x))when(c)"},
      {"not a + b", "not((a)+(b))"},
      {"not a = b", "(not(a))=(b)"},
      {"not a and b", "(not(a))and(b)"},
      {"not not a", "not(not(a))"},
      {"int x + y", "(real2int(x))+(y)"},
      {"real x * y", "(int2real(x))*(y)"},
      {"if c then x else y + 1", " if (c) then (x) else ((y)+(1))"},
      {"if a then b else c and d or e", " if (a) then (b) else (((c)and(d))or(e))"},
      {"a -> if c then x else y -> z", "(a)->( if (c) then (x) else ((y)->(z)))"},
      {"if a then if b then c else d else e", " if (a) then ( if (b) then (c) else (d)) else (e)"},
      {"(a -> b) and c", "((a)->(b))and(c)"},
      {"((a))", "a"},
      {"#(a, b, d)", "#(a, b, d)"},
      {"&(a, b)", "&(a, b)"},
      {"nor(a)", "nor(a)"},
      {"nor(a, b, c)", "nor(a, b, c)"},
      {"(x, y)", "(x, y)"},
      {"(x, (y, z))", "(x, (y, z))"},
      {"f(x)", "f(x)"},
      {"f(x, y)", "f(x, y)"},
      {"f((x, y))", "f(x, y)"},
      {"true and false", "(true)and(false)"},
      {"x + 1.5 + 2", "((x)+(1.5))+(2)"},
      // comparisons do not chain
      {"a = b = c", "status 1"},
      {"a < b < c", "status 1"},
      {"a => b => c", "status 1"},
      {"a => b = c", "status 1"},
      {"x <> y >= z", "status 1"},
      // "#" and "&" need two operands, "nor" one, a tuple two
      {"#(a)", "status 1"},
      {"&(a)", "status 1"},
      {"nor()", "status 1"},
      {"()", "status 1"},
      {"x y", "status 1"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    std::string printed = grouping(c.expr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, c.printed) << "expression: " << c.expr;
    if (printed == "status 1") {
      EXPECT_EQ(out, "parse error     - at line 3\n") << c.expr;
    }
  }
}

TEST(EcParser, CallsKeepTheirArgumentShape) {
  ParsedNet p(std::string(header) + "f(x) = f(x, y);\ntel\n");
  ASSERT_EQ(p.status, 0);
  Exp* eq = p.def("o");
  ASSERT_EQ(eq->op, EQUAL_n);
  Exp* one = eq->arg(0);
  Exp* two = eq->arg(1);
  EXPECT_EQ(one->op, CALL_n);
  EXPECT_EQ(one->arity, 1);
  EXPECT_EQ(one->function_name(), p.sym("f"));
  // A bare variable argument is that variable's ref expression itself.
  EXPECT_EQ(one->arg(0), p.info("x")->ref);
  EXPECT_EQ(two->op, CALL_n);
  // Two arguments become one tuple argument, so both calls have arity 1.
  ASSERT_EQ(two->arity, 1);
  EXPECT_EQ(two->arg(0)->op, TUPLE_n);
  EXPECT_EQ(two->arg(0)->arity, 2);
}

TEST(EcParser, ConversionsAreDeclaredOnFirstUse) {
  ParsedNet p(
      "node n (x : int; r : real) returns (o : bool);\n"
      "let o = real x + real x > int r; tel\n");
  ASSERT_EQ(p.status, 0);
  // int2real is declared when "real x" first appears and real2int at "int r"; repeated uses add
  // nothing, and positions follow the order of first use.
  EXPECT_EQ(ItemList::length(p.net.functions()), 2);
  FuncInfo* i2r = p.net.func_info(p.sym("int2real"));
  ASSERT_NE(i2r, nullptr);
  EXPECT_EQ(i2r->param_type, p.net.int_type());
  EXPECT_EQ(i2r->result_type, p.net.real_type());
  EXPECT_EQ(i2r->position, 0);
  FuncInfo* r2i = p.net.func_info(p.sym("real2int"));
  ASSERT_NE(r2i, nullptr);
  EXPECT_EQ(r2i->param_type, p.net.real_type());
  EXPECT_EQ(r2i->result_type, p.net.int_type());
  EXPECT_EQ(r2i->position, 1);
}

TEST(EcParser, Declarations) {
  ParsedNet p(
      "const k : int; (m, q : real) when true.\n"
      "type color = (red, green, blue), t;\n"
      "type u.\n"
      "function g (p : int; q : bool) returns (r : real; s : color)\n"
      "function h (p : t) returns (r : int),\n"
      "node n (a : bool; (x : int) when a) returns (o, o2 : bool; (y : int) when a);\n"
      "var l1 : t; (l2, l3 : int) when a;\n"
      "let tel.\n");
  // Declarations may end with ";", "." or ",", or with nothing before the next keyword.
  ASSERT_EQ(p.status, 0);
  EXPECT_STREQ(p.net.ident_name(p.net.node_name()), "n");
  // constants: declared ones and the enumeration in declaration order
  const char* consts[] = {"k", "m", "q", "red", "green", "blue"};
  int i = 0;
  for (ItemList* l = p.net.constants(); l; l = l->next(), i++) {
    ASSERT_LT(i, 6);
    EXPECT_EQ(static_cast<int>(l->value()), p.sym(consts[i]));
    // Declared constants and then the enumeration's values share one list, and each constant's
    // value is its position in it.
    EXPECT_EQ(p.info(consts[i])->int_value(), i);  // position in the constants list
  }
  EXPECT_EQ(i, 6);
  EXPECT_EQ(p.info("k")->kind, IdentInfo::DECLARED_CONST);
  EXPECT_EQ(p.info("m")->type, p.net.real_type());
  EXPECT_EQ(ItemList::length(p.net.real_type()->constants), 2);
  // enumerated constants are numbered from the last one
  EcType* color = p.net.base_type(p.sym("color"));
  // Type numbers count from 1 in declaration order: color 1, t 2, u 3.
  EXPECT_EQ(color->number, 1);
  EXPECT_EQ(p.net.base_type(p.sym("t"))->number, 2);
  EXPECT_EQ(p.net.base_type(p.sym("u"))->number, 3);
  ASSERT_EQ(color->nb_enums, 3);
  // Enumerated values are indexed from the last: blue 0, green 1, red 2, and enums[0] is blue.
  EXPECT_EQ(p.info("red")->index, 2);
  EXPECT_EQ(p.info("green")->index, 1);
  EXPECT_EQ(p.info("blue")->index, 0);
  EXPECT_EQ(color->enums[0], p.info("blue"));
  EXPECT_EQ(p.info("red")->kind, IdentInfo::ENUM_CONST);
  EXPECT_EQ(p.info("red")->type, color);
  EXPECT_EQ(p.info("red")->ref->op, CONST_n);
  // functions: one result, tuple result
  FuncInfo* g = p.net.func_info(p.sym("g"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->kind, FuncInfo::TUPLE_RESULT);
  // Positions count tuple-result and one-result functions separately, so g and h both have
  // position 0.
  EXPECT_EQ(g->position, 0);
  EXPECT_TRUE(g->param_type->tuple);
  // member counts from 1 and holds the symbols of the type names.
  EXPECT_EQ(g->param_type->member(1), static_cast<ListWord>(p.sym("int")));
  EXPECT_EQ(g->param_type->member(2), static_cast<ListWord>(p.sym("bool")));
  EXPECT_EQ(g->result_type->member(2), static_cast<ListWord>(p.sym("color")));
  // params holds parameters and results together, 4 for g.
  EXPECT_EQ(ItemList::length(g->params), 4);
  FuncInfo* h = p.net.func_info(p.sym("h"));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind, FuncInfo::ONE_RESULT);
  EXPECT_EQ(h->position, 0);
  EXPECT_EQ(h->param_type, p.net.base_type(p.sym("t")));
  EXPECT_EQ(p.net.nb_functions(), 1);
  EXPECT_EQ(p.net.nb_tuple_functions(), 1);
  // variables, indices and clocks
  EXPECT_EQ(p.net.nb_inputs(), 2);
  EXPECT_EQ(p.net.nb_outputs(), 3);
  EXPECT_EQ(p.net.nb_locals(), 3);
  // Indices count within each kind: a is input 0 and x input 1, o2 is output 1, l3 is local 2.
  EXPECT_EQ(p.info("x")->index, 1);
  EXPECT_EQ(p.info("x")->clock, p.sym("a"));
  EXPECT_EQ(p.info("x")->ref->op, INPUT_n);
  EXPECT_EQ(p.info("x")->ref->clock_memo, p.sym("a"));
  EXPECT_EQ(p.info("o2")->index, 1);
  // An output without an equation keeps its reference expression and a null definition.
  EXPECT_EQ(p.info("o2")->ref->op, ECREF_n);
  EXPECT_EQ(p.info("o2")->definition, nullptr);
  EXPECT_EQ(p.info("y")->clock, p.sym("a"));
  EXPECT_EQ(p.info("l3")->kind, IdentInfo::LOCAL);
  EXPECT_EQ(p.info("l3")->index, 2);
  EXPECT_EQ(p.info("o")->clock, p.net.base_clock());
  EXPECT_EQ(p.info("l1")->type->number, 2);
}

TEST(EcParser, UndeclaredTypeNameBecomesANamedType) {
  ParsedNet p("node n (a : widget) returns (o : bool); let o = true; tel");
  ASSERT_EQ(p.status, 0);
  EcType* t = p.info("a")->type;
  // An undeclared name gets type number 0 and is not listed among the type names.
  EXPECT_EQ(t->number, 0);
  EXPECT_EQ(t->name_sym, p.sym("widget"));
  EXPECT_EQ(p.net.type_names(), nullptr);
}

TEST(EcParser, DefinitionsAndAssertions) {
  ParsedNet p(
      "function f (p : int) returns (q : int; r : bool);\n"
      "node n (a : bool; x : int) returns (o : bool; i : int);\n"
      "var v : int;\n"
      "let\n"
      "  assert a;\n"
      "  (i, o) = f(x);\n"
      "  v = x + 1;\n"
      "  v = x + 2;\n"
      "  assert not a or a;\n"
      "tel\n");
  ASSERT_EQ(p.status, 0);
  // a tuple equation: one projection per name, the names kept together
  Exp* di = p.def("i");
  Exp* dout = p.def("o");
  ASSERT_EQ(di->op, PROJ_n);
  // Projections are numbered from 1 in the order the names appear, so i is 1 and o is 2, and both
  // project the same call.
  EXPECT_EQ(di->projection_order(), 1);
  EXPECT_EQ(dout->projection_order(), 2);
  EXPECT_EQ(di->arg(0), dout->arg(0));
  EXPECT_NE(di, dout);
  EXPECT_EQ(p.info("o")->tuple_names(), p.info("i")->tuple_names());
  EXPECT_EQ(ItemList::length(p.info("o")->tuple_names()), 2);
  // declared types and clocks are imposed on the defining expression
  EXPECT_EQ(di->type_memo, p.net.int_type());
  EXPECT_EQ(dout->type_memo, p.net.bool_type());
  EXPECT_EQ(di->clock_memo, p.net.base_clock());
  // a second equation replaces the first
  EXPECT_EQ(exp_text(p.def("v"), &p.symbols), "(x)+(2)");
  // assertions are numbered from 0 and cannot be referred to by name
  EXPECT_EQ(p.net.nb_assertions(), 2);
  // The k-th assertion is named __assert_k, holds its expression as its definition and has no ref.
  IdentInfo* a0 = p.info("__assert_0");
  IdentInfo* a1 = p.info("__assert_1");
  ASSERT_NE(a0, nullptr);
  ASSERT_NE(a1, nullptr);
  EXPECT_EQ(a0->kind, IdentInfo::ASSERTION);
  EXPECT_EQ(a0->definition, p.info("a")->ref);
  EXPECT_EQ(a0->ref, nullptr);
  EXPECT_EQ(a1->type, p.net.bool_type());
  EXPECT_EQ(exp_text(a1->definition, &p.symbols), "(not(a))or(a)");
}

TEST(EcParser, LeafDefinitionsKeepTheirOwnMemos) {
  ParsedNet p("node n (a : bool) returns (o : real; k : int); let o = 0; k = 0; tel");
  ASSERT_EQ(p.status, 0);
  // Though the leaf also defines the real output o, typing it through k still gives int.
  EXPECT_EQ(p.def("o"), p.def("k"));  // the literal leaf is shared
  EXPECT_EQ(p.net.type(p.def("k")), p.net.int_type());
}

TEST(EcParser, EndMarksAndEmptyFile) {
  const char* good[] = {
      "",
      "node n (a : bool) returns (ok : bool); let ok = a; tel",
      "node n (a : bool) returns (ok : bool); let ok = a; tel.",
      "node n (a : bool) returns (ok : bool); let ok = a; tel;",
      "node n (a : bool) returns (ok : bool); let ok = a; tel,",
      "node n (a : bool) returns (ok : bool); let tel",
  };
  // An empty file is accepted, and after tel one end mark, ".", ";" or ",", is optional.
  for (const char* text : good) EXPECT_EQ(ParsedNet(text).status, 0) << text;
  // Rejected: a declaration after tel, two end marks, a missing ";" after the header or before
  // tel, a ";" closing the parameter list, and constants with no node.
  const char* bad[] = {
      "node n (a : bool) returns (ok : bool); let ok = a; tel type t;",
      "node n (a : bool) returns (ok : bool); let ok = a; tel..",
      "node n (a : bool) returns (ok : bool) let ok = a; tel",
      "node n (a : bool;) returns (ok : bool); let ok = a; tel",
      "node n (a : bool) returns (ok : bool); let ok = a tel",
      "const k : int;",
  };
  for (const char* text : bad) {
    testing::internal::CaptureStdout();
    int status = ParsedNet(text).status;
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1) << text;
    EXPECT_EQ(out, "parse error     - at line 1\n") << text;
  }
  ParsedNet empty("");
  // With no node read, node_name stays 0.
  EXPECT_EQ(empty.net.node_name(), 0);
}

// "o = if a then x else if a then x else ... else x;" with depth if-expressions.
std::string else_chain(int depth) {
  std::string text = "node n (a : bool; x : int) returns (o : int);\nlet o = ";
  // Each else part holds the next if, so nesting grows to the right and every level stays on the
  // parser stack.
  for (int i = 0; i < depth; i++) text += "if a then x else ";
  return text + "x;\ntel\n";
}

TEST(EcParser, StackLimit) {
  testing::internal::CaptureStdout();
  // With the default stack 38 levels fit and 40 do not; only the failing reading prints its
  // message.
  EXPECT_EQ(ParsedNet(else_chain(38)).status, 0);
  EXPECT_EQ(ParsedNet(else_chain(40)).status, 2);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "parser stack overflow     - at line 2\n");
  // The second argument enlarges the stack, so 40 levels pass, while 2100 still overflows with
  // 10000.
  EXPECT_EQ(ParsedNet(else_chain(40), 10000).status, 0);
  // A sanitizer build's frames are larger, so its nesting limit can fall below 1900.
  if (ec_max_nesting() >= 1900) {
    EXPECT_EQ(ParsedNet(else_chain(1900), 10000).status, 0);
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(ParsedNet(else_chain(2100), 10000).status, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "parser stack overflow     - at line 2\n");
}

// "o = x op x op ... op x" with n operators: a left-nested chain n deep that
// never fills the parser stack.
std::string left_chain(const char* op, int n, const char* type) {
  std::string text = std::string("node n (x : ") + type + ") returns (o : " + type + ");\nlet\no = x";
  // Each operator wraps the expression so far, so o's definition is n levels deep.
  for (int i = 0; i < n; i++) text += op;
  return text + "; tel\n";
}

TEST(EcParserDeathTest, ExpressionDepthLimit) {
  const int limit = ec_max_nesting();
  const std::string message =
      "^  Error :\nexpression nested more than " + std::to_string(limit) + " levels deep, line 3\n$";
  // For each operator the deepest accepted chain has limit operators; one more ends the process
  // with exit code 1 and the depth message.
  for (auto [op, type] : {std::pair{" + x", "int"}, {" -> x", "int"}, {" and x", "bool"}, {" when x", "bool"}}) {
    {
      // the deepest expression accepted is typed and printed without exhausting the stack
      ParsedNet p(left_chain(op, limit, type));
      ASSERT_EQ(p.status, 0) << op;
      // Formats the type name into a symbol so the definition's type can be compared with the
      // declared one.
      EXPECT_EQ(p.net.type(p.def("o")), p.net.base_type(p.net.symbol_table()->intern("%s", type)));
      Exp* deepest = p.def("o")->arg(0);
      EXPECT_NE(p.net.type(deepest), nullptr);
      // The first argument holds limit - 1 operators, and each level adds strlen(op) + 2
      // characters to the one of x: one " + x" level prints "(x)+(x)", 7 = 6 + 1.
      EXPECT_EQ(exp_text(deepest, &p.symbols, Printer::IPRINT, INT_MAX).size(), (std::strlen(op) + 2) * (limit - 1) + 1)
          << op;
    }
    EXPECT_EXIT(AS_PROGRAM(ParsedNet(left_chain(op, limit + 1, type))), testing::ExitedWithCode(1), message) << op;
  }
}

// Each reading has its own state: the conversions are declared in every
// network that uses them, and a reader interrupted by an error leaves the
// next reading unaffected.
TEST(EcParser, ReadingsAreIndependent) {
  const char* text = "node n (x : int) returns (o : bool);\nlet o = real x > real x; tel\n";
  for (int i = 0; i < 2; i++) {
    ParsedNet p(text);
    ASSERT_EQ(p.status, 0) << i;
    ASSERT_NE(p.net.func_info(p.sym("int2real")), nullptr) << i;
    // Each network declares int2real again and lists only that one function.
    EXPECT_EQ(ItemList::length(p.net.functions()), 1) << i;
  }
  // a lexical error deep inside a grown parser stack, then a clean reading
  std::string deep = "node n (x : int) returns (o : bool);\nlet o = " + std::string(300, '(') + "x ? ";
  try {
    // The 300 open parentheses grow the stack before the "?", which the lexer rejects by throwing
    // EcError rather than returning a status.
    ParsedNet broken(deep, 10000);
    FAIL() << "no lexical error";
  } catch (const EcError& e) {
    EXPECT_EQ(e.kind(), EcErrorKind::User);
    EXPECT_EQ(e.stream(), EcStream::Out);
    EXPECT_EQ(e.text(), "trenix lex error : unknown char '63' (?), line '2'\n");
  }
  ParsedNet p("node n (a : bool) returns (o : bool);\nlet o = a; tel\n");
  // A reading after the thrown error still succeeds.
  EXPECT_EQ(p.status, 0);
}

TEST(EcParser, CannotOpenFile) {
  SymbolTable symbols;
  Net net(&symbols);
  testing::internal::CaptureStderr();
  // An unopenable file returns 1 and reports on standard error, not standard output.
  EXPECT_EQ(EcParse("/nonexistent/x.ec", &net, &symbols), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "EcParse : Can't open file '/nonexistent/x.ec'\n");
}

}  // namespace
