/*
 * Tests the expression network: fresh marks, key-ordered attributes on Exp, the PRINT, IPRINT and
 * PRINT_DEF printers, the symbols and constants that Net's constructor creates, interned tuple
 * types and literals, type and clock computation, and the parser's identifier errors. Fixture
 * builds nodes by hand over int inputs x, y and z, while ParsedNet and Typed parse program text.
 * Error paths run under AS_PROGRAM in death tests, which check exit code 1 and the exact text on
 * standard error, including whether it carries the user or the internal header.
 */
#include "eclib/net.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/eclib/ec_read_support.h"
#include "tests/as_program.h"

namespace {

using testing::ExitedWithCode;

TEST(Marks, FreshMarksIncrease) {
  // Other tests may already have taken marks, so only the sign and the steps of 1 are checked.
  int a = new_mark();
  int b = new_mark();
  int c = new_mark();
  EXPECT_GT(a, 0);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 1);
}

TEST(Attributes, KeptInDescendingKeyOrder) {
  Exp e;
  // A key that was never set reads as 0 and finds nothing.
  EXPECT_EQ(e.get_attribute(5), 0);
  EXPECT_EQ(e.find_attribute(5), nullptr);
  e.set_attribute(1, 10);
  e.set_attribute(3, 30);
  e.set_attribute(2, 20);
  // Keys set in the order 1, 3, 2 are iterated as 3, 2, 1.
  int keys[3], i = 0;
  for (const ExpAttribute& a : e.attributes) keys[i++] = a.key;
  ASSERT_EQ(i, 3);
  EXPECT_EQ(keys[0], 3);
  EXPECT_EQ(keys[1], 2);
  EXPECT_EQ(keys[2], 1);
  EXPECT_EQ(e.get_attribute(1), 10);
  EXPECT_EQ(e.get_attribute(2), 20);
  EXPECT_EQ(e.get_attribute(3), 30);
  EXPECT_EQ(e.get_attribute(4), 0);
  EXPECT_EQ(e.get_attribute(0), 0);
  e.set_attribute(2, 21);  // replaced, not added
  EXPECT_EQ(e.get_attribute(2), 21);
  EXPECT_EQ(e.attributes.size(), 3u);
  int x;
  // An attribute can also hold a pointer, and find_attribute returns it unchanged.
  e.set_attribute(7, &x);
  EXPECT_EQ(e.find_attribute(7), &x);
}

TEST(Exp, BlankNodeAndSerials) {
  Exp a;
  Exp b;
  EXPECT_EQ(a.type_memo, nullptr);
  EXPECT_EQ(a.clock_memo, -1);
  EXPECT_EQ(a.mark, 0);
  EXPECT_TRUE(a.attributes.empty());
  EXPECT_EQ(a.number, 0);
  EXPECT_EQ(a.ident, 0);
  EXPECT_EQ(a.op, ERROR_n);
  EXPECT_EQ(a.arity, 0);
  EXPECT_TRUE(a.args.empty());
  EXPECT_EQ(a.extra, 0);
  EXPECT_EQ(a.fract_const, Fract(0, 1));
  // Serials count constructions, so the next Exp built gets the next serial.
  EXPECT_EQ(b.serial, a.serial + 1);
}

TEST(Exp, OperatorTable) {
  EXPECT_STREQ(op_name(ERROR_n), "ERROR_n");
  EXPECT_STREQ(op_name(EXACTONE), "EXACTONE");
  EXPECT_STREQ(op_name(CALL_n), "CALL_n");
  // CALL_n is 38 and NB_OPERATOR_CODES is 39, so CALL_n is the last operator code.
  EXPECT_EQ(op_number(CALL_n), 38);
  EXPECT_EQ(op_number(NB_OPERATOR_CODES), 39);
  EXPECT_STREQ(op_text(IMPL_n), "=>");
  EXPECT_STREQ(op_text(UMINUS_n), "-");
  EXPECT_STREQ(op_text(MINUS_n), "-");
  // UMINUS_n and MINUS_n share "-", EXACTONE prints as "&", and TUPLE_n has no operator text.
  EXPECT_STREQ(op_text(EXACTONE), "&");
  EXPECT_STREQ(op_text(TUPLE_n), "");
  EXPECT_STREQ(op_text(POWER_n), "**");
}

