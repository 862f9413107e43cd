// Compilation of expressions, definitions, transitions and the continuous
// section into diagrams.
#include "model_fixture.h"

using namespace model_test;

namespace {

// Leaves print as linear forms over the declared names with one common denominator: "2 * x + y /
// 3" becomes (6x+y)/3, and dividing by 0 - 2 moves the sign into the numerator. A product needs a
// constant operand, and terms that cancel, such as the two u terms, vanish.
TEST(Substitution, ValueDiagramsOfEachExpressionForm) {
  // Each row: an expression and its value diagram as printed.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"3", "{ 3 IF true }"},
      {"x", "{ x IF true }"},
      {"x - y + 3", "{ x-1y+3 IF true }"},
      {"2 * x + y / 3", "{ (6x+y)/3 IF true }"},
      {"x * (2 + 1)", "{ 3x IF true }"},
      {"x / (0 - 2)", "{ (-1x)/2 IF true }"},
      {"(x + u) * 2 - 2 * u", "{ 2x IF true }"},
      {"r / 2 + v", "{ (r+2v)/2 IF true }"},
  };
  for (const auto& [expression, printed] : cases) {
    SCOPED_TRACE(expression);
    load(kDecls);
    EXPECT_EQ(show(Impression::print_vdd, value(expression)), printed);
  }
  // One test node on b (variable 300) above two leaves, x + 1 and x, makes three nodes.
  load(kDecls);
  const Idd::t d = value("if b then x + 1 else x");
  EXPECT_EQ(Idd::nbleaves(d), 2);
  EXPECT_EQ(Dd::size(d), 3);
  EXPECT_EQ(Dd::topvar(d), 300);
}

// The numeric errors cover a boolean or undeclared name, a boolean constant, a product of two
// variables, and a division by a divisor that folds to zero, even when nested.
TEST(Substitution, ErrorsOfExpressions) {
  load(kDecls);
  // Each row: a numeric expression and its error.
  const std::vector<std::pair<const char*, const char*>> numeric = {
      {"b", "b: referenced variable undeclared or not yet defined or of bad type"},
      {"z", "z: referenced variable undeclared or not yet defined or of bad type"},
      {"true", "guarded linear expression expected"},
      {"x * y", "numeric constant expression expected"},
      {"#(b, c)", "guarded linear expression expected"},
      {"x / (1 - 1)", "division by zero at line 1"},
      {"2 * (x / 0)", "division by zero at line 1"},
  };
  for (const auto& [expression, error] : numeric) {
    SCOPED_TRACE(expression);
    EXPECT_EQ(failure_of([e = expression] { value(e); }), error);
  }
  // In a boolean context a number, a numeric variable, or a number under "and" is refused.
  const std::vector<std::pair<const char*, const char*>> boolean = {
      {"1", "boolean expression expected"},
      {"x", "x: referenced variable undeclared or not yet defined or used in a bad typed context"},
      {"b and 2", "boolean expression expected"},
  };
  for (const auto& [expression, error] : boolean) {
    SCOPED_TRACE(expression);
    EXPECT_EQ(failure_of([e = expression] { cond(e); }), error);
  }
}

TEST(Substitution, BooleanForms) {
  load(kDecls);
  // Variables 300, 302 and 304 are b, c and i.
  const Bdd::t b = Bdd::ithvar(300), c = Bdd::ithvar(302), i = Bdd::ithvar(304);
  const std::vector<std::pair<const char*, Bdd::t>> cases = {
      {"b => c", Bdd::imply(b, c)},
      {"b = c", Bdd::eq(b, c)},
      {"if b then c else i", Bdd::ite(b, c, i)},
      {"not (b or c) and true", Bdd::dnot(Bdd::dor(b, c))},
  };
  for (const auto& [expression, expected] : cases) {
    SCOPED_TRACE(expression);
    EXPECT_TRUE(Dd::is_equal(cond(expression), expected));
  }
  // "#" holds when at most one operand holds: compared with a count over
  // every assignment of three variables.
  const Bdd::t d = cond("#(b, c, i)");
  // Bit k of a switches variable 300 + 2k on or off. For a = 5, b and i are on, so two operands
  // hold and that point lies outside d.
  for (int a = 0; a < 8; ++a) {
    Bdd::t point = Bdd::dtrue();
    int ones = 0;
    for (int k = 0; k < 3; ++k) {
      const bool on = (a >> k) & 1;
      ones += on;
      point = Bdd::dand(point, on ? Bdd::ithvar(300 + 2 * k) : Bdd::nithvar(300 + 2 * k));
    }
    EXPECT_EQ(Bdd::is_leq(point, d), ones <= 1) << a;
  }
  // "#" of one operand is always true, and "x = y" compiles to both "x >= y" and "y >= x".
  EXPECT_TRUE(Dd::is_equal(cond("#(b)"), Bdd::dtrue()));
  EXPECT_TRUE(Dd::is_equal(cond("x = y"), Bdd::dand(cond("x >= y"), cond("y >= x"))));
}

