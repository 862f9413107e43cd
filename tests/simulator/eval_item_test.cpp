// The interpreter items on hand-built graphs.
#include "simulator/eval_item.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/as_program.h"

namespace {

// Hand-built graphs: items owned here, stepped as the program would step them.
class Graph {
 public:
  // Constructs a T from copies of the arguments and hands it to items_, so every item lives until
  // the Graph is destroyed; the raw pointer returned is only for wiring operands and reading
  // results.
  template <class T, class... Args>
  T* add(Args... args) {
    T* item = new T(args...);
    items_.emplace_back(item);
    return item;
  }
  // For item types built without constructor arguments; the operand vector is moved in whole, so
  // its order is the operand order the item sees.
  template <class T>
  T* op(std::vector<EvalItem*> operands) {
    T* item = add<T>();
    item->operands = std::move(operands);
    return item;
  }
  // Both input kinds keep their value in value.i, so a bool input holds 0 for false and 1 for
  // true, as operand_in does.
  EvalItem* input_int(int v) { return set_int(add<INPUT_int_EI>(1), v); }
  EvalItem* input_bool(int v) { return set_int(add<INPUT_bool_EI>(1), v); }
  EvalItem* input_real(double v) {
    EvalItem* x = add<INPUT_double_EI>(1);
    x->value.d = v;
    return x;
  }
  // Static so it can also set items not made by these helpers, such as the counting input; it
  // returns x so it can wrap an add call.
  static EvalItem* set_int(EvalItem* x, int v) {
    x->value.i = v;
    return x;
  }
  // One step: compute the roots, then advance the memories.
  void step(std::vector<EvalItem*> roots, std::vector<EvalItem*> memories = {}) {
    // Time goes up before anything is computed, so the first step runs at time 1 and a stamp of 0,
    // which a reset leaves, never matches a step.
    ++time;
    for (EvalItem* r : roots) EvalItem::ensure(r, time);
    // Two passes: every listed memory computes its next value before any of them is rewritten, so
    // one memory's update cannot see another's new value.
    for (EvalItem* m : memories) m->compute_next(time);
    for (EvalItem* m : memories) m->rewrite();
  }
  int time = 0;

 private:
  // unique_ptr ownership frees every item, including those reachable only as operands, when the
  // test's Graph goes out of scope.
  std::vector<std::unique_ptr<EvalItem>> items_;
};

// An item in a given state: defined false, defined true, nil, arithmetic error.
EvalItem* operand_in(Graph& g, char state) {
  // The constant is only a shell: its value and status are overwritten below, whatever EvalValue{}
  // held.
  EvalItem* x = g.add<CONST_bool_EI>(EvalValue{});
  x->stamp = -1;  // never recomputed: its state is what the test set
  x->value.i = state == 'T';
  // 'N' gives nil, 'E' an arithmetic error, and any other letter a defined value that is 1 only
  // for 'T'.
  x->status = state == 'N' ? STATUS_NIL : state == 'E' ? STATUS_ARITH : STATUS_DEFINED;
  return x;
}

// "0" or "1" for a defined value, else the status as a number.
std::string outcome(const EvalItem* x) {
  // Statuses get an "s" prefix so that no status can be mistaken for a defined 0 or 1 in the
  // expected grids.
  if (x->status != STATUS_DEFINED) return "s" + std::to_string(x->status);
  return std::to_string(x->value.i);
}

}  // namespace

