/*
 * Checks that NetCtr builds shared nodes: each builder returns the node already made for the same
 * operator, operands and extra field, and binary builders also match swapped operands for
 * commutative operators. Linear combinations are put in canonical form: repeated operands are
 * merged, zero terms dropped and terms ordered by their operands' creation, and the caller's
 * arrays are rewritten to match. update fills a blank node from another one, put_in_hash_tab
 * enters an existing node so later builders find it, and misuse raises internal errors.
 */
#include "eclib/netctr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eclib/net.h"
#include "tests/as_program.h"

using ::testing::ExitedWithCode;

namespace {

// A network with int inputs x, y, z and bool inputs a, b.
struct Fixture {
  SymbolTable symbols;
  Net net{&symbols};
  // ctr is declared after net and is given its address, so net is built first.
  NetCtr ctr{&net};
  Exp *x, *y, *z, *a, *b;

  // Declares an input on the base clock and returns the node that refers to it.
  Exp* input(const char* name, EcType* t) {
    int s = symbols.intern("%s", name);
    net.declare_input(s, t, net.base_clock());
    return net.ident_info(s)->ref;
  }
  Fixture() {
    x = input("x", net.int_type());
    y = input("y", net.int_type());
    z = input("z", net.int_type());
    a = input("a", net.bool_type());
    b = input("b", net.bool_type());
  }
  // The symbol text of the node's identifier, used to check literal names.
  std::string name(Exp* e) { return symbols.name(e->ident); }
};

}  // namespace

