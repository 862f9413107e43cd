// The expression-to-BDD translation and the enumerative automaton
// constructor, on hand-built expressions and next-state functions.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <map>
#include <vector>

#include "eclib/net.h"
#include "eclib/netctr.h"
#include "eclib/netsemantic.h"
#include "verifier/bdd_constructor.h"
#include "verifier/data_auto_ctr.h"
#include "tests/as_program.h"

namespace {

// One network for the whole process: the BDD memory is initialised once, with
// its true and false nodes as the data of the Boolean leaves.
struct World {
  SymbolTable symbols;
  Net net{&symbols};
  NetCtr ctr{&net};
  NetSemantic semantic{&ctr, 0};
  std::map<Exp*, int> vars;  // Boolean inputs standing for BDD variables

  World() {
    GBdd::init_module(10000, reinterpret_cast<GBddDatum>(net.true_exp()), reinterpret_cast<GBddDatum>(net.false_exp()));
  }
  Exp* input(const char* name, EcType* type, int var = -1) {
    int s = symbols.intern("%s", name);
    net.declare_input(s, type, net.base_clock());
    Exp* e = net.ident_info(s)->ref;
    if (var >= 0) vars[e] = var;
    return e;
  }
  Exp* lit(int k) { return ctr.int_const(k); }
};

World& world() {
  static World* w = new World;
  return *w;
}

// Boolean inputs registered in the world are BDD variables; nothing else is.
class TestCtr : public BddConstructor {
 public:
  TestCtr() : BddConstructor(&world().ctr, &world().semantic) {}

 protected:
  bool is_argument(Exp* e) override { return world().vars.count(e) != 0; }
  GBdd argument_bdd(Exp* e) override { return GBdd::ithvar(world().vars.at(e)); }
};

GBdd leaf(Exp* e) { return GBdd::leaf(reinterpret_cast<GBddDatum>(e)); }

class Translation : public testing::Test {
 protected:
  void SetUp() override {
    World& w = world();
    if (!x) {
      x = w.input("x", w.net.bool_type(), 0);
      y = w.input("y", w.net.bool_type(), 1);
      n = w.input("n", w.net.int_type());
      z = w.input("z", w.net.bool_type(), 2);
    }
  }
  Exp* bin(OperatorCode op, Exp* a, Exp* b) { return world().ctr.make_binary(op, a, b); }
  Exp* nary(OperatorCode op, std::vector<Exp*> ops) { return world().ctr.make_nary(op, int(ops.size()), ops.data()); }
  GBdd build(Exp* e) { return TestCtr().build(e); }