// Every pair of operand states, rows a = F T N E, columns b = F T N E.
TEST(EvalItem, ThreeValuedConnectives) {
  // Index a into this string gives the row state, index b the column state.
  const char* states = "FTNE";
  struct Case {
    const char* name;
    EvalItem* (*make)(Graph&);
    const char* grid[4][4];
  };
  // The grids make a defined false decide "and" whatever the other side is: and(F, E) is "0",
  // while and(T, E) takes the error status "s2". In the same way, a true operand decides "or", and
  // "=>" is 1 when its left side is false or its right side is true.
  const Case cases[] = {
      {"and",
       [](Graph& g) -> EvalItem* { return g.add<AND_bool_EI>(); },
       {{"0", "0", "0", "0"}, {"0", "1", "s1", "s2"}, {"0", "s1", "s1", "s3"}, {"0", "s2", "s3", "s2"}}},
      {"or",
       [](Graph& g) -> EvalItem* { return g.add<OR_bool_EI>(); },
       {{"0", "1", "s1", "s2"}, {"1", "1", "1", "1"}, {"s1", "1", "s1", "s3"}, {"s2", "1", "s3", "s2"}}},
      {"=>",
       [](Graph& g) -> EvalItem* { return g.add<IMPL_bool_EI>(); },
       {{"1", "1", "1", "1"}, {"0", "1", "s1", "s2"}, {"s1", "1", "s1", "s3"}, {"s2", "1", "s3", "s2"}}},
  };
  // Each of the 48 cases builds a fresh Graph, so no stamp or value carries from one case into the
  // next.
  for (const Case& c : cases)
    for (int a = 0; a < 4; a++)
      for (int b = 0; b < 4; b++) {
        SCOPED_TRACE(std::string(c.name) + " " + states[a] + " " + states[b]);
        Graph g;
        EvalItem* x = c.make(g);
        x->operands = {operand_in(g, states[a]), operand_in(g, states[b])};
        g.step({x});
        EXPECT_EQ(outcome(x), c.grid[a][b]);
      }
}

// DIESE is 1 when at most one operand is true ("TFF" gives 1, "FTT" gives 0); NOR is 1 only when
// none is. With a nil or error operand, both take the same status as each other, as in "ENF"
// giving "s3".
TEST(EvalItem, CountingConnectives) {
  struct Case {
    const char* states;
    const char* diese;
    const char* nor;
  };
  const Case cases[] = {
      {"FFF", "1", "1"},   {"TFF", "1", "0"},   {"FTT", "0", "0"}, {"TTT", "0", "0"},
      {"NTF", "s1", "s1"}, {"ENF", "s3", "s3"}, {"T", "1", "0"},   {"F", "1", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.states);
    Graph g;
    std::vector<EvalItem*> ops;
    for (const char* s = c.states; *s; s++) ops.push_back(operand_in(g, *s));
    int n = static_cast<int>(ops.size());
    // Both items are built with the operand count of the case and share the very same operand
    // items.
    EvalItem* d = g.add<DIESE_bool_EI>(n);
    EvalItem* r = g.add<NOR_bool_EI>(n);
    d->operands = ops;
    r->operands = ops;
    g.step({d, r});
    EXPECT_EQ(outcome(d), c.diese);
    EXPECT_EQ(outcome(r), c.nor);
  }
}

