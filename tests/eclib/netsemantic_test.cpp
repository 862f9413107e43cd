/*
 * Checks the constant folding and identity rewrites of NetSemantic::apply over nodes built by one
 * NetCtr, and the list of equalities it records when recording is on. The fixture declares an int
 * input x and a real input r on the base clock. Expected results are compared by pointer, so the
 * tests rely on the builder returning the same node for the same operator and operands. The last
 * two tests check that only rewrites which change a node are recorded, newest first, and that a
 * derived pass overriding rewrite still has its results recorded by apply.
 */
#include "eclib/netsemantic.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "eclib/net.h"
#include "eclib/netctr.h"

namespace {

// Members are declared in this order because each is constructed from a pointer to the one before
// it.
struct Fixture {
  SymbolTable symbols;
  Net net{&symbols};
  NetCtr ctr{&net};
  // The second argument 0 turns equality recording off, which the end of DefaultFolding checks.
  NetSemantic sem{&ctr, 0};
  Exp *x, *r;

  Fixture() {
    int s = symbols.intern("x");
    net.declare_input(s, net.int_type(), net.base_clock());
    // The identifier's ref is the node that stands for the input, so cases can compare against it
    // by pointer.
    x = net.ident_info(s)->ref;
    s = symbols.intern("r");
    net.declare_input(s, net.real_type(), net.base_clock());
    r = net.ident_info(s)->ref;
  }
  // Each call builds the constant through the builder, so i(-2) in a case is the same node a fold
  // to -2 returns.
  Exp* i(int k) { return ctr.int_const(k); }
  Exp* f(float v) { return ctr.real_const(v); }
  Exp* bin(OperatorCode op, Exp* a, Exp* b) { return ctr.make_binary(op, a, b); }
};

}  // namespace

