// Declaration checks, the variable tables and the dependency order of the
// local definitions.
#include <gtest/gtest.h>

#include <string>

#include "numeric/model/parser.h"
#include "numeric/format/format.h"
#include "numeric/model/syntax.h"

using numeric::VarTables;
using namespace numeric::ta;

namespace {

// Adds a fixed tail with transition, initial and invariant, so head only needs the declaration and
// definition sections.
Program parse(const std::string& head) {
  Lexer lexer(head + " transition x' = x; initial true; invariant true;");
  return parse_program(lexer);
}

std::string join(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ",") + n;
  return s;
}

// Each table lists later declarations first but keeps the names of one declaration in order: "a, b
// : bool; c : bool" gives c,a,b. Clocks count as numeric states and locals are left out of the
// totals, so nb_num_states is 5 (m, n, r, k, h) and nb_bool is 1 + 3.
TEST(Declarations, TablesInDeclarationOrder) {
  Program p = parse(
      "state a, b : bool; c : bool; n : int; r : real; k, h : clock; m : int;"
      " input i : bool; j, l : int; q : real;"
      " local u : bool; v : int; w : real; w2 : real;");
  VarTables t;
  numeric::syntax::verifie_declarations(p, t);
  EXPECT_EQ(join(t.bool_states), "c,a,b");
  EXPECT_EQ(join(t.int_states), "m,n");
  EXPECT_EQ(join(t.real_states), "r");
  EXPECT_EQ(join(t.clock_states), "k,h");
  EXPECT_EQ(join(t.bool_inputs), "i");
  EXPECT_EQ(join(t.int_inputs), "j,l");
  EXPECT_EQ(join(t.real_inputs), "q");
  EXPECT_EQ(join(t.bool_locals), "u");
  EXPECT_EQ(join(t.int_locals), "v");
  EXPECT_EQ(join(t.real_locals), "w2,w");
  EXPECT_EQ(t.nb_bool_inputs, 1);
  EXPECT_EQ(t.nb_bool_states, 3);
  EXPECT_EQ(t.nb_num_inputs, 3);
  EXPECT_EQ(t.nb_num_states, 5);
  EXPECT_EQ(t.nb_bool, 4);
  EXPECT_EQ(t.nb_num, 8);
}

TEST(Declarations, Errors) {
  struct Case {
    const char* head;
    const char* message;
  };
  // The rows fix the order of checks. An unknown type is reported before a clock input or local
  // and before a repeated name, and a clock input is reported before the duplicate x. Type names
  // are case-sensitive.
  const Case cases[] = {
      {"state x : integer;", "integer: unknown type"},
      {"state x : Bool;", "Bool: unknown type"},
      {"state x : foo; input c : clock;", "foo: unknown type"},
      {"input c : clock; d : foo;", "foo: unknown type"},
      {"input c : clock;", "inputs cannot be of a clock type"},
      {"state x : bool; input x : clock;", "inputs cannot be of a clock type"},
      {"input c : clock; local l : clock;", "inputs cannot be of a clock type"},
      {"local l : clock;", "locals cannot be of a clock type"},
      {"local l : bool; m : clock; n : bar;", "bar: unknown type"},
      {"state x : bool; local x : int;", "x: multiple declared identifier"},
      {"state a, a : bool;", "a: multiple declared identifier"},
      {"state b, a : bool; input b : int; a : real;", "a: multiple declared identifier"},
      {"input i : int; local i : int;", "i: multiple declared identifier"},
  };
  for (const Case& c : cases) {
    Program p = parse(c.head);
    VarTables t;
    try {
      numeric::syntax::verifie_declarations(p, t);
      ADD_FAILURE() << "accepted " << c.head;
    } catch (const numeric::Failure& f) {
      EXPECT_EQ(f.text(), c.message) << c.head;
    }
  }
}

TEST(Declarations, ClockStatesAreAccepted) {
  Program p = parse("state c : clock;");
  VarTables t;
  numeric::syntax::verifie_declarations(p, t);
  EXPECT_EQ(join(t.clock_states), "c");
}