// Definitions reach the transitions through substitution. l = true reduces c' = l and b to b
// alone, with target c (302), and x' = m unfolds m and n into a diagram guarded by b.
TEST(Substitution, DefinitionsAreSubstituted) {
  ta::Program p = load(std::string(kDecls) +
                       " local l : bool; n : int; m : int;"
                       " definition l = true; n = x + 1; m = if b then n else 0;"
                       " transition c' = l and b; x' = m;");
  substitute(p);
  const auto& assigns = Semantique::cells.transition.assigns;
  ASSERT_EQ(assigns.size(), 2u);
  EXPECT_TRUE(Dd::is_equal(assigns[0].value.diagram, Bdd::ithvar(300)));
  EXPECT_EQ(assigns[0].target, (Target{true, 302}));
  EXPECT_EQ(show(Impression::print_vdd, assigns[1].value.diagram), "{ x+1 IF b,\n  0 IF !b }");
}

// Without strict mode, substitution of this continuous section fails with the message below. With
// strict mode the invariant prints one set of clock constraints for each value of b.
TEST(Substitution, ContinuousSection) {
  for (bool strict : {false, true}) {
    ta::Program p = load(std::string(kDecls) +
                             " transition b' = b; continuous invariant k >= 0 and (if b then k <= 5 else 2 * k > 1);"
                             " derivative k = 1; urgent b and k >= 3; initial true; invariant true;",
                         strict);
    if (!strict) {
      EXPECT_EQ(failure_of([&] { substitute(p); }),
                "CCorresp.bdd_of_ineq: non integer vectors requires strict inequalities");
      continue;
    }
    substitute(p);
    ASSERT_TRUE(Semantique::cells.transition.continuous.has_value());
    const ContinuousPart& c = *Semantique::cells.transition.continuous;
    EXPECT_EQ(show(Impression::print_mdd, c.invariant), "{ {k<=5,k>=0} IF b,\n  {k>=0,2k>1} IF !b }");
    EXPECT_EQ(show(Impression::print_mdd, c.derivative), "{ {k=1} IF true }");
  }
  // mdd_of_constraint rejects the non-clock x inside a clock constraint. It also refuses the first
  // operand of the rewritten comparison, which is a difference and not a constraint.
  load(kDecls, true);
  ta::Lexer lexer(std::string(kDecls) + " transition b' = b; initial x + k >= 0; invariant true;");
  ta::Program q = ta::parse_program(lexer);
  EXPECT_EQ(failure_of([&] { Substitution::mdd_of_constraint(q.initial); }),
            "x: referenced name is undeclared or is not a clock in clock expression");
  EXPECT_EQ(failure_of([&] { Substitution::mdd_of_constraint(q.initial->operands[0]); }),
            "non guarded linear constraint expected");
}

TEST(Substitution, ConstraintWalkIsSharedAcrossPaths) {
  load(kDecls);
  // Twenty tests in a row give a diagram with 2^20 paths but few nodes; its
  // constraint BDD is built once per node.
  Idd::t d = value("x");
  const Idd::t one = value("1");
  for (int k = 0; k < 20; ++k) d = Idd::ite(cond("y >= " + std::to_string(k)), Common::vdd_add(d, one), d);
  EXPECT_EQ(Idd::nbleaves(d), 21);
  const Bdd::t f = Substitution::constraint_of_vdd(d, false);
  EXPECT_FALSE(Bdd::is_false(f));
  EXPECT_EQ(CCorresp::table.nb_cont, 41);
}

}  // namespace