// A network with a few variables to build nodes over.
struct Fixture {
  // symbols is declared before net, so it is built first; net is given its address.
  SymbolTable symbols;
  Net net{&symbols};
  Exp* x;
  Exp* y;
  Exp* z;
  Fixture() {
    net.declare_input(symbols.intern("x"), net.int_type(), net.base_clock());
    net.declare_input(symbols.intern("y"), net.int_type(), net.base_clock());
    net.declare_input(symbols.intern("z"), net.int_type(), net.base_clock());
    x = net.ident_info(symbols.lookup("x"))->ref;
    y = net.ident_info(symbols.lookup("y"))->ref;
    z = net.ident_info(symbols.lookup("z"))->ref;
  }
  // Renders e with the given printer, PRINT by default.
  std::string text(Exp* e, Printer how = Printer::PRINT) { return exp_text(e, &symbols, how); }
};

TEST(Printers, LinearCombinations) {
  Fixture f;
  Exp* xyz[] = {f.x, f.y, f.z};
  struct IntCase {
    int count;
    int coefs[3];
    int constant;
    const char* printed;
  } int_cases[] = {
      {3, {1, -1, 4}, 0, "x -y +4*z"},
      {2, {1, -3}, -5, "x -3*y -5"},
      {2, {-1, 1}, 2, "-x +y +2"},
      {2, {-2, -1}, 0, "-2*x -y"},
      {0, {}, 7, "7"},
      {0, {}, -7, "-7"},
      {1, {1}, 0, "x"},
  };
  // Each term carries its sign, coefficient 1 is left out and -1 prints as a bare minus, and a
  // zero constant is dropped unless there is no term: coefficients {1, -3} and constant -5 give "x
  // -3*y -5".
  for (const IntCase& c : int_cases)
    EXPECT_EQ(f.text(f.net.new_node(ICL_n, c.count, xyz, c.coefs, c.constant)), c.printed);
  struct FractCase {
    int count;
    Fract coefs[2];
    Fract constant;
    const char* printed;
  } fract_cases[] = {
      {2, {Fract(2), Fract(-1)}, Fract(3, 2), "2*x -y +3/2"},
      {2, {Fract(-1, 2), Fract(5, 3)}, Fract(-3, 2), "-1/2*x +5/3*y -3/2"},
      {0, {}, Fract(0), "0"},
  };
  // Whole fractions print without a denominator, so Fract(2) gives "2" and Fract(3, 2) gives
  // "3/2".
  for (const FractCase& c : fract_cases)
    EXPECT_EQ(f.text(f.net.new_node(RCL_n, c.count, xyz, c.coefs, c.constant)), c.printed);
}

TEST(Printers, Layouts) {
  Fixture f;
  int g = f.symbols.intern("g");
  Exp* sum = f.net.new_node(PLUS_n, f.x, f.y);
  Exp* tuple = f.net.new_node(TUPLE_n, f.x, f.y);
  Exp* list[] = {f.x, f.y, f.z};
  struct Case {
    Exp* e;
    const char* printed;
  } cases[] = {
      {f.net.new_node(LAST_n, f.x), "last(x)"},
      {f.net.new_node(INIT_n, f.net.true_exp()), "init(true)"},
      {f.net.new_node(UMINUS_n, f.x), "-(x)"},
      {f.net.new_node(WHEN_n, f.x, f.y), "(x)when(y)"},
      {f.net.new_node(IF_n, f.x, sum, f.z), " if (x) then ((x)+(y)) else (z)"},
      {f.net.new_node(DIESE_n, 3, list), "#(x, y, z)"},
      {f.net.new_node(NOR_n, 1, list), "nor(x)"},
      {tuple, "(x, y)"},
      {f.net.new_node(CALL_n, tuple, g), "g(x, y)"},
      {f.net.new_node(CALL_n, sum, g), "g((x)+(y))"},
      {f.net.new_node(PROJ_n, tuple, 2), "proj(2)((x, y))"},
  };
  // PRINT and IPRINT agree on every layout: unary operands are wrapped in parentheses, if starts
  // with a space, and a call over a tuple reuses the tuple's parentheses while any other argument
  // gets its own.
  for (const Case& c : cases) {
    EXPECT_EQ(f.text(c.e), c.printed);
    EXPECT_EQ(f.text(c.e, Printer::IPRINT), c.printed);
  }
}