TEST(NetCtr, BinaryMatchesSwappedOperandsOnlyForCommutativeCodes) {
  Fixture f;
  struct Case {
    OperatorCode op;
    bool commutative;
  };
  const Case cases[] = {{AND_n, true},   {OR_n, true},   {XOR_n, true},   {EQUAL_n, true},
                        {NEQ_n, true},   {PLUS_n, true}, {TIMES_n, true}, {MINUS_n, false},
                        {IMPL_n, false}, {LT_n, false},  {DIV_n, false},  {ARROW_n, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(op_name(c.op));
    Exp* ab = f.ctr.make_binary(c.op, f.a, f.b);
    EXPECT_EQ(ab->op, c.op);
    EXPECT_EQ(ab->args[0], f.a);
    EXPECT_EQ(ab->args[1], f.b);
    // Building the same node again returns the first one.
    EXPECT_EQ(f.ctr.make_binary(c.op, f.a, f.b), ab);
    Exp* ba = f.ctr.make_binary(c.op, f.b, f.a);
    // The swapped operands find the first node only for the commutative operators.
    EXPECT_EQ(ba == ab, c.commutative);
  }
  // same operands under another operator are another node
  EXPECT_NE(f.ctr.make_binary(AND_n, f.a, f.b), f.ctr.make_binary(OR_n, f.a, f.b));
}

TEST(NetCtr, UnaryTernaryAndNarySharing) {
  Fixture f;
  Exp* n = f.ctr.make_unary(UMINUS_n, f.x);
  EXPECT_EQ(f.ctr.make_unary(UMINUS_n, f.x), n);
  EXPECT_NE(f.ctr.make_unary(LAST_n, f.x), n);
  // the extra field tells projections and calls apart
  Exp* p1 = f.ctr.make_unary_int(PROJ_n, f.x, 1);
  EXPECT_EQ(f.ctr.make_unary_int(PROJ_n, f.x, 1), p1);
  EXPECT_NE(f.ctr.make_unary_int(PROJ_n, f.x, 2), p1);
  EXPECT_EQ(p1->extra, 1);
  Exp* i = f.ctr.make_ternary(IF_n, f.a, f.x, f.y);
  EXPECT_EQ(f.ctr.make_ternary(IF_n, f.a, f.x, f.y), i);
  // Ternary operands are matched in order, so swapping the branches gives another node.
  EXPECT_NE(f.ctr.make_ternary(IF_n, f.a, f.y, f.x), i);
  Exp* ops3[] = {f.a, f.b, f.a};
  Exp* d3 = f.ctr.make_nary(DIESE_n, 3, ops3);
  EXPECT_EQ(f.ctr.make_nary(DIESE_n, 3, ops3), d3);
  EXPECT_NE(f.ctr.make_nary(DIESE_n, 2, ops3), d3);  // a prefix is another node
  EXPECT_NE(f.ctr.make_nary(NOR_n, 3, ops3), d3);
  Exp* ops3b[] = {f.b, f.a, f.a};
  EXPECT_NE(f.ctr.make_nary(DIESE_n, 3, ops3b), d3);  // n-ary operands keep their order
  // more than 16 operands: the hash reads 16 of them, the match reads all
  std::vector<Exp*> many(20, f.a), other(20, f.a);
  other[0] = f.b;
  Exp* m = f.ctr.make_nary(TUPLE_n, 20, many.data());
  EXPECT_EQ(f.ctr.make_nary(TUPLE_n, 20, many.data()), m);
  EXPECT_NE(f.ctr.make_nary(TUPLE_n, 20, other.data()), m);
}

TEST(NetCtr, MakeNot) {
  Fixture f;
  // make_not folds constants, true to false and false to true, while nil stays nil.
  EXPECT_EQ(f.ctr.make_not(f.ctr.true_exp()), f.ctr.false_exp());
  EXPECT_EQ(f.ctr.make_not(f.ctr.false_exp()), f.ctr.true_exp());
  EXPECT_EQ(f.ctr.make_not(f.ctr.nil_exp()), f.ctr.nil_exp());
  Exp* na = f.ctr.make_not(f.a);
  EXPECT_EQ(na->op, NOT_n);
  // make_not shares its NOT node with make_unary, and negating that node gives back the operand.
  EXPECT_EQ(na, f.ctr.make_unary(NOT_n, f.a));
  EXPECT_EQ(f.ctr.make_not(na), f.a);
}

TEST(NetCtr, Literals) {
  Fixture f;
  Exp* m4 = f.ctr.int_const(-4);
  EXPECT_EQ(m4->op, CONST_n);
  EXPECT_EQ(f.name(m4), "-4");
  // int_const goes through the decimal text, so it returns the same node as int_literal on "-4".
  EXPECT_EQ(m4, f.net.int_literal(f.symbols.intern("-4")));
  EXPECT_EQ(f.ctr.int_const(-4), m4);
  EXPECT_EQ(f.net.ident_info(m4->ident)->int_value(), -4);
  Exp* r = f.ctr.real_const(3.75f);
  // Real constants are named in six-decimal form, so 3.75 is named "3.750000".
  EXPECT_EQ(f.name(r), "3.750000");
  EXPECT_EQ(f.net.ident_info(r->ident)->real_value(), 3.75f);
  EXPECT_EQ(f.ctr.real_const(3.75f), r);
}

TEST(NetCtr, IntegerCombinationsAreCanonical) {
  Fixture f;
  // (x, y, x) with (2, 3, -2) + 5: the x terms cancel
  Exp* ops[] = {f.x, f.y, f.x};
  int32_t coefs[] = {2, 3, -2};
  // The x terms give 2 - 2 = 0 and are dropped, leaving 3*y + 5, and the caller's arrays now start
  // with y and 3.
  Exp* c = f.ctr(ICL_n, 3, ops, coefs, 5);
  EXPECT_EQ(c->op, ICL_n);
  ASSERT_EQ(c->arity, 1);
  EXPECT_EQ(c->args[0], f.y);
  EXPECT_EQ(c->int_coefs[0], 3);
  EXPECT_EQ(c->int_const, 5);
  EXPECT_EQ(ops[0], f.y);
  EXPECT_EQ(coefs[0], 3);

  // the same combination written in any order and split is the same node
  struct Terms {
    std::vector<Exp*> ops;
    std::vector<int32_t> coefs;
    int32_t constant;
  };
  Exp* ref = nullptr;
  const Terms same[] = {
      {{f.x, f.z}, {2, -1}, 7}, {{f.z, f.x}, {-1, 2}, 7}, {{f.z, f.x, f.y, f.x, f.y}, {-1, 1, 4, 1, -4}, 7}};
  for (const Terms& t : same) {
    // The builder rewrites the arrays it is given, so each case works on a copy.
    Terms w = t;
    // In the third case z keeps -1, x adds up to 1 + 1 = 2 and y to 4 - 4 = 0, so it reduces to
    // the first case.
    Exp* e = f.ctr(ICL_n, static_cast<int>(w.ops.size()), w.ops.data(), w.coefs.data(), w.constant);
    if (!ref) ref = e;
    EXPECT_EQ(e, ref);
    // terms in creation order of the operands: x before z
    ASSERT_EQ(e->arity, 2);
    EXPECT_EQ(e->args[0], f.x);
    EXPECT_EQ(e->int_coefs[0], 2);
    EXPECT_EQ(e->args[1], f.z);
    EXPECT_EQ(e->int_coefs[1], -1);
    EXPECT_EQ(w.ops[0], f.x);
    EXPECT_EQ(w.ops[1], f.z);
  }
  // another constant or coefficient is another node
  Exp* o1[] = {f.x, f.z};
  int32_t c1[] = {2, -1};
  EXPECT_NE(f.ctr(ICL_n, 2, o1, c1, 8), ref);
  int32_t c2[] = {2, 1};
  Exp* o2[] = {f.x, f.z};
  EXPECT_NE(f.ctr(ICL_n, 2, o2, c2, 7), ref);
  // all terms cancel: the constant alone
  Exp* o3[] = {f.x, f.x};
  int32_t c3[] = {1, -1};
  // With every term gone the node holds the constant alone, and it is the same node as a call with
  // no operands.
  Exp* k = f.ctr(ICL_n, 2, o3, c3, 4);
  EXPECT_EQ(k->arity, 0);
  EXPECT_EQ(k->int_const, 4);
  EXPECT_EQ(f.ctr(ICL_n, 0, o3, c3, 4), k);
}

// Combinations over the same operands that differ only in their constant or
// coefficients (x + 1, x + 2, ... of a chain of integer locals) spread over
// the buckets instead of sharing one chain that every lookup walks.
TEST(NetCtr, CombinationsSpreadByConstantAndCoefficients) {
  Fixture f;
  // NB_BUCKETS rounds of three kinds: x + k, k*x + y and z + k/3.
  const int n = NetCtr::NB_BUCKETS;
  for (int k = 0; k < n; k++) {
    Exp* o1[] = {f.x};
    int32_t c1[] = {1};
    f.ctr(ICL_n, 1, o1, c1, k);
    Exp* o2[] = {f.x, f.y};
    int32_t c2[] = {k, 1};
    f.ctr(ICL_n, 2, o2, c2, 0);
    Exp* o3[] = {f.z};
    Fract c3[] = {Fract(1)};
    f.ctr(RCL_n, 1, o3, c3, Fract(k, 3));
  }
  size_t longest = 0;
  // An empty bucket is null and counts as 0.
  for (CountedList* b : f.ctr.buckets) longest = std::max(longest, b ? static_cast<size_t>(b->count()) : 0);
  EXPECT_LT(longest, 16u);
}

TEST(NetCtr, RealCombinations) {
  Fixture f;
  Exp* ops[] = {f.y, f.x, f.y};
  Fract coefs[] = {Fract(1, 2), Fract(3), Fract(1, 2)};
  // x comes before y in creation order, and y's two halves add up to 1.
  Exp* c = f.ctr(RCL_n, 3, ops, coefs, Fract(-3, 2));
  EXPECT_EQ(c->op, RCL_n);
  ASSERT_EQ(c->arity, 2);
  EXPECT_EQ(c->args[0], f.x);
  EXPECT_EQ(c->fract_coefs[0], Fract(3));
  EXPECT_EQ(c->args[1], f.y);
  EXPECT_EQ(c->fract_coefs[1], Fract(1, 1));  // 1/2 + 1/2
  EXPECT_EQ(c->fract_const, Fract(-3, 2));
  Exp* ops2[] = {f.x, f.y};
  Fract coefs2[] = {Fract(3), Fract(1)};
  // The canonical form written out directly finds the same node.
  EXPECT_EQ(f.ctr(RCL_n, 2, ops2, coefs2, Fract(-3, 2)), c);
  Exp* ops3[] = {f.x, f.y};
  Fract coefs3[] = {Fract(3), Fract(1)};
  // Only the constant differs, 3/2 against -3/2, and that gives another node.
  EXPECT_NE(f.ctr(RCL_n, 2, ops3, coefs3, Fract(3, 2)), c);
}

TEST(NetCtr, UpdateAndHashTable) {
  Fixture f;
  // new_node does not enter the node in the table, so src is invisible to the builders.
  Exp* src = f.net.new_node(AND_n, f.a, f.b);
  src->number = 7;
  src->ident = f.a->ident;
  Exp* t = f.ctr.new_exp();
  uint64_t serial = t->serial;
  // update copies op, args, number and ident, but t keeps its own serial.
  f.ctr.update(t, src);
  EXPECT_EQ(t->op, AND_n);
  EXPECT_EQ(t->args, src->args);
  EXPECT_EQ(t->number, 7);
  EXPECT_EQ(t->ident, f.a->ident);
  EXPECT_EQ(t->serial, serial);
  f.ctr.put_in_hash_tab(t);
  // entered nodes are found by the builder, also with swapped operands
  EXPECT_EQ(f.ctr.make_binary(AND_n, f.b, f.a), t);
  Exp* u = f.net.new_node(PROJ_n, f.x, 2);
  f.ctr.put_in_hash_tab(u);
  // A projection is matched by its operand and its extra field, here 2.
  EXPECT_EQ(f.ctr.make_unary_int(PROJ_n, f.x, 2), u);
}

TEST(NetCtrDeath, InternalErrors) {
  Fixture f;
  Exp* ops[] = {f.x};
  int32_t ic[] = {1};
  Fract fc[] = {Fract(1)};
  // The int-coefficient overload requires ICL_n and the Fract overload requires RCL_n; a
  // mismatched operator is an internal error.
  EXPECT_EXIT(AS_PROGRAM(f.ctr(RCL_n, 1, ops, ic, 0)), ExitedWithCode(1),
              "^Sorry, Internal Error :\nNetCtr::operator\\(\\) ICL_n was expected\n$");
  EXPECT_EXIT(AS_PROGRAM(f.ctr(ICL_n, 1, ops, fc, Fract(0))), ExitedWithCode(1),
              "^Sorry, Internal Error :\nNetCtr::operator\\(\\) RCL_n was expected\n$");
  Exp* done = f.ctr.make_unary(NOT_n, f.a);
  // done is already a built NOT node, so update refuses to fill it again.
  EXPECT_EXIT(AS_PROGRAM(f.ctr.update(done, f.a)), ExitedWithCode(1),
              "^Sorry, Internal Error :\nfile 'netctr':\nbuild_net : NetCtr::update : already "
              "updated expression\n$");
  // Input nodes cannot be entered in the table.
  EXPECT_EXIT(AS_PROGRAM(f.ctr.put_in_hash_tab(f.x)), ExitedWithCode(1),
              "^Sorry, Internal Error :\nfile 'netctr' :\nNetCtr::put_in_hash_tab : unexpected "
              "'INPUT_n' expression\n$");
}
