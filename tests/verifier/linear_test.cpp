// The linear normalisation of numeric expressions and the search for feasible
// combinations of linear conditions, on expressions built over the inputs of a
// small program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "eclib/pnet.h"
#include "tests/as_program.h"
#include "tests/intpoly/reference.h"
#include "verifier/linear_search.h"
#include "verifier/selvic_semantic.h"

namespace {

// The five inputs are declared in the order World reads them back by index: x, y, z as int at 0 to
// 2, then r, s as real at 3 and 4.
const char* kProgram =
    "node t (x, y, z: int; r, s: real) returns (ok: bool);\n"
    "let\n"
    "  ok = r >= real x;\n"
    "tel\n";

// One program for the whole process: the BDD memory is initialised once, with
// its true and false nodes as the data of the Boolean leaves.
struct World {
  std::unique_ptr<PNetInterface> program;
  // Shared by the semantic and by every Search engine. Linear variables registered during
  // normalisation accumulate here across all tests, so tests compare counts rather than absolute
  // values.
  LinearVariableTable table;
  std::unique_ptr<SelvicSemantic> semantic;
  // Borrowed from program, which owns it.
  NetCtr* ctr;
  Exp *x, *y, *z, *r, *s;

  World() {
    // PNetInterface reads a file by name, so the program text is written to a unique temporary
    // file and removed once parsed.
    char name[] = "/tmp/linear_test_XXXXXX";
    int fd = mkstemp(name);
    FILE* f = fdopen(fd, "w");
    std::fputs(kProgram, f);
    std::fclose(f);
    program = std::make_unique<PNetInterface>(name);
    std::remove(name);
    semantic = std::make_unique<SelvicSemantic>(program.get(), &table, false);
    ctr = program->netctr();
    x = program->input(0), y = program->input(1), z = program->input(2);
    r = program->input(3), s = program->input(4);
    // Runs after the program is loaded because the Boolean leaves carry the program's own true and
    // false expressions as data.
    GBdd::init_module(10000, reinterpret_cast<GBddDatum>(program->true_exp()),
                      reinterpret_cast<GBddDatum>(program->false_exp()));
  }
};

World& world() {
  // Allocated once and never destroyed, so the program, table and BDD memory outlive every test
  // and are not torn down at exit.
  static World* w = new World;
  return *w;
}

// Builders of source expressions.
Exp* bin(OperatorCode op, Exp* a, Exp* b) { return world().ctr->make_binary(op, a, b); }
Exp* un(OperatorCode op, Exp* a) { return world().ctr->make_unary(op, a); }
Exp* num(int k) { return world().ctr->int_const(k); }
Exp* real(float v) { return world().ctr->real_const(v); }
Exp* int2real(Exp* a) {
  World& w = world();
  // A call to the program's int2real, found by its symbol in the program's own symbol table.
  return w.ctr->make_unary_int(CALL_n, a, w.program->symbol_table()->lookup("%s", "int2real"));
}

// The rewrite of every node over its rewritten operands, as the BDD
// translation applies it.
Exp* norm(Exp* e) {
  // Bottom-up: leaves go to apply as they are, and every other node is rebuilt over its normalised
  // operands before apply sees it. A CALL keeps its extra field, the called symbol.
  World& w = world();
  if (e->arity == 0) return w.semantic->apply(e);
  Exp* r;
  if (e->op == CALL_n)
    r = w.ctr->make_unary_int(CALL_n, norm(e->arg(0)), e->extra);
  else if (e->arity == 1)
    r = w.ctr->make_unary(e->op, norm(e->arg(0)));
  else
    r = w.ctr->make_binary(e->op, norm(e->arg(0)), norm(e->arg(1)));
  return w.semantic->apply(r);
}

// "c*name ... + k" for a combination; inputs by name, other linear variables
// as "V".
std::string text(Exp* e) {
  // Folded comparisons print as true or false. A comparison prints its operator, its normalised
  // left side and the identifier name of its right constant, such as "0" or "0.000000". For "3 *
  // (x + 1)" the ICL_n node has coefficient 3 on x and constant 3, giving "3*x + 3". A combination
  // with no terms prints only "+ 0".
  World& w = world();
  if (e == w.program->true_exp()) return "true";
  if (e == w.program->false_exp()) return "false";
  std::string s;
  if (SelvicSemantic::is_comparison_op(e->op)) {
    s = std::string(op_name(e->op)) + "(" + text(e->arg(0)) + ", ";
    return s + (e->arg(1)->op == CONST_n ? w.program->ident_name(e->arg(1)->ident) : "?") + ")";
  }
  auto name = [&](Exp* v) { return v->op == INPUT_n ? std::string(w.program->ident_name(v->ident)) : "V"; };
  auto fract = [](const Fract& f) {
    return f.den == 1 ? std::to_string(f.num) : std::to_string(f.num) + "/" + std::to_string(f.den);
  };
  if (e->op == ICL_n) {
    for (int i = 0; i < e->arity; i++) s += std::to_string(e->int_coefs[i]) + "*" + name(e->arg(i)) + " ";
    return s + "+ " + std::to_string(e->int_const);
  }
  if (e->op == RCL_n) {
    for (int i = 0; i < e->arity; i++) s += fract(e->fract_coefs[i]) + "*" + name(e->arg(i)) + " ";
    return s + "+ " + fract(e->fract_const);
  }
  return std::string("not a combination: ") + op_name(e->op);
}

TEST(LinearNormalisation, Table) {
  World& w = world();
  Exp *x = w.x, *y = w.y, *r = w.r;
  struct Case {
    const char* what;
    Exp* e;
    const char* expected;
  } cases[] = {
      {"x + 2*y - x", bin(MINUS_n, bin(PLUS_n, x, bin(TIMES_n, num(2), y)), x), "2*y + 0"},
      {"3 * (x + 1)", bin(TIMES_n, num(3), bin(PLUS_n, x, num(1))), "3*x + 3"},
      {"(x + 1) * 3", bin(TIMES_n, bin(PLUS_n, x, num(1)), num(3)), "3*x + 3"},
      {"x * y", bin(TIMES_n, x, y), "1*V + 0"},
      {"0 * x", bin(TIMES_n, num(0), x), "+ 0"},
      {"-(x - 4)", un(UMINUS_n, bin(MINUS_n, x, num(4))), "-1*x + 4"},
      {"(2*x + 4) div 2", bin(DIV_n, bin(PLUS_n, bin(TIMES_n, num(2), x), num(4)), num(2)), "1*x + 2"},
      {"(2*x + 4) div -2", bin(DIV_n, bin(PLUS_n, bin(TIMES_n, num(2), x), num(4)), num(-2)), "-1*x + -2"},
      {"(2*x + 3) div 2", bin(DIV_n, bin(PLUS_n, bin(TIMES_n, num(2), x), num(3)), num(2)), "1*V + 0"},
      {"(x + 1) div 2", bin(DIV_n, bin(PLUS_n, x, num(1)), num(2)), "1*V + 0"},
      {"x div y", bin(DIV_n, x, y), "1*V + 0"},
      {"x div 0", bin(DIV_n, x, num(0)), "1*V + 0"},
      {"7 div 2", bin(DIV_n, num(7), num(2)), "+ 3"},
      {"-7 div 2", bin(DIV_n, num(-7), num(2)), "+ -3"},
      {"7 mod -2", bin(MOD_n, num(7), num(-2)), "+ 1"},
      {"-7 mod 2", bin(MOD_n, num(-7), num(2)), "+ -1"},
      {"x mod 2", bin(MOD_n, x, num(2)), "1*V + 0"},
      {"(2*x + 4) mod 2", bin(MOD_n, bin(PLUS_n, bin(TIMES_n, num(2), x), num(4)), num(2)), "+ 0"},
      {"x mod 1", bin(MOD_n, x, num(1)), "+ 0"},
      {"x < y", bin(LT_n, x, y), "GT_n(-1*x 1*y + 0, 0)"},
      {"x <= y", bin(LTE_n, x, y), "GTE_n(-1*x 1*y + 0, 0)"},
      {"x > y", bin(GT_n, x, y), "GT_n(1*x -1*y + 0, 0)"},
      {"x = 3", bin(EQUAL_n, x, num(3)), "EQUAL_n(1*x + -3, 0)"},
      {"x <> 3", bin(NEQ_n, x, num(3)), "NEQ_n(1*x + -3, 0)"},
      {"1 < 2", bin(LT_n, num(1), num(2)), "true"},
      {"x - x > 0", bin(GT_n, bin(MINUS_n, x, x), num(0)), "false"},
      {"2.0 >= 3.5", bin(GTE_n, real(2.0f), real(3.5f)), "false"},
      {"r / 2.0 > 0.5", bin(GT_n, bin(SLASH_n, r, real(2.0f)), real(0.5f)), "GT_n(1*r + -1, 0.000000)"},
      {"-r > 0.0", bin(GT_n, un(UMINUS_n, r), real(0.0f)), "GT_n(-1*r + 0, 0.000000)"},
      {"r * 0.25 = 1.5", bin(EQUAL_n, bin(TIMES_n, r, real(0.25f)), real(1.5f)), "EQUAL_n(1*r + -6, 0.000000)"},
      {"int2real(2*x + 1)", int2real(bin(PLUS_n, bin(TIMES_n, num(2), x), num(1))), "2*x + 1"},
      {"r * s", bin(TIMES_n, r, w.s), "1*V + 0"},
  };
  // Each case is normalised and printed; on failure its source text labels the mismatch.
  for (const Case& c : cases) EXPECT_EQ(text(norm(c.e)), c.expected) << c.what;
}

TEST(LinearNormalisation, TermsFollowCreationOrder) {
  World& w = world();
  // y + x and x + y are one combination, its terms in creation order.
  Exp* a = norm(bin(PLUS_n, w.y, w.x));
  Exp* b = norm(bin(PLUS_n, w.x, w.y));
  // Pointer equality: the same combination must come back as one node, whatever the operand order.
  EXPECT_EQ(a, b);
  ASSERT_EQ(a->arity, 2);
  EXPECT_LT(a->arg(0)->serial, a->arg(1)->serial);
}

TEST(LinearNormalisation, LinearVariablesAreRegisteredOnce) {
  World& w = world();
  Exp* product = bin(TIMES_n, w.z, w.y);
  norm(product);
  // Measured after a first normalisation of z*y, so later registrations by other tests do not
  // matter.
  int count = w.table.count();
  // The inner z*y must reuse the already registered variable: the count is unchanged and the sum
  // has a single term, plus the constant 1.
  Exp* again = norm(bin(PLUS_n, bin(TIMES_n, w.z, w.y), num(1)));
  EXPECT_EQ(w.table.count(), count);
  ASSERT_EQ(again->arity, 1);
  EXPECT_NE(w.table.number(again->arg(0)), 0);
}

TEST(LinearNormalisation, OverflowMakesAnOpaqueVariable) {
  World& w = world();
  const int big = 2147483647;
  // Each case leaves 32 bits: coefficient 2*big, a sum of two big coefficients, big+1, INT_MIN-1,
  // the negation of INT_MIN, and INT_MIN div -1. Each must become an opaque variable, not a
  // wrapped value.
  Exp* cases[] = {
      bin(TIMES_n, bin(TIMES_n, w.x, num(big)), num(2)),
      bin(PLUS_n, bin(TIMES_n, w.x, num(big)), bin(TIMES_n, w.x, num(big))),
      bin(PLUS_n, num(big), num(1)),
      bin(MINUS_n, num(-big - 1), num(1)),
      un(UMINUS_n, num(-big - 1)),
      bin(DIV_n, num(-big - 1), num(-1)),
  };
  for (Exp* e : cases) EXPECT_EQ(text(norm(e)), "1*V + 0");
}

TEST(LinearNormalisationDeath, OverflowInAComparison) {
  World& w = world();
  // x*big - (-x)*big does not fit: no wrapped comparison, the polyhedra error.
  Exp* e = bin(GT_n, bin(TIMES_n, w.x, num(2147483647)), bin(TIMES_n, un(UMINUS_n, w.x), num(2147483647)));
  // Outside a comparison the same overflow gave an opaque variable; inside one the process exits
  // with code 2.
  EXPECT_EXIT(AS_PROGRAM(norm(e)), testing::ExitedWithCode(2), "Error: integer overflow in polyhedra computation");
}

// ----------------------------------------------- random expressions, evaluated

// Value of an expression of the network (source or normalised) under values
// of x, y and z; nothing when a division by 0 or a value beyond 32 bits occurs.
std::optional<int64_t> eval(Exp* e, const int64_t* v) {
  World& w = world();
  // Mirrors the 32-bit range of the combinations, so a source value beyond it counts as no value
  // rather than a wrapped one.
  auto fit = [](int64_t a) -> std::optional<int64_t> {
    if (a < INT32_MIN || a > INT32_MAX) return std::nullopt;
    return a;
  };
  if (e == w.x) return v[0];
  if (e == w.y) return v[1];
  if (e == w.z) return v[2];
  // Constants hold no number in the node; their value comes from the identifier information.
  if (e->op == CONST_n) return w.program->ident_info(e->ident)->int_value();
  if (e->op == ICL_n) {
    int64_t sum = e->int_const;
    for (int i = 0; i < e->arity; i++) {
      auto a = eval(e->arg(i), v);
      if (!a) return a;
      sum += e->int_coefs[i] * *a;
    }
    return fit(sum);
  }
  // The unary minus is the only unary operator handled; every other operator also reads a second
  // operand.
  auto a = eval(e->arg(0), v);
  if (!a) return a;
  if (e->op == UMINUS_n) return fit(-*a);
  auto b = eval(e->arg(1), v);
  if (!b) return b;
  switch (e->op) {
    case PLUS_n:
      return fit(*a + *b);
    case MINUS_n:
      return fit(*a - *b);
    case TIMES_n:
      return fit(*a * *b);
    // C++ division truncates toward zero and % keeps the dividend's sign, matching the constant
    // cases of the table. INT_MIN / -1 yields 2^31 in 64 bits, which fit then rejects.
    case DIV_n:
      if (*b == 0) return std::nullopt;
      return fit(*a / *b);
    case MOD_n:
      if (*b == 0) return std::nullopt;
      return fit(*a % *b);
    default:
      ADD_FAILURE() << "operator " << op_name(e->op);
      return std::nullopt;
  }
}

TEST(LinearNormalisation, RandomExpressionsKeepTheirValue) {
  World& w = world();
  std::mt19937 rng(1234);
  // A leaf is taken at depth 0 or with chance one in four: x, y, z, or a constant in -6..6.
  // Division and mod take a constant divisor in -4..4 two times out of three, so exact divisions
  // and divisions by 0 both occur.
  std::function<Exp*(int)> gen = [&](int depth) -> Exp* {
    if (depth == 0 || rng() % 4 == 0) {
      switch (rng() % 4) {
        case 0:
          return w.x;
        case 1:
          return w.y;
        case 2:
          return w.z;
        default:
          return num(int(rng() % 13) - 6);
      }
    }
    static const OperatorCode ops[] = {PLUS_n, MINUS_n, TIMES_n, DIV_n, MOD_n, UMINUS_n};
    OperatorCode op = ops[rng() % 6];
    if (op == UMINUS_n) return un(op, gen(depth - 1));
    if ((op == DIV_n || op == MOD_n) && rng() % 3 != 0) return bin(op, gen(depth - 1), num(int(rng() % 9) - 4));
    return bin(op, gen(depth - 1), gen(depth - 1));
  };
  int compared = 0;
  for (int i = 0; i < 400; i++) {
    Exp* e = gen(4);
    Exp* n = norm(e);
    // Every integer expression normalises to a combination, an opaque variable included.
    ASSERT_EQ(n->op, ICL_n);
    for (int t = 0; t < 20; t++) {
      // Each input is drawn from -20..20.
      int64_t v[3] = {int64_t(rng() % 41) - 20, int64_t(rng() % 41) - 20, int64_t(rng() % 41) - 20};
      auto a = eval(e, v);
      // Points where the source divides by 0 or overflows are skipped. Wherever the source has a
      // value, the normalised form must have the same one.
      if (!a) continue;
      auto b = eval(n, v);
      ASSERT_TRUE(b.has_value());
      EXPECT_EQ(*a, *b) << text(n) << " at x=" << v[0] << " y=" << v[1] << " z=" << v[2];
      compared++;
    }
  }
  // With 400 expressions at 20 points each there are up to 8000 points; at least 2000 must have
  // been compared for the test to mean something.
  EXPECT_GT(compared, 2000);
}

// ------------------------------------------------------ the linear search

// A search over comparisons registered directly, with no state variable and
// no program condition: linear condition k is BDD variable k - 1.
struct Search {
  LinearSearch search;
  explicit Search(bool global = false) : search(engine(global)) {}
  static LinearSearch::Engine engine(bool global) {
    World& w = world();
    LinearSearch::Engine e;
    e.program = w.program.get();
    e.semantic = w.semantic.get();
    e.variables = &w.table;
    e.global = global;
    return e;
  }
  GBdd literal(Exp* comparison) {
    Exp* n = norm(comparison);
    // Comparisons that fold to a constant are never registered and stand as the constant BDD.
    if (n == world().program->true_exp()) return GBdd::bdd_true();
    if (n == world().program->false_exp()) return GBdd::bdd_false();
    return search.new_bdd_arg(n);
  }
};

// An empty list yields true.
GBdd all(std::initializer_list<GBdd> literals) {
  GBdd r = GBdd::bdd_true();
  for (const GBdd& l : literals) r = GBdd::bdd_and(r, l);
  return r;
}

TEST(LinearSearch, Feasibility) {
  World& w = world();
  Search s;
  GBdd x_pos = s.literal(bin(GT_n, w.x, num(0)));
  GBdd x_neg = s.literal(bin(LT_n, w.x, num(0)));
  GBdd x_ne3 = s.literal(bin(NEQ_n, w.x, num(3)));
  GBdd x_ge3 = s.literal(bin(GTE_n, w.x, num(3)));
  GBdd x_le3 = s.literal(bin(LTE_n, w.x, num(3)));
  GBdd y_pos = s.literal(bin(GT_n, w.y, num(0)));
  // In every test here all literals are registered before number_and_build, and queries come only
  // after it.
  s.search.number_and_build();
  // Six distinct conditions: x > 0, x < 0, x = 3 (whose negation gives x <> 3), x >= 3, x <= 3 and
  // y > 0.
  EXPECT_EQ(s.search.nb_linear_conditions(), 6);  // x <> 3 is the negation of x - 3 = 0
  EXPECT_FALSE(s.search.is_feasible(all({x_pos, x_neg})));
  // The same query is asked twice and must give the same answer both times.
  EXPECT_FALSE(s.search.is_feasible(all({x_pos, x_neg})));
  EXPECT_FALSE(s.search.is_feasible(all({x_pos, x_neg, y_pos})));
  // Over the integers, x <> 3, x >= 3 and x <= 3 together leave no value.
  EXPECT_FALSE(s.search.is_feasible(all({x_ne3, x_ge3, x_le3})));
  EXPECT_TRUE(s.search.is_feasible(all({x_ne3, x_ge3})));
  EXPECT_TRUE(s.search.is_feasible(all({x_ne3, x_le3})));
  // x = 3 with x > 0 and x < 3 is contradictory.
  EXPECT_FALSE(s.search.is_feasible(all({!x_ne3, x_pos, !x_ge3})));
  EXPECT_TRUE(s.search.is_feasible(all({x_pos, y_pos, !x_neg})));
  EXPECT_TRUE(s.search.is_feasible(GBdd::bdd_true()));
  EXPECT_EQ(s.search.classes().size(), 2u);
}

TEST(LinearSearch, SimplifyAndRestrict) {
  World& w = world();
  Search s;
  GBdd a = s.literal(bin(GT_n, w.z, num(0)));
  GBdd b = s.literal(bin(LT_n, w.z, num(0)));
  s.search.number_and_build();
  // not (z > 0 and z < 0) holds on every feasible path.
  EXPECT_EQ(s.search.linear_simplify(!GBdd::bdd_and(a, b)), GBdd::bdd_true());
  EXPECT_EQ(s.search.linear_simplify(a), a);
  // Restrict removes the infeasible path, leaving false for the contradiction and leaving the
  // satisfiable disjunction unchanged.
  EXPECT_EQ(s.search.linear_restrict(GBdd::bdd_and(a, b)), GBdd::bdd_false());
  EXPECT_EQ(s.search.linear_restrict(GBdd::bdd_or(a, b)), GBdd::bdd_or(a, b));
}

TEST(LinearSearch, GlobalAssertion) {
  World& w = world();
  Search s(true);
  GBdd ge0 = s.literal(bin(GTE_n, w.x, num(0)));
  GBdd gt5 = s.literal(bin(GT_n, w.x, num(5)));
  GBdd y1 = s.literal(bin(EQUAL_n, w.y, num(1)));
  s.search.number_and_build();
  ASSERT_EQ(s.search.classes().size(), 2u);
  GBdd x_class = s.search.classes()[0].assertion;
  // The class over x forbids only the infeasible pairing x < 0 with x > 5.
  EXPECT_EQ(x_class, !GBdd::bdd_and(!ge0, gt5));
  // y = 1 is alone in its class, so that class forbids nothing.
  EXPECT_EQ(s.search.classes()[1].assertion, GBdd::bdd_true());
  EXPECT_EQ(s.search.linear_assertion(), x_class);
  // In global mode this cube counts as feasible; only the assertion excludes it.
  EXPECT_TRUE(s.search.is_feasible(all({!ge0, gt5})));  // with "-global" the assertion does the work
  (void)y1;
}

TEST(LinearSearch, RealsOnOneLine) {
  World& w = world();
  Search s(true);
  Exp* sum = bin(PLUS_n, w.r, w.s);
  GBdd gt = s.literal(bin(GT_n, sum, real(1.0f)));
  GBdd lt = s.literal(bin(LT_n, sum, real(1.0f)));
  GBdd eq = s.literal(bin(EQUAL_n, sum, real(1.0f)));
  s.search.number_and_build();
  GBdd a = s.search.linear_assertion();
  // The assertion rules out every pair of the three exclusive relations of r + s to 1.
  for (auto [p, q] : {std::pair{gt, lt}, std::pair{gt, eq}, std::pair{lt, eq}})
    EXPECT_FALSE(GBdd::test_and(a, GBdd::bdd_and(p, q)));
  // A single relation on its own remains consistent with the assertion.
  EXPECT_TRUE(GBdd::test_and(a, gt));
}

TEST(LinearSearchDeath, CoefficientBeyondThePolyhedra) {
  World& w = world();
  // x > -2^31 stands as not (-x - 2^31 >= 0); its negative row needs 2^31.
  EXPECT_EXIT(AS_PROGRAM({
                Search s;
                s.literal(bin(GTE_n, bin(TIMES_n, w.x, num(-2147483647 - 1)), num(0)));
                s.search.number_and_build();
              }),
              testing::ExitedWithCode(1), "long int '2147483648' too big for the current polyedra package");
}

// Random conjunctions of literals over three variables against exact
// Fourier-Motzkin: the answer is the reference's, including strictness and
// the two alternatives of "<>".
TEST(LinearSearch, RandomConjunctionsAgainstExactReference) {
  World& w = world();
  std::mt19937 rng(99);
  Exp* vars[] = {w.x, w.y, w.z};
  // Each round registers five random conditions b + Σ k·v op 0, with b in -5..5 and each k in
  // -3..3, and keeps their coefficients for the reference.
  for (int round = 0; round < 30; round++) {
    Search s;
    struct Cond {
      std::vector<mpz_class> a;
      mpz_class b;
      OperatorCode op;
      GBdd literal;
    };
    std::vector<Cond> conds;
    for (int i = 0; i < 5; i++) {
      Cond c;
      Exp* e = num(int(rng() % 11) - 5);
      c.b = int(e->op == CONST_n ? w.program->ident_info(e->ident)->int_value() : 0);
      for (Exp* v : vars) {
        int k = int(rng() % 7) - 3;
        c.a.push_back(k);
        e = bin(PLUS_n, e, bin(TIMES_n, num(k), v));
      }
      static const OperatorCode ops[] = {EQUAL_n, NEQ_n, GTE_n, GT_n, LTE_n, LT_n};
      c.op = ops[rng() % 6];
      c.literal = s.literal(bin(c.op, e, num(0)));
      conds.push_back(c);
    }
    s.search.number_and_build();
    for (int t = 0; t < 20; t++) {
      GBdd cube = GBdd::bdd_true();
      std::vector<std::vector<reftest::Row>> alternatives{{}};
      for (Cond& c : conds) {
        // 0 takes the literal, 1 its negation, 2 leaves the condition out of the cube.
        int pick = int(rng() % 3);
        if (pick == 2) continue;
        bool positive = pick == 0;
        cube = GBdd::bdd_and(cube, positive ? c.literal : !c.literal);
        // A folded literal still enters the cube but adds no rows. A false one makes the cube
        // false, which is skipped below.
        if (c.literal == GBdd::bdd_true() || c.literal == GBdd::bdd_false()) continue;
        // The literal's truth as rows: L op 0 holds, or does not.
        auto negate = [](reftest::Row r) {
          for (auto& v : r.a) v = -v;
          r.b = -r.b;
          return r;
        };
        // The row stands for L = Σ a·v + b. Each case below writes the literal's truth as rows
        // over L, for example not (L >= 0) as -L > 0.
        reftest::Row l{c.a, c.b, reftest::Rel::Ge};
        std::vector<std::vector<reftest::Row>> options;
        auto rel = [&](reftest::Row r, reftest::Rel k) {
          r.rel = k;
          return r;
        };
        bool holds = positive;
        switch (c.op) {
          case EQUAL_n:
          case NEQ_n:
            if (holds == (c.op == EQUAL_n))
              options = {{rel(l, reftest::Rel::Eq)}};
            else
              options = {{rel(l, reftest::Rel::Gt)}, {rel(negate(l), reftest::Rel::Gt)}};
            break;
          case GTE_n:
            options = {{holds ? rel(l, reftest::Rel::Ge) : rel(negate(l), reftest::Rel::Gt)}};
            break;
          case GT_n:
            options = {{holds ? rel(l, reftest::Rel::Gt) : rel(negate(l), reftest::Rel::Ge)}};
            break;
          case LTE_n:
            options = {{holds ? rel(negate(l), reftest::Rel::Ge) : rel(l, reftest::Rel::Gt)}};
            break;
          default:
            options = {{holds ? rel(negate(l), reftest::Rel::Gt) : rel(l, reftest::Rel::Ge)}};
            break;
        }
        // Alternatives combine as a cross product: two negated equalities give four row sets.
        std::vector<std::vector<reftest::Row>> next;
        for (const auto& base : alternatives)
          for (const auto& o : options) {
            next.push_back(base);
            next.back().insert(next.back().end(), o.begin(), o.end());
          }
        alternatives = next;
      }
      if (cube == GBdd::bdd_false()) continue;
      bool expected = false;
      // The cube is feasible when at least one alternative is feasible for the reference.
      for (const auto& rows : alternatives) expected = expected || reftest::feasible(rows);
      EXPECT_EQ(s.search.is_feasible(cube), expected) << "round " << round << " cube " << t;
    }
  }
}

}  // namespace