TEST(Printers, NamedNodesPrintTheirName) {
  Fixture f;
  Exp* big = f.net.new_node(PLUS_n, f.net.new_node(TIMES_n, f.x, f.y), f.z);
  // Once big has an identifier, PRINT and IPRINT show the name and PRINT_DEF expands one level.
  big->ident = f.symbols.intern("big");
  Exp* top = f.net.new_node(MINUS_n, big, f.x);
  EXPECT_EQ(f.text(big), "big");
  EXPECT_EQ(f.text(big, Printer::IPRINT), "big");
  EXPECT_EQ(f.text(big, Printer::PRINT_DEF), "((x)*(y))+(z)");
  EXPECT_EQ(f.text(top), "(big)-(x)");
}

TEST(Printers, RecursionGuard) {
  Fixture f;
  // c = x and c, with no name on c
  Exp* c = f.net.new_node(AND_n, f.x, f.x);
  // The second operand is made to point back at c itself.
  c->args[1] = c;
  EXPECT_EQ(f.text(c, Printer::IPRINT), "(x)and(WARNING : RECURSION )");
  // a shared node on two paths is printed in full on each
  Exp* s = f.net.new_node(NOT_n, f.x);
  // A node reached twice along separate paths is not a cycle, so it is printed in full both times.
  EXPECT_EQ(f.text(f.net.new_node(PLUS_n, s, s), Printer::IPRINT), "(not(x))+(not(x))");
  // a cycle through two nodes
  Exp* a = f.net.new_node(OR_n, f.y, f.y);
  Exp* b = f.net.new_node(NOT_n, a);
  a->args[1] = b;
  // Only the node met again on the current path is replaced by the warning.
  EXPECT_EQ(f.text(b, Printer::IPRINT), "not((y)or(WARNING : RECURSION ))");
  // the guard is reset after each node, so the same key prints again in full
  EXPECT_EQ(f.text(b, Printer::IPRINT), "not((y)or(WARNING : RECURSION ))");
}

TEST(Printers, PrintExpBreaksLinesAtWidth80) {
  Fixture f;
  Exp* e = f.x;
  // Thirty nested additions make the text far longer than one line.
  for (int i = 0; i < 30; i++) e = f.net.new_node(PLUS_n, e, f.y);
  testing::internal::CaptureStdout();
  f.net.print_exp(e);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find('\n'), std::string::npos);
  // Checks that every line, the last one included, is shorter than 80 characters.
  for (size_t start = 0, end; start < out.size(); start = end + 1) {
    end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    EXPECT_LT(end - start, 80u);
  }
  std::string joined;
  for (char ch : out)
    if (ch != '\n') joined += ch;
  // Removing the line breaks gives exactly the PRINT text, so breaking only adds newlines.
  EXPECT_EQ(joined, f.text(e));
}

TEST(PrintersDeathTest, InternalErrors) {
  Fixture f;
  Exp* conj = f.net.new_node(AND_n, f.x, f.y);
  // function_name and projection_order are meant for call and projection nodes; on AND_n they
  // raise an internal error.
  EXPECT_EXIT(AS_PROGRAM(conj->function_name()), ExitedWithCode(1),
              "^Sorry, Internal Error :\nfile 'net':\nExp::function_name called on 'AND_n' "
              "operator\n$");
  EXPECT_EXIT(AS_PROGRAM(conj->projection_order()), ExitedWithCode(1),
              "Exp::projection_order called on 'AND_n' operator");
  // An INPUT_n node with identifier 0 has no name to print.
  Exp* anonymous = f.net.new_node(INPUT_n, 0, f.net.int_type());
  EXPECT_EXIT(AS_PROGRAM(f.text(anonymous)), ExitedWithCode(1),
              "^Sorry, Internal Error :\nfile 'net':\nExp::print_def : 'INPUT_n' Exp must have "
              "an identifier\n\n$");
  EXPECT_EXIT(AS_PROGRAM(f.text(anonymous, Printer::IPRINT)), ExitedWithCode(1),
              "Exp::Iprint_def : 'INPUT_n' Exp must have an identifier");
  Exp blank;
  // A default Exp has op ERROR_n, for which there is no printer.
  EXPECT_EXIT(AS_PROGRAM(f.text(&blank)), ExitedWithCode(1),
              "^Sorry, Internal Error :\nfile 'net':\nExp::print_def 'ERROR_n' is not "
              "implemented\n\n$");
}