  static Exp *x, *y, *n, *z;
  Exp* T = world().net.true_exp();
  Exp* F = world().net.false_exp();
};
Exp *Translation::x, *Translation::y, *Translation::n, *Translation::z;

TEST_F(Translation, ImplicationShortcuts) {
  GBdd vx = GBdd::ithvar(0);
  EXPECT_EQ(build(bin(IMPL_n, x, F)), !vx);
  EXPECT_EQ(build(bin(IMPL_n, F, x)), GBdd::bdd_true());
  EXPECT_EQ(build(bin(IMPL_n, T, x)), vx);
  EXPECT_EQ(build(bin(IMPL_n, x, y)), GBdd::impl(vx, GBdd::ithvar(1)));
}

TEST_F(Translation, SameOperandAndConstants) {
  EXPECT_EQ(build(bin(EQUAL_n, n, n)), GBdd::bdd_true());
  EXPECT_EQ(build(bin(NEQ_n, n, n)), GBdd::bdd_false());
  EXPECT_EQ(build(bin(XOR_n, x, x)), GBdd::bdd_false());
  EXPECT_EQ(build(bin(AND_n, x, F)), GBdd::bdd_false());
  EXPECT_EQ(build(bin(OR_n, T, n)), GBdd::bdd_true());
  World& w = world();
  // Folded comparisons of integer constants are the Boolean constants.
  EXPECT_EQ(build(bin(GTE_n, w.lit(3), w.lit(2))), GBdd::bdd_true());
  EXPECT_EQ(build(bin(LT_n, w.lit(3), w.lit(2))), GBdd::bdd_false());
  // A comparison that does not fold is a leaf holding the comparison.
  EXPECT_EQ(build(bin(GT_n, n, w.lit(0))), leaf(w.ctr.make_binary(GT_n, n, w.lit(0))));
}

TEST_F(Translation, NaryOperatorsOfOneOperand) {
  GBdd vx = GBdd::ithvar(0);
  EXPECT_EQ(build(nary(DIESE_n, {x})), GBdd::bdd_true());
  EXPECT_EQ(build(nary(NOR_n, {x})), !vx);
  EXPECT_EQ(build(nary(EXACTONE, {x})), vx);
}

TEST_F(Translation, NaryOperatorsAgainstTruthTables) {
  GBdd nor = build(nary(NOR_n, {x, y, z}));
  GBdd diese = build(nary(DIESE_n, {x, y, z}));
  GBdd one = build(nary(EXACTONE, {x, y, z}));
  for (int v = 0; v < 8; v++) {
    int count = (v & 1) + (v >> 1 & 1) + (v >> 2 & 1);
    auto val = [v](int var) { return (v >> var) & 1; };
    EXPECT_EQ(nor.eval_bool(val), count == 0) << v;
    EXPECT_EQ(diese.eval_bool(val), count <= 1) << v;
    EXPECT_EQ(one.eval_bool(val), count == 1) << v;
  }
}

// Numeric values end in leaves built and folded at the leaves.
TEST_F(Translation, MultiTerminalValues) {
  World& w = world();
  Exp* choice = w.ctr.make_ternary(IF_n, x, w.lit(1), w.lit(2));
  GBdd vx = GBdd::ithvar(0);
  EXPECT_EQ(build(choice), GBdd::ite(vx, leaf(w.lit(1)), leaf(w.lit(2))));
  EXPECT_EQ(build(bin(PLUS_n, choice, w.lit(1))), GBdd::ite(vx, leaf(w.lit(2)), leaf(w.lit(3))));
  EXPECT_EQ(build(bin(GTE_n, choice, w.lit(2))), !vx);
  EXPECT_EQ(build(bin(EQUAL_n, choice, choice)), GBdd::bdd_true());
  // if-then-else with equal branches never tests its condition.
  EXPECT_EQ(build(w.ctr.make_ternary(IF_n, y, n, n)), leaf(n));
  EXPECT_EQ(build(w.ctr.make_unary(UMINUS_n, choice)),
            GBdd::ite(vx, leaf(w.ctr.make_unary(UMINUS_n, w.lit(1))), leaf(w.ctr.make_unary(UMINUS_n, w.lit(2)))));
}

TEST_F(Translation, UnexpectedOperator) {
  Exp* pre = world().ctr.make_unary(PRE_n, x);
  EXPECT_EXIT(AS_PROGRAM(build(pre)), testing::ExitedWithCode(1), "BddConstructor: unexpected operator PRE_n");
}

// A chain as deep as a program of 100,000 locals gives is translated with a
// stack of 1 MB: the translation does not recurse on the nesting.
TEST_F(Translation, NestingDeeperThanTheStack) {
  Exp* e = x;
  GBdd expected = build(x);
  for (int i = 0; i < 100000; i++) {
    Exp* o = i % 3 ? y : z;
    e = bin(i % 2 ? AND_n : OR_n, e, o);
    expected = i % 2 ? GBdd::bdd_and(expected, build(o)) : GBdd::bdd_or(expected, build(o));
  }
  auto run = [&] {
    rlimit stack;
    getrlimit(RLIMIT_STACK, &stack);
    stack.rlim_cur = size_t(1) << 20;
    setrlimit(RLIMIT_STACK, &stack);
    std::exit(build(e) == expected ? 0 : 3);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// ------------------------------------------------------------- automaton

// State variables on BDD variables 0 .. n-1 and conditions after them, unless
// a numbering is given.
class FakeParam : public AutoCtrParam {
 public:
  int n = 0, c = 0;
  std::vector<GBdd> next;
  std::vector<GBdd> asserts{GBdd::bdd_true()};
  BitSet init{0};
  std::vector<int> sv_var;  // BDD variable of each state variable
  bool fatal = true, record = false;

  int nb_statevars() override { return n; }
  int nb_assertions() override { return int(asserts.size()); }
  int nb_conditions() override { return c; }
  GBdd* next_state_functions() override { return next.data(); }
  GBdd* assertion_bdds() override { return asserts.data(); }
  GBdd assertion() override {
    GBdd a = GBdd::bdd_true();
    for (const GBdd& x : asserts) a = GBdd::bdd_and(a, x);
    return a;
  }
  BitSet* initial_state() override { return &init; }
  int statevar_var(int k) override { return sv_var.empty() ? k - 1 : sv_var[k - 1]; }
  int last_statevar_var() override { return statevar_var(n); }
  int statevar_of_var(int v) override {
    for (int k = 1; k <= n; k++)
      if (statevar_var(k) == v) return k;
    return 0;
  }
  bool fatal_non_causal() override { return fatal; }
  bool record_predecessors() override { return record; }
  bool checks_feasibility() override { return false; }
};

GBdd var(int v) { return GBdd::ithvar(v); }
GBdd num(int s) { return GBdd::leaf(GBddDatum(s)); }

std::vector<int> bits_of(DataAutoCtr&, const uint32_t* bits, int n) {
  std::vector<int> out;
  for (int k = 1; k <= n; k++) out.push_back(BitVectorTable::test(bits, k));
  return out;
}

class Automaton : public testing::Test {
 protected:
  void SetUp() override { world(); }
};

// The then side of each condition is explored first, so the valuations with
// earlier conditions true are numbered first.
TEST_F(Automaton, SuccessorsAreNumberedThenFirst) {
  FakeParam p;
  p.n = 2;
  p.c = 2;
  p.next = {var(2), var(3)};
  p.init = BitSet(2);
  DataAutoCtr a(100, &p);
  int number;
  const uint32_t* bits;
  GBdd d;
  ASSERT_TRUE(a.next_state(number, bits, d));
  EXPECT_EQ(number, 0);
  EXPECT_EQ(d, GBdd::ite(var(2), GBdd::ite(var(3), num(1), num(2)), GBdd::ite(var(3), num(3), num(0))));
  EXPECT_EQ(a.nb_transitions(), 4);
  std::vector<std::vector<int>> states;
  states.push_back(bits_of(a, bits, 2));
  while (a.next_state(number, bits, d)) states.push_back(bits_of(a, bits, 2));
  EXPECT_EQ(states, (std::vector<std::vector<int>>{{0, 0}, {1, 1}, {1, 0}, {0, 1}}));
  EXPECT_EQ(a.nb_states(), 4);
  EXPECT_EQ(a.nb_transitions(), 16);
}

// Valuations that violate the assertion have no successor; a condition whose
// one side has none is not tested.
TEST_F(Automaton, IllegalValuationsAreDontCares) {
  FakeParam p;
  p.n = 1;
  p.c = 2;
  p.next = {var(2)};
  p.asserts = {!GBdd::bdd_and(var(1), var(2)), GBdd::bdd_true()};
  p.init = BitSet(1);
  p.init.add(1);
  DataAutoCtr a(100, &p);
  int number;
  const uint32_t* bits;
  GBdd d;
  ASSERT_TRUE(a.next_state(number, bits, d));
  EXPECT_EQ(bits_of(a, bits, 1), std::vector<int>{1});
  // Where the first condition holds the assertion forbids the second, which
  // is then not tested at all.
  EXPECT_EQ(d, GBdd::ite(var(1), num(1), GBdd::ite(var(2), num(0), num(1))));
  EXPECT_EQ(a.nb_transitions(), 3);
}

TEST_F(Automaton, CofactorStateKeepsConditionsInAnyOrder) {
  // State variables on BDD variables 0 and 2, a condition on variable 1.
  FakeParam p;
  p.n = 2;
  p.c = 1;
  p.sv_var = {0, 2};
  p.next = {GBdd::bdd_true(), GBdd::bdd_false()};
  p.init = BitSet(2);
  DataAutoCtr a(10, &p);
  GBdd f = GBdd::ite(var(0), GBdd::ite(var(1), var(2), !var(2)), var(1));
  BitVectorTable t(2, 1);
  t.clear_current();
  t.set_current(1);
  EXPECT_EQ(a.cofactor_state(f, t.current()), !var(1));
  t.set_current(2);
  EXPECT_EQ(a.cofactor_state(f, t.current()), var(1));
  EXPECT_EQ(a.state_cube(t.current()), GBdd::bdd_and(var(0), var(2)));
}

TEST_F(Automaton, PredecessorIsTheFirstExplored) {
  FakeParam p;
  p.n = 2;
  p.c = 1;
  p.record = true;
  // A two-bit shift of the input: state (b1, b2) goes to (c, b1).
  p.next = {var(2), var(0)};
  p.init = BitSet(2);
  DataAutoCtr a(100, &p);
  int number;
  const uint32_t* bits;
  GBdd d;
  while (a.next_state(number, bits, d)) {
  }
  int pred = -1;
  ASSERT_NE(a.predecessor(1, pred), nullptr);  // (1, 0), from state 0 with c
  EXPECT_EQ(pred, 0);
  EXPECT_EQ(*a.predecessor(1, pred), var(2));
  ASSERT_NE(a.predecessor(2, pred), nullptr);  // (1, 1), first reached from state 1
  EXPECT_EQ(pred, 1);
  EXPECT_EQ(a.predecessor(0, pred) != nullptr, true);  // state 0 is re-entered from itself
}

TEST_F(Automaton, Limits) {
  FakeParam p;
  p.n = 1;
  p.c = 1;
  p.next = {var(1)};
  p.init = BitSet(1);
  EXPECT_EXIT(AS_PROGRAM({
                DataAutoCtr a(1, &p);
                int number;
                const uint32_t* bits;
                GBdd d;
                a.next_state(number, bits, d);
              }),
              testing::ExitedWithCode(1), "Sorry, too much states");
  FakeParam none;
  EXPECT_EXIT(AS_PROGRAM(DataAutoCtr(10, &none)), testing::ExitedWithCode(1), "at least one state variable expected");
}

TEST_F(Automaton, StateWithoutLegalInput) {
  FakeParam p;
  p.n = 1;
  p.c = 1;
  p.next = {GBdd::bdd_true()};
  p.asserts = {GBdd::ite(var(0), GBdd::bdd_false(), GBdd::bdd_true())};
  p.init = BitSet(1);
  p.fatal = false;
  DataAutoCtr a(10, &p);
  int number;
  const uint32_t* bits;
  GBdd d;
  ASSERT_TRUE(a.next_state(number, bits, d));
  ASSERT_TRUE(a.next_state(number, bits, d));
  EXPECT_EQ(d, GBdd::undefined());
  EXPECT_EQ(a.assertion_in_state(bits), GBdd::bdd_false());
  p.fatal = true;
  EXPECT_EXIT(AS_PROGRAM(a.assertion_in_state(bits)), testing::ExitedWithCode(1), "non causal boolean assertions");
}

TEST_F(Automaton, ImageOfASet) {
  FakeParam p;
  p.n = 2;
  p.c = 1;
  p.next = {var(2), var(0)};  // (b1, b2) -> (c, b1)
  p.init = BitSet(2);
  DataAutoCtr a(10, &p);
  // From {b1 = 1}: (c, 1) for every c.
  EXPECT_EQ(a.image(var(0)), var(1));
  // From {b1 = 0, b2 = 0}: (c, 0).
  EXPECT_EQ(a.image(GBdd::bdd_and(!var(0), !var(1))), !var(1));
  EXPECT_EQ(a.image(GBdd::bdd_true()), GBdd::bdd_true());
}

}  // namespace