TEST(NetSemantic, DefaultFolding) {
  Fixture t;
  Exp* T = t.net.true_exp();
  Exp* F = t.net.false_exp();
  struct Case {
    const char* what;
    Exp* node;
    Exp* expected;  // null: the node itself
  };
  // Comparisons fold only for two int constants, while equality, reals, multiplication and mixed
  // int and real operands come back unchanged. Integer sums and differences wrap, e.g. INT_MAX + 1
  // gives INT_MIN. A zero operand is dropped, except that 0 - x becomes the unary minus of x.
  const Case cases[] = {
      {"3 >= 3", t.bin(GTE_n, t.i(3), t.i(3)), T},
      {"2 >= 3", t.bin(GTE_n, t.i(2), t.i(3)), F},
      {"2 > 3", t.bin(GT_n, t.i(2), t.i(3)), F},
      {"-1 > -2", t.bin(GT_n, t.i(-1), t.i(-2)), T},
      {"3 <= 3", t.bin(LTE_n, t.i(3), t.i(3)), T},
      {"4 <= 3", t.bin(LTE_n, t.i(4), t.i(3)), F},
      {"2 < 3", t.bin(LT_n, t.i(2), t.i(3)), T},
      {"3 < 3", t.bin(LT_n, t.i(3), t.i(3)), F},
      {"2.0 > 1.0 (reals)", t.bin(GT_n, t.f(2), t.f(1)), nullptr},
      {"x > 1", t.bin(GT_n, t.x, t.i(1)), nullptr},
      {"3 = 3 (not folded)", t.bin(EQUAL_n, t.i(3), t.i(3)), nullptr},
      {"5 - 7", t.bin(MINUS_n, t.i(5), t.i(7)), t.i(-2)},
      {"0 - 0", t.bin(MINUS_n, t.i(0), t.i(0)), t.i(0)},
      {"min - 1 wraps", t.bin(MINUS_n, t.i(INT_MIN), t.i(1)), t.i(INT_MAX)},
      {"1.5 - 0.25", t.bin(MINUS_n, t.f(1.5f), t.f(0.25f)), t.f(1.25f)},
      {"0 - x", t.bin(MINUS_n, t.i(0), t.x), t.ctr.make_unary(UMINUS_n, t.x)},
      {"0.0 - r", t.bin(MINUS_n, t.f(0), t.r), t.ctr.make_unary(UMINUS_n, t.r)},
      {"x - 0", t.bin(MINUS_n, t.x, t.i(0)), t.x},
      {"r - 0.0", t.bin(MINUS_n, t.r, t.f(0)), t.r},
      {"x - 1", t.bin(MINUS_n, t.x, t.i(1)), nullptr},
      {"1 - 2.0 (mixed)", t.bin(MINUS_n, t.i(1), t.f(2)), nullptr},
      {"2 + 3", t.bin(PLUS_n, t.i(2), t.i(3)), t.i(5)},
      {"max + 1 wraps", t.bin(PLUS_n, t.i(INT_MAX), t.i(1)), t.i(INT_MIN)},
      {"1.5 + 2.25", t.bin(PLUS_n, t.f(1.5f), t.f(2.25f)), t.f(3.75f)},
      {"x + 0", t.bin(PLUS_n, t.x, t.i(0)), t.x},
      {"0 + x", t.bin(PLUS_n, t.i(0), t.x), t.x},
      {"r + 0.0", t.bin(PLUS_n, t.r, t.f(0)), t.r},
      {"0.0 + r", t.bin(PLUS_n, t.f(0), t.r), t.r},
      {"1 + 2.0 (mixed)", t.bin(PLUS_n, t.i(1), t.f(2)), nullptr},
      {"2 * 3 (not folded)", t.bin(TIMES_n, t.i(2), t.i(3)), nullptr},
      {"-x", t.ctr.make_unary(UMINUS_n, t.x), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exp* got = t.sem.apply(c.node);
    EXPECT_EQ(got, c.expected ? c.expected : c.node);
  }
  EXPECT_EQ(t.sem.last_equality(), nullptr);  // recording is off
  // the folded real is a literal named by its "%f" text
  Exp* sum = t.sem.apply(t.bin(PLUS_n, t.f(1.5f), t.f(2.25f)));
  EXPECT_STREQ(t.symbols.name(sum->ident), "3.750000");
}

TEST(NetSemantic, RecordsChangingRewritesNewestFirst) {
  Fixture t;
  // A second pass on the same builder with recording on, so the fixture's own pass plays no part
  // here.
  NetSemantic sem(&t.ctr, true);
  Exp* n1 = t.bin(PLUS_n, t.x, t.i(0));
  Exp* n2 = t.bin(GT_n, t.i(2), t.i(1));
  Exp* same = t.bin(GT_n, t.x, t.i(1));
  EXPECT_EQ(sem.apply(n1), t.x);
  // x > 1 has no rewrite: apply returns it unchanged and records nothing, leaving two entries
  // after three calls.
  EXPECT_EQ(sem.apply(same), same);
  EXPECT_EQ(sem.apply(n2), t.net.true_exp());
  CountedList* l = sem.last_equality();
  ASSERT_EQ(CountedList::length(l), 2);
  // The head of the list is the newest record, from n2, built as an EQUAL node over the result and
  // the original node.
  EXPECT_EQ(l->ptr<Exp>(), t.ctr.make_binary(EQUAL_n, t.net.true_exp(), n2));
  EXPECT_EQ(l->next()->ptr<Exp>(), t.ctr.make_binary(EQUAL_n, t.x, n1));
  Exp* eq = l->next()->ptr<Exp>();
  EXPECT_EQ(eq->args[0], t.x);  // result first, rewritten node second
  EXPECT_EQ(eq->args[1], n1);
}

// A derived pass replaces the rewrite; apply still records through it.
TEST(NetSemantic, VirtualRewrite) {
  struct Negate : NetSemantic {
    using NetSemantic::NetSemantic;
    // builder is the NetCtr given to the constructor. Every node becomes its negation, so apply
    // always sees a changed node and records it.
    Exp* rewrite(Exp* e) override { return builder->make_not(e); }
  };
  Fixture t;
  Negate n(&t.ctr, 1);
  Exp* a = t.bin(GT_n, t.x, t.i(1));
  Exp* na = n.apply(a);
  EXPECT_EQ(na, t.ctr.make_unary(NOT_n, a));
  EXPECT_EQ(CountedList::length(n.last_equality()), 1);
}
