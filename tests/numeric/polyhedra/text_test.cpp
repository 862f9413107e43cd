/*
 * Checks the text that the polyhedra printers make from constraint, frame and expression vectors,
 * the brace lists that wrap them, and the failures raised for strict-mode anomalies. In a
 * constraint or frame row, column 0 is the kind and column 1 is the constant or the denominator;
 * in strict mode column 2 is the $ column and the variables follow it. In an expression, column 0
 * is the denominator. Each case sets its mode with init and its names with Polycommon::set_names.
 * TearDown clears the names and returns to non-strict mode, so later tests see the defaults.
 */
#include "helpers.h"

#include "numeric/polyhedra/text.h"

namespace {

using namespace polytest;

class TextForms : public ::testing::Test {
 protected:
  void SetUp() override { init(false); }
  void TearDown() override {
    Polycommon::set_names({});
    init(false);
  }
};

// Runs f and returns the text of any numeric::Failure it throws, so tests can compare messages as
// strings; other exceptions pass through.
std::string failure_text(const std::function<void()>& f) {
  try {
    f();
  } catch (const numeric::Failure& e) {
    return e.text();
  }
  return "no failure";
}

TEST_F(TextForms, ConstraintFramesAndExpressionRows) {
  enum Kind { constraint, frame, expression };
  struct Case {
    bool strict;
    std::vector<std::string> names;
    Kind kind;
    std::vector<long> row;
    std::string text;
  };
  const std::vector<std::string> xy = {"x", "y"}, x = {"x"};
  const Case cases[] = {
      {false, xy, constraint, {1, -3, 1, 0}, "x>=3"},
      {false, xy, constraint, {1, 3, -1, 0}, "x<=3"},
      {false, xy, constraint, {0, 0, 1, -1}, "x=y"},
      {false, xy, constraint, {1, 1, 0, 0}, "1>=0"},
      {false, xy, constraint, {1, 0, -1, -1}, "x+y<=0"},
      {false, xy, constraint, {1, -3, 1, 2}, "x+2y>=3"},
      {false, xy, constraint, {1, 0, 1, -1}, "x>=y"},
      {false, xy, constraint, {0, -4, 2, 0}, "2x=4"},
      {false, xy, constraint, {1, 0, 0, 0}, "0"},
      {false, {}, constraint, {1, 0, 1, 0}, "I2>=0"},
      {false, x, constraint, {1, 0, 1, -1}, "x>=I3"},
      {true, x, constraint, {1, 0, 1, 0}, "$>=0"},
      {true, x, constraint, {1, 1, -1, 0}, "1>0"},
      {true, x, constraint, {1, 0, -1, 1}, "x>0"},
      {true, x, constraint, {1, 0, -1, -1}, "x<0"},
      {true, x, constraint, {1, 0, 0, 0}, "0"},
      {false, xy, frame, {1, 2, 1, 2}, "V:(x+2y)/2"},
      {false, xy, frame, {0, 0, -1, 0}, "L:-x"},
      {false, xy, frame, {1, 0, 0, 0}, "R:"},
      {false, xy, frame, {1, 1, 0, 0}, "V:0"},
      {false, xy, frame, {1, 0, 0, -1}, "R:-y"},
      {false, xy, frame, {0, 0, 1, 0}, "L:x"},
      {false, xy, frame, {1, 3, -2, 5}, "V:(-2x+5y)/3"},
      {true, x, frame, {1, 1, 1, 0}, "Vs:$"},
      {true, x, frame, {1, 2, 3, 1}, "Vs:(3$+x)/2"},
      {true, x, frame, {1, 1, 0, 1}, "V:x"},
      {false, xy, expression, {1, 3, 1, -1}, "x-1y+3"},
      {false, xy, expression, {3, 1, 2, 0}, "(2x+1)/3"},
      {false, xy, expression, {1, 0, 0, 0}, "0"},
      {false, xy, expression, {2, -5, 0, -3}, "(-3y-5)/2"},
      {true, x, expression, {1, 0, 7, 1}, "x"},
  };
  for (const Case& c : cases) {
    // Each case sets both its mode and its names, so no case depends on the one before it.
    init(c.strict);
    Polycommon::set_names(c.names);
    Vector v = vec(c.row);
    std::string text = c.kind == constraint ? to_constraint(v) : c.kind == frame ? to_generator(v) : to_expression(v);
    // The row is printed on a mismatch to name the failing case.
    EXPECT_EQ(text, c.text) << ::testing::PrintToString(c.row);
  }
}

// Coefficients beyond a machine word print as whole integers: 2^40 is 1099511627776, and the
// constant is a 30-digit value from mpz_set_str.
TEST_F(TextForms, CoefficientsArePrintedWhole) {
  Polycommon::set_names({"x", "y"});
  Vector v = Vector::make(4);
  numeric::polyhedra::Scratch big;
  mpz_ui_pow_ui(big, 2, 40);
  v.set(0, 1);
  v.set_coeff(2, big);
  mpz_set_str(big, "-123456789012345678901234567890", 10);
  v.set_coeff(1, big);
  EXPECT_EQ(to_constraint(v), "1099511627776x>=123456789012345678901234567890");
  EXPECT_EQ(to_expression(v), "1099511627776x-123456789012345678901234567890");
  mpz_ui_pow_ui(big, 2, 40);
  mpz_neg(big, big);
  v.set_coeff(3, big);
  // With the constant at zero and y at -2^40, the y term moves to the right-hand side, giving x>=y
  // form.
  v.set(1, 0);
  EXPECT_EQ(to_constraint(v), "1099511627776x>=1099511627776y");
  // Column 1 is now the denominator 7 and column 0 is nonzero, so the generator prints as a vertex
  // divided by 7.
  v.set(1, 7);
  v.set(0, 1);
  EXPECT_EQ(to_generator(v), "V:(1099511627776x-1099511627776y)/7");
}

TEST_F(TextForms, StrictAnomaliesAreFailures) {
  init(true);
  Polycommon::set_names({"x"});
  // In strict mode $>=0 with coefficient 1 prints normally (see the cases above), but a
  // coefficient of 2 on $ is rejected.
  EXPECT_EQ(failure_text([] {
              to_constraint(vec({1, 0, 2, 0}));
            }),
            "Vector._to_constraint: anomaly, constraint 2$ >= 0 !");
  // A vertex whose $ coordinate is -1 is rejected.
  EXPECT_EQ(failure_text([] {
              to_generator(vec({1, 1, -1, 0}));
            }),
            "Vector._to_constraint: anomaly, vertex with \\epsilon < 0 !");
}

TEST_F(TextForms, SystemsInListBoxes) {
  Polycommon::set_names({"x", "y"});
  // Prints through an 80-column Formatter and returns what was written.
  auto shown = [](auto&& print) {
    fmt::Formatter f(80);
    print(f);
    return f.str();
  };
  EXPECT_EQ(shown([](fmt::Formatter& f) { print_constraints(f, Matrix::make(0, 4)); }), "{}");
  EXPECT_EQ(shown([](fmt::Formatter& f) { print_constraints(f, mat({{1, -3, 1, 0}, {0, 0, 1, -1}})); }), "{x>=3,x=y}");
  EXPECT_EQ(shown([](fmt::Formatter& f) { print_frames(f, mat({{0, 0, -1, 0}, {1, 2, 1, 2}})); }), "{L:-x,V:(x+2y)/2}");
  EXPECT_EQ(shown([](fmt::Formatter& f) { print_expression(f, vec({3, 1, 2, 0})); }), "(2x+1)/3");

  // Too long for one line: the list breaks after its commas, continuing at the brace's column.
  Rows many;
  // Twelve constraints x+y>=100000*i make the list longer than one 80-column line.
  for (int i = 1; i <= 12; ++i) many.push_back({1, -100000L * i, 1, 1});
  std::string text = shown([&](fmt::Formatter& f) {
    f.print_string("P = ");
    print_constraints(f, mat(many));
  });
  EXPECT_EQ(text.substr(0, 22), "P = {x+y>=100000,x+y>=");
  EXPECT_NE(text.find(",\n    x+y>="), std::string::npos) << text;
  // The loop runs over one element, so only the first line is checked against the width.
  for (const std::string& line : {text.substr(0, text.find('\n'))}) EXPECT_LE(line.size(), 80u);

  // The polyhedron printer converts nothing.
  EXPECT_EQ(shown([](fmt::Formatter& f) { print_constraints(f, Poly::empty(2)); }), "empty");
  // Removing a dimension leaves frames only (status 2, no constraint matrix); the printer reports
  // this and computes no constraints, as the checks that follow show.
  Poly line = Poly::remove_dims(Poly::of_constraints(mat({{1, 1, 0, 0, 0}, {0, 0, 1, -1, 0}})), 1);
  EXPECT_EQ(shown([&](fmt::Formatter& f) { print_constraints(f, line); }), "constraints not available");
  EXPECT_EQ(line.status(), 2);
  EXPECT_FALSE(line.constraints());
  // A constraints-only polyhedron prints its rows as given, 1>=0 included, and still has status 0
  // afterwards.
  Poly half = Poly::of_constraints(mat({{1, 1, 0, 0}, {1, 0, 1, 0}}));
  EXPECT_EQ(shown([&](fmt::Formatter& f) { print_constraints(f, half); }), "{1>=0,x>=0}");
  EXPECT_EQ(half.status(), 0);
}

TEST_F(TextForms, PrettyListOfNothingIsAFailure) {
  fmt::Formatter f(80);
  // pretty_list fails on an empty list and writes nothing, while print_list writes just the open
  // and close marks, as the final text shows.
  EXPECT_EQ(failure_text([&] { pretty_list(f, ",", fmt::print_string, std::vector<std::string>{}); }),
            "matrix: pretty_list");
  print_list(f, "[", ";", "]", fmt::print_int, std::vector<int>{1, 2, 3});
  print_list(f, "<", ";", ">", fmt::print_int, std::vector<int>{});
  EXPECT_EQ(f.str(), "[1;2;3]<>");
}

}  // namespace