TEST(Net, Construction) {
  SymbolTable symbols;
  Net net(&symbols);
  // In a fresh table the constructor interns bool, int, real, true, false, bottom and nil as 1 to
  // 7, and the base clock is the symbol of true.
  EXPECT_EQ(symbols.lookup("bool"), 1);
  EXPECT_EQ(symbols.lookup("int"), 2);
  EXPECT_EQ(symbols.lookup("real"), 3);
  EXPECT_EQ(symbols.lookup("true"), 4);
  EXPECT_EQ(symbols.lookup("false"), 5);
  EXPECT_EQ(symbols.lookup("bottom"), 6);
  EXPECT_EQ(symbols.lookup("nil"), 7);
  EXPECT_EQ(net.base_clock(), 4);
  EXPECT_EQ(net.bool_type()->name(), 1u);
  EXPECT_EQ(net.bool_type()->number, 0);
  // The list of types starts with real and then int, so the newest type comes first.
  EXPECT_EQ(net.types(), net.real_type());
  EXPECT_EQ(net.types()->next, net.int_type());
  Exp* n[] = {net.true_exp(), net.false_exp(), net.bottom_exp(), net.nil_exp()};
  // true, false, bottom and nil are Boolean CONST_n nodes on the base clock, each recorded as a
  // named constant.
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(n[i]->op, CONST_n);
    EXPECT_EQ(n[i]->ident, 4 + i);
    EXPECT_EQ(n[i]->type_memo, net.bool_type());
    EXPECT_EQ(n[i]->clock_memo, net.base_clock());
    EXPECT_EQ(net.ident_info(4 + i)->kind, IdentInfo::NAMED_CONST);
    EXPECT_EQ(net.ident_info(4 + i)->definition, n[i]);
  }
  EXPECT_EQ(net.named_const(4), net.true_exp());
}

TEST(Net, TupleTypesAreInterned) {
  SymbolTable symbols;
  Net net(&symbols);
  // These words are the symbol numbers of bool, int and real from the constructor.
  ListWord b = 1, i = 2, r = 3;
  ListWord one[] = {i};
  // A tuple of one member collapses to that member's own type.
  EXPECT_EQ(net.tuple_type(1, one), net.int_type());
  ListWord ib[] = {i, b};
  ListWord bi[] = {b, i};
  EcType* t1 = net.tuple_type(2, ib);
  EXPECT_TRUE(t1->tuple);
  EXPECT_EQ(net.tuple_type(2, ib), t1);
  // The same members give back the same record, but member order matters.
  EXPECT_NE(net.tuple_type(2, bi), t1);
  // Members are numbered from 1.
  EXPECT_EQ(t1->member(1), i);
  EXPECT_EQ(t1->member(2), b);
  EXPECT_EQ(t1->arity(), 2);
  // A tuple type is used as a member through its name.
  ListWord nested[] = {t1->name(), r};
  EcType* t2 = net.tuple_type(2, nested);
  EXPECT_EQ(net.type_of_name(t2->member(1)), t1);
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  {
    PtyStream out(f, 80);
    net.print_type(&out, t2);
  }
  // buf is read only after the PtyStream's block has ended.
  EXPECT_EQ(std::string(buf, len), "((int, bool), real)");
  free(buf);
  // An unknown name gets a base type numbered 0, and the same name always gives the same record.
  EXPECT_EQ(net.base_type(symbols.intern("widget"))->number, 0);
  EXPECT_EQ(net.base_type(symbols.intern("widget")), net.base_type(symbols.lookup("widget")));
}