// The definitions after the sort, "name=first operand" per definition, or the
// failure text.
std::string sorted(const std::string& definitions) {
  Program p = parse(
      "state x : bool; input c : bool; n0 : int;"
      " local a, b, d, e, u, z, y : bool; m, n : int;"
      " definition " +
      definitions);
  VarTables t;
  numeric::syntax::verifie_declarations(p, t);
  // The sort receives the tables filled by verifie_declarations. If it fails, its failure text is
  // returned instead of the order.
  try {
    numeric::syntax::tri_declarations(p, t);
  } catch (const numeric::Failure& f) {
    return f.text();
  }
  std::string s;
  for (const Equation& d : p.definitions) {
    const Expr& e = *d.expr;
    // A definition's value is shown only as a name, as a boolean constant, or as "expr" for any
    // other form.
    std::string value = e.kind == Kind::Var         ? e.name
                        : e.kind == Kind::BoolConst ? (e.value ? "true" : "false")
                                                    : "expr";
    s += (s.empty() ? "" : " ") + d.name + "=" + value;
  }
  return s;
}

TEST(Declarations, DependencyOrder) {
  struct Case {
    const char* definitions;
    const char* result;
  };
  // Each definition comes after those it reads, and a name defined twice keeps both in input
  // order. A reference to a local with no definition ("a = u") fails when its edge is added. Any
  // cycle fails the sort, including a self-reference or a cycle reached from other definitions.
  const Case cases[] = {
      {"a = b; b = not c;", "b=expr a=b"},
      {"z = true; y = true; a = true;", "a=true y=true z=true"},
      {"a = b and d; b = e; d = e; e = c;", "e=c b=e d=e a=expr"},
      {"n = m + 1; m = n0;", "m=n0 n=expr"},
      {"a = x and c;", "a=expr"},
      {"x = a; a = true;", "a=true x=a"},
      {"a = true; b = a; a = false;", "a=true a=false b=a"},
      {"a = u;", "graph: add_edge"},
      {"a = b; b = a;", "substitution: tri_declarations: graph contains cycles !"},
      {"a = b; b = a; d = a;", "substitution: tri_declarations: graph contains cycles !"},
      {"a = not a;", "substitution: tri_declarations: graph contains cycles !"},
      {"a = true; b = if b then a else a;", "substitution: tri_declarations: graph contains cycles !"},
      {"a = b; b = d; d = e; e = a; z = true;", "substitution: tri_declarations: graph contains cycles !"},
  };
  for (const Case& c : cases) EXPECT_EQ(sorted(c.definitions), c.result) << c.definitions;
}

// A long chain of definitions is sorted without deep recursion.
TEST(Declarations, LongChain) {
  // Each li is defined by l(i+1) and the last one by true, so the sorted list starts with the last
  // name and ends with l0.
  const int n = 20000;
  std::string text = "local";
  for (int i = 0; i < n; ++i) text += " l" + std::to_string(i) + " : bool;";
  text += " definition";
  for (int i = 0; i + 1 < n; ++i) text += " l" + std::to_string(i) + " = l" + std::to_string(i + 1) + ";";
  text += " l" + std::to_string(n - 1) + " = true;";
  Program p = parse(text);
  VarTables t;
  numeric::syntax::verifie_declarations(p, t);
  numeric::syntax::tri_declarations(p, t);
  ASSERT_EQ(p.definitions.size(), static_cast<size_t>(n));
  EXPECT_EQ(p.definitions.front().name, "l" + std::to_string(n - 1));
  EXPECT_EQ(p.definitions.back().name, "l0");
}

}  // namespace

namespace {

// Formats the tables at width 80 and returns the text once it is flushed.
std::string printed(const std::string& head) {
  Program p = parse(head);
  VarTables t;
  numeric::syntax::verifie_declarations(p, t);
  numeric::fmt::Formatter f(80);
  numeric::print_vars(f, t);
  f.flush();
  return f.str();
}

// The labels, their order, the lists in table order; locals are not printed.
// The closing break hint lies outside the box: a blank on a single line.
TEST(Declarations, PrintedTables) {
  struct Case {
    const char* head;
    const char* text;
  };
  // Inputs print before states and several names are separated by "; ". A wrapped line is indented
  // to the column after "Vars: ". Empty tables print only the label and the closing blanks.
  const Case cases[] = {
      {"", "Vars:  "},
      {"local l : bool;", "Vars:  "},
      {"state x : bool;", "Vars: Boolean variables:[x];  "},
      {"state c : clock; k : real; n : int; b : bool; input r : real; i : int; j, h : bool;",
       "Vars: Boolean inputs:[j; h]; Integer inputs:[i]; Real inputs:[r];\n"
       "      Boolean variables:[b]; Integer variables:[n]; Real variables:[k];\n"
       "      Clock variables:[c];  "},
  };
  for (const Case& c : cases) EXPECT_EQ(printed(c.head), c.text) << c.head;
}

}  // namespace