// The result takes the status of the condition and of the chosen branch only: ('T','T','N') is "1"
// though the else branch is nil, and ('F','T','N') takes the nil branch's status.
TEST(EvalItem, ConditionalTakesOnlyTheChosenBranchStatus) {
  struct Case {
    char cond, then_branch, else_branch;
    const char* result;
  };
  const Case cases[] = {
      {'T', 'T', 'N', "1"},  {'F', 'N', 'F', "0"},  {'T', 'E', 'T', "s2"},
      {'F', 'T', 'N', "s1"}, {'N', 'T', 'T', "s1"}, {'E', 'T', 'T', "s2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((std::string{c.cond, c.then_branch, c.else_branch}));
    Graph g;
    EvalItem* x =
        g.op<COND_bool_EI>({operand_in(g, c.cond), operand_in(g, c.then_branch), operand_in(g, c.else_branch)});
    g.step({x});
    EXPECT_EQ(outcome(x), c.result);
  }
}

// Division and remainder truncate toward zero, the remainder taking the dividend's sign: -7 div 2
// is -3, -7 mod 2 is -1, 7 mod -2 is 1. A zero divisor and INT_MIN by -1 give an error status.
// Plus, minus and times wrap modulo 2^32: INT_MAX + 1 gives INT_MIN, and 65536 * 65536 = 2^32
// gives 0.
TEST(EvalItem, IntegerArithmeticWrapsAndReportsErrors) {
  struct Case {
    const char* name;
    EvalItem* (*make)(Graph&);
    int a, b;
    const char* result;
  };
  const Case cases[] = {
      {"-7 mod 2", [](Graph& g) -> EvalItem* { return g.add<MOD_int_EI>(); }, -7, 2, "-1"},
      {"-7 div 2", [](Graph& g) -> EvalItem* { return g.add<DIV_int_EI>(); }, -7, 2, "-3"},
      {"7 mod -2", [](Graph& g) -> EvalItem* { return g.add<MOD_int_EI>(); }, 7, -2, "1"},
      {"5 div 0", [](Graph& g) -> EvalItem* { return g.add<DIV_int_EI>(); }, 5, 0, "s2"},
      {"5 mod 0", [](Graph& g) -> EvalItem* { return g.add<MOD_int_EI>(); }, 5, 0, "s2"},
      {"min div -1", [](Graph& g) -> EvalItem* { return g.add<DIV_int_EI>(); }, INT_MIN, -1, "s2"},
      {"min mod -1", [](Graph& g) -> EvalItem* { return g.add<MOD_int_EI>(); }, INT_MIN, -1, "s2"},
      {"max + 1", [](Graph& g) -> EvalItem* { return g.add<PLUS_int_EI>(); }, INT_MAX, 1, "-2147483648"},
      {"min - 1", [](Graph& g) -> EvalItem* { return g.add<MINUS_int_EI>(); }, INT_MIN, 1, "2147483647"},
      {"65536 * 65536", [](Graph& g) -> EvalItem* { return g.add<TIMES_int_EI>(); }, 65536, 65536, "0"},
      {"3 < 4", [](Graph& g) -> EvalItem* { return g.add<LT_int_EI>(); }, 3, 4, "1"},
      {"4 <= 3", [](Graph& g) -> EvalItem* { return g.add<LE_int_EI>(); }, 4, 3, "0"},
      {"4 >= 4", [](Graph& g) -> EvalItem* { return g.add<GE_int_EI>(); }, 4, 4, "1"},
      {"3 <> 3", [](Graph& g) -> EvalItem* { return g.add<NE_int_EI>(); }, 3, 3, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Graph g;
    EvalItem* x = c.make(g);
    x->operands = {g.input_int(c.a), g.input_int(c.b)};
    g.step({x});
    EXPECT_EQ(outcome(x), c.result);
  }
  // Negating INT_MIN wraps back to INT_MIN rather than giving an error.
  Graph g;
  EvalItem* neg = g.op<UMINUS_int_EI>({g.input_int(INT_MIN)});
  g.step({neg});
  EXPECT_EQ(outcome(neg), "-2147483648");
}

// Conversion truncates toward zero (-2.5 gives -2). Any value whose truncation fits an int is
// kept, so 2147483647.5 and -2147483648.9 pass, while 2147483648.0, -3.9e9, NaN and infinity give
// an error status.
TEST(EvalItem, RealsAndConversions) {
  struct Case {
    double a;
    const char* to_int;  // REAL2INT_int_EI of a
  };
  const Case cases[] = {
      {-2.5, "-2"},
      {2.99, "2"},
      {2147483647.5, "2147483647"},
      {-2147483648.9, "-2147483648"},
      {2147483648.0, "s2"},
      {-3.9e9, "s2"},
      {NAN, "s2"},
      {INFINITY, "s2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    Graph g;
    EvalItem* x = g.op<REAL2INT_int_EI>({g.input_real(c.a)});
    g.step({x});
    EXPECT_EQ(outcome(x), c.to_int);
  }
  Graph g;
  // Real division by zero gives an error status, whereas the NaN from sqrt(-1) below is kept as a
  // defined value.
  EvalItem* q = g.op<DIV_double_EI>({g.input_real(1.0), g.input_real(0.0)});
  EvalItem* r = g.op<DIV_double_EI>({g.input_real(1.0), g.input_real(4.0)});
  EvalItem* f = g.op<INT2REAL_double_EI>({g.input_int(-3)});
  // The casts pick the double overloads of std::sqrt and std::pow, since a pointer cannot be taken
  // from an overloaded name without them.
  EvalItem* s = g.add<UFUNC_double_EI>(static_cast<double (*)(double)>(std::sqrt));
  s->operands = {g.input_real(-1.0)};
  EvalItem* p = g.add<BFUNC_double_EI>(static_cast<double (*)(double, double)>(std::pow));
  p->operands = {g.input_real(2.0), g.input_real(10.0)};
  g.step({q, r, f, s, p});
  EXPECT_EQ(q->status, STATUS_ARITH);
  EXPECT_EQ(r->value.d, 0.25);
  EXPECT_EQ(f->value.d, -3.0);
  EXPECT_EQ(s->status, STATUS_DEFINED);  // NaN is a value
  EXPECT_TRUE(std::isnan(s->value.d));
  EXPECT_EQ(p->value.d, 1024.0);
}

// A shared item is computed once per step, and its stamp is the step time.
TEST(EvalItem, SharedItemComputedOncePerStep) {
  // Counts the calls to compute, so the test can tell how often the input is really evaluated.
  struct CountingInput : INPUT_int_EI {
    int computes = 0;
    CountingInput() : INPUT_int_EI(1) {}
    void compute(int time) override {
      computes++;
      INPUT_int_EI::compute(time);
    }
  };
  Graph g;
  CountingInput* in = g.add<CountingInput>();
  // in is reached four times, twice through sum and once directly under the product, and sum feeds
  // both outputs.
  EvalItem* sum = g.op<PLUS_int_EI>({in, in});
  EvalItem* t = g.add<CONST_bool_EI>(EvalValue{1, 0});
  EvalItem* o1 = g.op<OUTPUT_int_EI>({sum, t});
  EvalItem* o2 = g.op<OUTPUT_int_EI>({g.op<TIMES_int_EI>({sum, in}), t});
  Graph::set_int(in, 3);
  g.step({o1, o2});
  // One compute despite those references: ensure skips an item whose stamp already equals the step
  // time. The results are 3 + 3 = 6 and 6 * 3 = 18.
  EXPECT_EQ(in->computes, 1);
  EXPECT_EQ(sum->stamp, 1);
  EXPECT_EQ(o1->value.i, 6);
  EXPECT_EQ(o2->value.i, 18);
  g.step({o1, o2});
  // The next step has a new time, so the input is computed again.
  EXPECT_EQ(in->computes, 2);
}

// INIT over a clock that is false, false, true, true, false: the flag holds
// up to and including the first step with a true clock.
TEST(EvalItem, FirstInstantOfAClock) {
  Graph g;
  EvalItem* clock = g.input_bool(0);
  INIT_bool_EI* init = g.op<INIT_bool_EI>({clock});
  std::string seen;
  for (int c : {0, 0, 1, 1, 0}) {
    clock->value.i = c;
    // init is both a root and a memory: its output is computed first, then its state advances for
    // the next step.
    g.step({init}, {init});
    seen += outcome(init);
  }
  EXPECT_EQ(seen, "11100");
  // After the reset the flag reads 1 again, although the clock still holds the 0 of the last step.
  reset_walk(init);
  g.step({init}, {init});
  EXPECT_EQ(outcome(init), "1");
}

// The previous value of a clocked flow: nil until the clock has been true once
// with a defined flow; a nil flow on a true clock makes it nil again.
TEST(EvalItem, MemoryOfAClockedFlow) {
  Graph g;
  EvalItem* x = g.input_int(0);
  EvalItem* c = g.input_bool(0);
  // Because this memory is never passed to step, it is never advanced and stays nil.
  EvalItem* nil = g.add<BLAST_int_EI>();  // never advanced: nil for ever
  nil->operands = {x, c};
  // The selector input chooses between x and the nil memory; each step sets it to the inverse of
  // nil_flow.
  EvalItem* flow = g.op<COND_int_EI>({g.input_bool(1), x, nil});
  BLAST_int_EI* m = g.op<BLAST_int_EI>({flow, c});
  struct Step {
    int x, c;
    int nil_flow;  // the flow is the nil memory
    const char* seen;
  };
  // Step 2 stores 6 on a true clock and step 3 shows it. Step 4 still shows 6 but stores the nil
  // flow, so step 5 is nil. Step 5 stores 9, which step 6 shows on a false clock.
  const Step steps[] = {{5, 0, 0, "s1"}, {6, 1, 0, "s1"}, {7, 0, 0, "6"},
                        {8, 1, 1, "6"},  {9, 1, 0, "s1"}, {10, 0, 0, "9"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(g.time + 1);
    Graph::set_int(x, s.x);
    c->value.i = s.c;
    flow->operand(0)->value.i = !s.nil_flow;
    g.step({m}, {m});
    EXPECT_EQ(outcome(m), s.seen);
  }
}

// An output on a false clock is absent and keeps its previous value.
TEST(EvalItem, OutputAbsentOnFalseClock) {
  Graph g;
  EvalItem* x = g.input_int(4);
  EvalItem* c = g.input_bool(1);
  EvalItem* o = g.op<OUTPUT_int_EI>({x, c});
  g.step({o});
  // The first step has a true clock, so the output is present and shows the input's value.
  EXPECT_EQ(o->is_bottom(), 0);
  EXPECT_EQ(outcome(o), "4");
  Graph::set_int(x, 9);
  c->value.i = 0;
  g.step({o});
  EXPECT_EQ(o->is_bottom(), 1);
  EXPECT_EQ(outcome(o), "4");
}

// Both an output and a memory read the never-advanced nil clock; each must end the process with
// exit code 1 and that exact message on stderr.
TEST(EvalItemDeathTest, NilClockEndsTheProcess) {
  Graph g;
  EvalItem* nil_clock = g.add<BLAST_bool_EI>();
  nil_clock->operands = {g.input_bool(1), g.input_bool(0)};
  EvalItem* o = g.op<OUTPUT_int_EI>({g.input_int(1), nil_clock});
  EXPECT_EXIT(AS_PROGRAM(g.step({o})), testing::ExitedWithCode(1), "^clock takes on nil\n$");
  EvalItem* m = g.op<BLAST_int_EI>({g.input_int(1), nil_clock});
  EXPECT_EXIT(AS_PROGRAM(g.step({m}, {m})), testing::ExitedWithCode(1), "^clock takes on nil\n$");
}

// A reset makes every computed item nil and unstamped, constants defined and
// memories initial; the walk stops at items already reset, also in cycles.
TEST(EvalItem, ResetWalk) {
  // m over an always-true clock is nil at step 1, so o = 2 + m is nil; at step 2 m holds 3 and o
  // is 5. After the resets, the same two steps must give the same results, which shows that the
  // memory's stored state went back to nil.
  Graph g;
  EvalItem* k = g.add<CONST_int_EI>(EvalValue{2, 0});
  EvalItem* x = g.input_int(3);
  EvalItem* t = g.add<CONST_bool_EI>(EvalValue{1, 0});
  BLAST_int_EI* m = g.op<BLAST_int_EI>({x, t});
  EvalItem* sum = g.op<PLUS_int_EI>({k, m});
  BLAST_int_EI* m2 = g.add<BLAST_int_EI>();
  // m2 is reached again through its own operand, so a reset walk starting from o2 must stop when
  // it meets m2 a second time.
  m2->operands = {g.op<PLUS_int_EI>({sum, m2}), t};  // a cycle through the memory
  EvalItem* o = g.op<OUTPUT_int_EI>({sum, t});
  EvalItem* o2 = g.op<OUTPUT_int_EI>({m2, t});
  g.step({o, o2}, {m, m2});
  EXPECT_EQ(outcome(o), "s1");
  g.step({o, o2}, {m, m2});
  EXPECT_EQ(outcome(o), "5");
  reset_walk(o);
  reset_walk(o2);
  // The input x is made nil and unstamped as well; only the constant k keeps its defined status.
  for (EvalItem* i : {o, o2, sum, static_cast<EvalItem*>(m), static_cast<EvalItem*>(m2), x}) {
    EXPECT_EQ(i->stamp, 0);
    EXPECT_EQ(i->status, STATUS_NIL);
  }
  EXPECT_EQ(k->status, STATUS_DEFINED);
  EXPECT_EQ(m->stored_status, STATUS_NIL);
  g.step({o, o2}, {m, m2});
  EXPECT_EQ(outcome(o), "s1");
  g.step({o, o2}, {m, m2});
  EXPECT_EQ(outcome(o), "5");
}