TEST(Net, Literals) {
  SymbolTable symbols;
  Net net(&symbols);
  Exp* a = net.int_literal(symbols.intern("12"));
  // Literal nodes are interned by their symbol, so the same text gives the same node.
  EXPECT_EQ(net.int_literal(symbols.intern("12")), a);
  EXPECT_EQ(net.ident_info(a->ident)->int_value(), 12);
  EXPECT_EQ(net.ident_info(a->ident)->kind, IdentInfo::INT_LITERAL);
  EXPECT_EQ(a->type_memo, net.int_type());
  EXPECT_EQ(a->clock_memo, net.base_clock());
  EXPECT_EQ(net.ident_info(net.int_literal(symbols.intern("-4"))->ident)->int_value(), -4);
  EXPECT_EQ(net.ident_info(net.int_literal(symbols.intern("2147483647"))->ident)->int_value(), 2147483647);
  // The full 32-bit range is accepted, INT32_MIN included.
  EXPECT_EQ(net.ident_info(net.int_literal(symbols.intern("-2147483648"))->ident)->int_value(), INT32_MIN);
  Exp* r = net.real_literal(symbols.intern("2.5E-1"));
  EXPECT_EQ(net.real_literal(symbols.intern("2.5E-1")), r);
  // The text "2.5E-1" is parsed as the float 0.25.
  EXPECT_EQ(net.ident_info(r->ident)->real_value(), 0.25f);
  EXPECT_EQ(r->type_memo, net.real_type());
  EXPECT_EQ(net.nb_inputs(), 0);
  EXPECT_EQ(net.constants(), nullptr);  // literals are not listed
}

TEST(NetDeathTest, IntegerLiteralBeyond32Bits) {
  SymbolTable symbols;
  Net net(&symbols);
  // 2147483648 is one past the largest 32-bit int; it is reported as a user error, not an internal
  // one.
  EXPECT_EXIT(AS_PROGRAM(net.int_literal(symbols.intern("2147483648"))), ExitedWithCode(1),
              "^  Error :\ninteger constant '2147483648' does not fit in 32 bits\n$");
  EXPECT_EXIT(AS_PROGRAM(net.int_literal(symbols.intern("99999999999999999999999"))), ExitedWithCode(1),
              "integer constant '99999999999999999999999' does not fit in 32 bits");
}

TEST(Net, RedeclarationReplacesTheEntry) {
  // The second a replaces the first entry, with type int and index 1, while the input list still
  // holds both.
  ParsedNet p("node n (a : bool; a : int) returns (o : bool); let o = true; tel");
  ASSERT_EQ(p.status, 0);
  EXPECT_EQ(p.info("a")->type, p.net.int_type());
  EXPECT_EQ(p.info("a")->index, 1);
  EXPECT_EQ(ItemList::length(p.net.inputs()), 2);
}

TEST(Net, IdentifierTableGrowsByChunks) {
  SymbolTable symbols;
  Net net(&symbols);
  // 450 inputs fill more than one chunk of the identifier table.
  for (int i = 0; i < 450; i++) net.declare_input(symbols.intern("v%d", i), net.bool_type(), net.base_clock());
  int last = symbols.lookup("v449");
  EXPECT_GE(last, 400);
  ASSERT_NE(net.ident_info(last), nullptr);
  EXPECT_EQ(net.ident_info(last)->index, 449);
  // An identifier past every chunk gives null.
  EXPECT_EQ(net.ident_info(last + 1000), nullptr);
  EXPECT_NE(net.ident_table().next, nullptr);
  // The second chunk of the table starts at identifier 200.
  EXPECT_EQ(net.ident_table().next->base, 200);
}

// Types and clocks.

const char* const typed_program =
    "function f (p : int) returns (q : int; r : bool);\n"
    "function g (p : int) returns (q : int);\n"
    "node n (a, b, c : bool; x, y : int; (u : int) when c) returns (o : bool);\n"
    "var t1 : bool; t2 : int; t3 : int; t4 : bool; t5 : int; t6 : int; t7 : bool;\n"
    "    t8 : int; t9 : bool;\n"
    "let\n"
    "  o = x > y;\n"
    "  t1 = (if a then 1 else 2.0) = 1;\n"
    "  t2 = (x, a) = (x, a);\n"
    "  t3 = (x when c) + y;\n"
    "  t4 = x when c;\n"
    "  t5 = x when (a and b);\n"
    "  (t6, t7) = f(x);\n"
    "  t8 = g(x) + current(u);\n"
    "  t9 = #(a, b) and &(a, b, c) and nor(a);\n"
    "tel\n";

struct Typed : ParsedNet {
  Typed() : ParsedNet(typed_program) {}
  // The first operand of the definition of name: a node without imposed memos.
  Exp* operand(const char* name, int i = 0) { return def(name)->arg(i); }
};

