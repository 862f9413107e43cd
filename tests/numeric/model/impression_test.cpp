// Names of variables, diagram printers and the text forms of rows.
#include "model_fixture.h"

using namespace model_test;

namespace {

// Entry j of the vector is coefficients[j].
polyhedra::Vector row(std::vector<long> coefficients) {
  polyhedra::Vector v = polyhedra::Vector::make(static_cast<int>(coefficients.size()));
  for (std::size_t j = 0; j < coefficients.size(); ++j) v.set(static_cast<int>(j), coefficients[j]);
  return v;
}

TEST(Printers, NamesOfVariables) {
  load("state b : bool; x, y, z : int; input i : bool;");
  cond("x >= y");
  // Three integers give dimension 5, as numeric variables start at dimension 2, x there.
  EXPECT_EQ(NCorresp::table.dim, 5);
  EXPECT_EQ(Impression::string_of_nvar(2), "x");
  EXPECT_EQ(Impression::string_of_nvar(7), "I7");
  // Boolean index 0 is the first registered constraint and prints as its text.
  EXPECT_EQ(Impression::string_of_bvar(0), "x>=y");
  EXPECT_EQ(Impression::string_of_bvar(300), "b");
  // Index 301, next to b at 300, prints as Tb, and i is at 302.
  EXPECT_EQ(Impression::string_of_bvar(301), "Tb");
  EXPECT_EQ(Impression::string_of_bvar(302), "i");
  // An unassigned Boolean index prints as B followed by the index.
  EXPECT_EQ(Impression::string_of_bvar(999), "B999");
  EXPECT_EQ(Impression::string_of_bvar(1), "B1");
  load("state x : int;", true);
  // In strict mode one more column comes first, so x moves to dimension 3 and Polycommon::dec
  // becomes 3.
  EXPECT_EQ(NCorresp::dim_of_name("x"), 3);
  EXPECT_EQ(polyhedra::Polycommon::dec, 3);
}

TEST(Printers, DiagramsWithinTheSizeLimit) {
  load(kDecls);
  EXPECT_EQ(show(Impression::print_bdd, cond("b and not c")), "b^!c");
  // Conjunction prints as ^, disjunction as +, and negation as a leading !, with a constraint
  // shown by its text.
  EXPECT_EQ(show(Impression::print_bdd, cond("x > 0 or b")), "!x>=1^b + x>=1");
  EXPECT_EQ(show(Impression::print_bdd, Bdd::dtrue()), "true");
  settings.bool_limit = 0;
  // With bool_limit at 0, every diagram prints as a node count instead, including true.
  EXPECT_EQ(show(Impression::print_bdd, Bdd::dtrue()), "(1 nodes)");
  EXPECT_EQ(show(Impression::print_bdd, cond("b and c")), "(3 nodes)");
  EXPECT_EQ(show(Impression::print_vdd, value("x")), "{ x IF (1 nodes) }");
  EXPECT_EQ(show(Impression::print_bdd_stats, cond("b")), "(2 nodes, 2 monomials)");
  EXPECT_EQ(show(Impression::print_vdd_stats, value("if b then x else y")), "(3 nodes, 2 leaves)");
}

TEST(Printers, TextFormsOfRows) {
  load("state x, y : int;");
  // Each row: coefficients (kind or denominator, constant, x, y) and the
  // constraint and expression texts.
  const std::vector<std::tuple<std::vector<long>, const char*, const char*>> cases = {
      {{1, -3, 1, 0}, "x>=3", "x-3"}, {{1, 3, -1, 0}, "x<=3", "-1x+3"},        {{0, 0, 1, -1}, "x=y", "0"},
      {{1, 1, 0, 0}, "1>=0", "1"},    {{1, 0, -1, -1}, "x+y<=0", "-1x-1y"},    {{3, 1, 2, 0}, "2x+1>=0", "(2x+1)/3"},
      {{1, 0, 0, 0}, "0", "0"},       {{1, -4, 2, -3}, "2x>=3y+4", "2x-3y-4"},
  };
  for (const auto& [coefficients, constraint, expression] : cases) {
    const polyhedra::Vector v = row(coefficients);
    EXPECT_EQ(polyhedra::to_constraint(v), constraint);
    // Equalities have no expression form here, so only their constraint text is checked.
    if (coefficients[0] != 0) {
      EXPECT_EQ(polyhedra::to_expression(v), expression);
    }
  }
  load("state x : int;", true);
  // In strict mode column 2 prints as $, and rows with −1 on it print as strict comparisons, such
  // as x>0 and x<2.
  const std::vector<std::pair<std::vector<long>, const char*>> strict = {
      {{1, 0, 1, 0}, "$>=0"}, {{1, 1, -1, 0}, "1>0"}, {{1, 0, -1, 1}, "x>0"}, {{1, 2, -1, -1}, "x<2"}};
  for (const auto& [coefficients, text] : strict) EXPECT_EQ(polyhedra::to_constraint(row(coefficients)), text);
  EXPECT_EQ(failure_of([] {
              // A coefficient of 2 on the $ column is not accepted and fails with the anomaly
              // message.
              polyhedra::to_constraint(row({1, 0, 2, 0}));
            }),
            "Vector._to_constraint: anomaly, constraint 2$ >= 0 !");
}

TEST(Printers, NoNumericVariable) {
  load("state b : bool; input i : bool;");
  // With no numeric variable, the dimension is the base 2, and poly_of_monome of true is still the
  // universe.
  EXPECT_EQ(NCorresp::table.dim, 2);
  EXPECT_TRUE(Formule::poly_of_monome(0, Bdd::dtrue()).is_universe());
  ta::Program p = load("state b : bool; input i : bool; transition b' = b or i; initial b;");
  substitute(p);
  Semantique::ordonne_careset(CCorresp::construit_partition());
  CCorresp::finalise();
  Calcul::calcule_constantes();
  // After the constants are computed, the input cube is i's variable 302 and the state cube is b's
  // variable 300.
  EXPECT_TRUE(Dd::is_equal(Calcul::cubes.input_vars, Bdd::ithvar(302)));
  EXPECT_TRUE(Dd::is_equal(Calcul::cubes.state_vars, Bdd::ithvar(300)));
}

}  // namespace