TEST(Types, Edges) {
  Typed p;
  ASSERT_EQ(p.status, 0);
  Net& net = p.net;
  // A comparison is Boolean whatever its operands' types.
  EXPECT_EQ(net.type(net.new_node(GT_n, p.info("x")->ref, p.info("y")->ref)), net.bool_type());
  Exp* cond = p.operand("t1");
  ASSERT_EQ(cond->op, IF_n);
  EXPECT_EQ(net.type(cond), net.int_type());  // the then-branch decides
  Exp* pair = p.operand("t2");
  ASSERT_EQ(pair->op, TUPLE_n);
  EcType* tt = net.type(pair);
  EXPECT_TRUE(tt->tuple);
  EXPECT_EQ(tt->member(1), static_cast<ListWord>(p.sym("int")));
  EXPECT_EQ(tt->member(2), static_cast<ListWord>(p.sym("bool")));
  // Both sides of the tuple comparison get the same interned type record.
  EXPECT_EQ(net.type(p.operand("t2", 1)), tt);       // the same record
  EXPECT_EQ(net.type(p.def("t2")), net.int_type());  // declared type imposed
  // projections of a call: the member types of the result
  Exp* call = p.def("t6")->arg(0);
  EXPECT_EQ(net.type(call)->arity(), 2);
  // A projection takes the type of the member it selects, counted from 1.
  Exp* p1 = net.new_node(PROJ_n, call, 1);
  Exp* p2 = net.new_node(PROJ_n, call, 2);
  EXPECT_EQ(net.type(p1), net.int_type());
  EXPECT_EQ(net.type(p2), net.bool_type());
  // calls, n-ary Boolean operators, linear combinations
  EXPECT_EQ(net.type(p.operand("t8")), net.int_type());
  Exp* conj = p.operand("t9");
  EXPECT_EQ(net.type(conj), net.bool_type());
  EXPECT_EQ(net.type(conj->arg(1)), net.bool_type());
  Exp* xs[] = {p.info("x")->ref};
  int one[] = {1};
  Fract fone[] = {Fract(1)};
  // An ICL_n combination is int and an RCL_n combination is real.
  EXPECT_EQ(net.type(net.new_node(ICL_n, 1, xs, one, 0)), net.int_type());
  EXPECT_EQ(net.type(net.new_node(RCL_n, 1, xs, fone, Fract(0))), net.real_type());
  // a projection of a nested tuple is the inner tuple type
  Exp* nested = net.new_node(TUPLE_n, pair, p.info("y")->ref);
  EXPECT_EQ(net.type(net.new_node(PROJ_n, nested, 1)), tt);
}

TEST(Clocks, Edges) {
  Typed p;
  ASSERT_EQ(p.status, 0);
  Net& net = p.net;
  Exp* x = p.info("x")->ref;
  Exp* y = p.info("y")->ref;
  Exp* sampled = net.new_node(WHEN_n, x, p.info("c")->ref);
  // A when node runs on the clock named by its second operand.
  EXPECT_EQ(net.clock(sampled), p.sym("c"));
  // A binary node takes the clock of its first operand, so swapping the operands changes the
  // result.
  EXPECT_EQ(net.clock(net.new_node(PLUS_n, sampled, y)), p.sym("c"));
  EXPECT_EQ(net.clock(net.new_node(PLUS_n, y, sampled)), net.base_clock());
  // An input declared "when c" is on clock c, and an operator over it keeps that clock.
  EXPECT_EQ(net.clock(p.info("u")->ref), p.sym("c"));
  EXPECT_EQ(net.clock(net.new_node(NOT_n, p.info("u")->ref)), p.sym("c"));
  // Sampling on true gives the base clock, because the base clock is the symbol true.
  EXPECT_EQ(net.clock(net.new_node(WHEN_n, x, net.true_exp())), net.base_clock());
  // the declared clock of t4 is imposed on its definition x when c
  EXPECT_EQ(net.clock(p.def("t4")), net.base_clock());
}

TEST(TypesDeathTest, Errors) {
  Typed p;
  ASSERT_EQ(p.status, 0);
  Net& net = p.net;
  Exp* ab = net.new_node(AND_n, p.info("a")->ref, p.info("b")->ref);
  // A clock operand that is an expression, not a name, is a user error.
  EXPECT_EXIT(AS_PROGRAM(net.clock(net.new_node(WHEN_n, p.info("x")->ref, ab))), ExitedWithCode(1),
              "^  Error :\nThe clock operand of 'when' operator must be named\n\n$");
  // Operand 1 of t8 is current(u), for which Net::clock has no case.
  EXPECT_EXIT(AS_PROGRAM(net.clock(p.operand("t8", 1))), ExitedWithCode(1),
              "^Sorry, Internal Error :\nfile net_types:\nNet::clock 'CURRENT_n' is not "
              "implemented\n\n$");
  Exp* call = p.def("t6")->arg(0);
  // Member 3 of a two-member tuple is a user error, naming both counts.
  EXPECT_EXIT(AS_PROGRAM(net.type(net.new_node(PROJ_n, call, 3))), ExitedWithCode(1),
              "^  Error :\ntuple arity mismatch: member 3 of a tuple of 2 members is used\n$");
  // Projecting an int is an internal error raised by EcType::member.
  EXPECT_EXIT(AS_PROGRAM(net.type(net.new_node(PROJ_n, p.info("x")->ref, 1))), ExitedWithCode(1),
              "^Sorry, Internal Error :\nfile net\n EcType::member\\(\\) called on non tuple "
              "type\n\n$");
  Exp* self = net.new_node(NOT_n, p.info("a")->ref);
  self->args[0] = self;
  // A node that is its own operand is caught as an infinite loop, not left to recurse.
  EXPECT_EXIT(AS_PROGRAM(net.type(self)), ExitedWithCode(1), "^Sorry, Internal Error :\nNet::type : infinite loop\n$");
  Exp blank;
  EXPECT_EXIT(AS_PROGRAM(net.type(&blank)), ExitedWithCode(1),
              "^Sorry, Internal Error :\nfile net_types:\nNet::type 'ERROR_n' is not implemented\n\n$");
  EXPECT_EXIT(AS_PROGRAM(net.clock(&blank)), ExitedWithCode(1), "Net::clock 'ERROR_n' is not implemented");
  // y is a declared variable, not a function, so it cannot be called.
  Exp* var_call = net.new_node(CALL_n, p.info("x")->ref, p.sym("y"));
  EXPECT_EXIT(AS_PROGRAM(net.type(var_call)), ExitedWithCode(1),
              "^  Error :\nNet::type : 'y' is called but is not a function\n$");
  Exp* unknown_call = net.new_node(CALL_n, p.info("x")->ref, p.symbols.intern("h"));
  EXPECT_EXIT(AS_PROGRAM(net.type(unknown_call)), ExitedWithCode(1),
              "^  Error :\nNet::type : undeclared function 'h'\n$");
}

TEST(ParserDeathTest, IdentifierErrors) {
  // The head declares function f, input a and x, output o and local l; each case adds a body.
  const char* head =
      "function f (p : int) returns (q : int);\n"
      "node n (a : bool; x : int) returns (o : bool);\nvar l : int;\nlet ";
  struct Case {
    const char* body;
    const char* stderr_text;
  } cases[] = {
      {"o = zz;", "^ecnet::GetIdentInfo : undeclared ident 'zz'\n$"},
      {"o = f + 1;", "^  Error :\necnet::GetIdentInfo : 'f' is a function, not a variable\n$"},
      {"a = true;", "^  Error :\n'a' is defined but is not a declared output or local\n$"},
      {"zz = true;", "^  Error :\n'zz' is defined but is not a declared output or local\n$"},
      {"(o, f) = x;", "^  Error :\n'f' is defined but is not a declared output or local\n$"},
      {"o = __assert_0; assert a;", "undeclared ident '__assert_0'"},
      {"assert a; o = __assert_0;", "^  Error :\necnet::GetIdentInfo : '__assert_0' cannot be referred to\n$"},
  };
  // Each body is parsed in a child process. An undeclared use prints without the "Error" header.
  // __assert_0 is still undeclared before the assert is parsed, and once it exists it cannot be
  // referred to.
  for (const Case& c : cases)
    EXPECT_EXIT(AS_PROGRAM({ ParsedNet p(std::string(head) + c.body + " tel"); }), ExitedWithCode(1), c.stderr_text)
        << c.body;
}

}  // namespace
