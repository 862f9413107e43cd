// Preconditions, causal assertions and the symbolic methods on small
// automata given by next-state functions, against brute-force exploration of
// every state and input valuation.
#include "verifier/symbolic.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "eclib/error.h"
#include "eclib/messages.h"
#include "verifier/data_auto_ctr.h"

namespace {

GBdd var(int v) { return GBdd::ithvar(v); }

// State variables on BDD variables 0 .. n-1, conditions on n .. n+c-1.
class Param : public AutoCtrParam {
 public:
  int n = 0, c = 0;
  std::vector<GBdd> next;
  std::vector<GBdd> asserts{GBdd::bdd_true()};
  BitSet init{0};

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
  int statevar_var(int k) override { return k - 1; }
  int last_statevar_var() override { return n - 1; }
  int statevar_of_var(int v) override { return v < n ? v + 1 : 0; }
  int condition_var(int k) override { return n + k - 1; }
  bool fatal_non_causal() override { return false; }
  bool checks_feasibility() override { return false; }
};

// One automaton with its model: initial state all false but the flags given.
struct Machine {
  Param p;
  std::unique_ptr<DataAutoCtr> automaton;
  SymbolicModel model;
  std::vector<GBdd> invariants;

  Machine(int n, int c, std::vector<GBdd> next, GBdd assertion, std::vector<GBdd> invs, unsigned init_bits = 0) {
    p.n = n;
    p.c = c;
    p.next = std::move(next);
    p.asserts = {assertion};
    p.init = BitSet(n);
    GBdd cube = GBdd::bdd_true();
    for (int k = n; k >= 1; k--) {
      if (init_bits >> (k - 1) & 1) p.init.add(k);
      cube = GBdd::bdd_and(cube, init_bits >> (k - 1) & 1 ? var(k - 1) : !var(k - 1));
    }
    automaton = std::make_unique<DataAutoCtr>(1 << n, &p);
    model.nb_statevars = n;
    model.nb_vars = n + c;
    model.substitution = automaton->substitution();
    model.initial = cube;
    model.condition_cube = GBdd::bdd_true();
    for (int k = c; k >= 1; k--)
      model.condition_cube = GBdd::ite_var(n + k - 1, model.condition_cube, GBdd::bdd_false());
    invariants = std::move(invs);
  }
  SymbolicMethods methods() { return SymbolicMethods(automaton.get(), model, &invariants); }
};

// Brute force over the valuations: bits 0 .. n-1 the state, n .. n+c-1 the input.
struct Brute {
  int n, c;
  const Machine& run;
  explicit Brute(const Machine& r) : n(r.p.n), c(r.p.c), run(r) {}

  static bool at(const GBdd& f, unsigned x) {
    return f.eval_bool([x](int v) { return int(x >> v & 1); });
  }
  unsigned succ(unsigned s, unsigned i) const {
    unsigned t = 0;
    for (int k = 0; k < n; k++)
      if (at(run.p.next[k], s | i << n)) t |= 1u << k;
    return t;
  }
  bool legal(const GBdd& a, unsigned s, unsigned i) const { return at(a, s | i << n); }
  unsigned init() const {
    unsigned s = 0;
    for (int k = 1; k <= n; k++)
      if (run.p.init.contains(k)) s |= 1u << (k - 1);
    return s;
  }
  std::set<unsigned> reachable(const GBdd& a) const {
    std::set<unsigned> r{init()};
    std::vector<unsigned> todo{init()};
    while (!todo.empty()) {
      unsigned s = todo.back();
      todo.pop_back();
      for (unsigned i = 0; i < 1u << c; i++)
        if (legal(a, s, i) && r.insert(succ(s, i)).second) todo.push_back(succ(s, i));
    }
    return r;
  }
  bool has_legal(const GBdd& a, unsigned s) const {
    for (unsigned i = 0; i < 1u << c; i++)
      if (legal(a, s, i)) return true;
    return false;
  }
  bool invariants_hold(unsigned s, unsigned i) const {
    for (const GBdd& inv : run.invariants)
      if (!at(inv, s | i << n)) return false;
    return true;
  }
};

std::string outcome(const std::function<int()>& method) {
  try {
    return method() ? "TRUE" : "FALSE";
  } catch (const EcError& e) {
    if (e.text() == "\nINCONSISTANT ASSERTIONS\n") return "INCONSISTANT";
    if (e.text() == "\nNON CAUSAL ASSERTIONS\n") return "NON_CAUSAL";
    return "ERROR " + e.text();
  }
}

class Symbolic : public testing::Test {
 protected:
  static void SetUpTestSuite() { GBdd::init_module(200); }
  void SetUp() override { std::fflush(stdout); }
};

TEST_F(Symbolic, PreconditionEdgeCases) {
  // x1' = true, x0' = x0 xor c (condition on variable 2).
  Machine r(2, 1, {GBdd::bdd_xor(var(0), var(2)), GBdd::bdd_true()}, GBdd::bdd_true(), {});
  SymbolicMethods m = r.methods();
  EXPECT_EQ(m.precondition(GBdd::bdd_true()), GBdd::bdd_true());
  EXPECT_EQ(m.precondition(GBdd::bdd_false()), GBdd::bdd_false());
  // A variable whose next state is true keeps the then side.
  EXPECT_EQ(m.precondition(GBdd::ite(var(1), var(0), GBdd::bdd_false())), GBdd::bdd_xor(var(0), var(2)));
  EXPECT_EQ(m.precondition(!var(1)), GBdd::bdd_false());
  // Cached results, also for the complement.
  EXPECT_EQ(m.precondition(!var(0)), !GBdd::bdd_xor(var(0), var(2)));
  GBdd::garbage_collect();
  EXPECT_EQ(m.precondition(var(0)), GBdd::bdd_xor(var(0), var(2)));
  try {
    m.precondition(var(2));
    ADD_FAILURE() << "a condition variable was accepted";
  } catch (const EcError& e) {
    EXPECT_EQ(e.text(), "Sorry, Internal Error :\nPrecondComputer::operator() : bad argument\n");
  }
}

// Random small automata: the precondition and the causal assertion against
// their definitions, and the verdicts of the three methods against brute
// force.
TEST_F(Symbolic, RandomAutomataAgainstBruteForce) {
  std::mt19937 rng(7);
  auto random_bdd = [&rng](int vars, int density) {
    GBdd f = GBdd::bdd_false();
    const int terms = 1 + int(rng() % 4);
    for (int t = 0; t < terms; t++) {
      GBdd cube = GBdd::bdd_true();
      for (int v = 0; v < vars; v++)
        if (int(rng() % 100) < density) cube = GBdd::bdd_and(cube, rng() % 2 ? var(v) : !var(v));
      f = GBdd::bdd_or(f, cube);
    }
    return f;
  };
  int agreements[4] = {0, 0, 0, 0};
  for (int round = 0; round < 300; round++) {
    const int n = 1 + int(rng() % 4), c = int(rng() % 3);
    std::vector<GBdd> next;
    for (int k = 0; k < n; k++) next.push_back(random_bdd(n + c, 40));
    GBdd a = rng() % 3 ? !random_bdd(n + c, 50) : GBdd::bdd_true();
    std::vector<GBdd> invs;
    for (int k = 0; k < 1 + int(rng() % 2); k++) invs.push_back(!random_bdd(n + c, 60));
    Machine r(n, c, next, a, invs, rng() % (1u << n));
    Brute b(r);
    SCOPED_TRACE("round " + std::to_string(round));

    // Precondition of every set of states of one variable and of a random one.
    SymbolicMethods m = r.methods();
    GBdd s = random_bdd(n, 60);
    GBdd pre = m.precondition(s);
    for (unsigned x = 0; x < 1u << (n + c); x++)
      ASSERT_EQ(Brute::at(pre, x), Brute::at(s, b.succ(x & ((1u << n) - 1), x >> n))) << x;

    // Causal assertion: the greatest fixpoint of C = A and Pre(exists inputs. C).
    std::vector<bool> cset(1u << (n + c));
    for (unsigned x = 0; x < cset.size(); x++) cset[x] = Brute::at(a, x);
    bool defined = true;
    for (bool changed = true; changed && defined;) {
      changed = false;
      std::vector<bool> live(1u << n, false);
      for (unsigned x = 0; x < cset.size(); x++)
        if (cset[x]) live[x & ((1u << n) - 1)] = true;
      if (!live[b.init()]) defined = false;
      for (unsigned x = 0; x < cset.size() && defined; x++)
        if (cset[x] && !live[b.succ(x & ((1u << n) - 1), x >> n)]) cset[x] = false, changed = true;
    }
    GBdd causal = m.causal_assertion(a, -1);
    ASSERT_EQ(causal != GBdd::undefined(), defined);
    if (defined) {
      for (unsigned x = 0; x < cset.size(); x++) ASSERT_EQ(Brute::at(causal, x), cset[x]) << x;
    }

    // Enumerative verdict.
    const std::set<unsigned> reach = b.reachable(a);
    std::string enumerative = "TRUE";
    for (unsigned st : reach) {
      if (!b.has_legal(a, st)) {
        enumerative = "NON_CAUSAL";
        break;
      }
      for (unsigned i = 0; i < 1u << c; i++)
        if (b.legal(a, st, i) && !b.invariants_hold(st, i)) enumerative = "FALSE";
    }
    // Backward: every state must have a legal input.
    bool causal_everywhere = true;
    for (unsigned st = 0; st < 1u << n; st++) causal_everywhere = causal_everywhere && b.has_legal(a, st);
    const std::string backward = causal_everywhere ? enumerative : "NON_CAUSAL";
    // Forward: states from which every legal path ends without a legal input
    // are cut off, with the transitions into them.
    std::set<unsigned> doomed;
    for (unsigned st : reach)
      if (!b.has_legal(a, st)) doomed.insert(st);
    for (bool grown = true; grown;) {
      grown = false;
      for (unsigned st : reach) {
        if (doomed.count(st)) continue;
        bool all = true;
        for (unsigned i = 0; i < 1u << c; i++)
          if (b.legal(a, st, i) && !doomed.count(b.succ(st, i))) all = false;
        if (all) doomed.insert(st), grown = true;
      }
    }
    std::string forward = "TRUE";
    if (doomed.count(b.init())) {
      forward = "INCONSISTANT";
    } else {
      for (unsigned st : reach)
        for (unsigned i = 0; i < 1u << c; i++)
          if (b.legal(a, st, i) && !doomed.count(b.succ(st, i)) && !b.invariants_hold(st, i)) forward = "FALSE";
    }

    ::testing::internal::CaptureStdout();
    Machine r2(n, c, next, a, invs, b.init());
    SymbolicMethods fm = r2.methods();
    const std::string got_forward = outcome([&] { return fm.forward_method(); });
    Machine r3(n, c, next, a, invs, b.init());
    SymbolicMethods bm = r3.methods();
    const std::string got_backward = outcome([&] { return bm.backward_method(false); });
    Machine r4(n, c, next, a, invs, b.init());
    SymbolicMethods reach_check = r4.methods();
    GBdd enumerated = reach_check.enumerated_states();
    GBdd symbolic = reach_check.reachable_states();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(got_forward, forward);
    EXPECT_EQ(got_backward, backward);
    EXPECT_EQ(enumerated, symbolic);
    for (unsigned st = 0; st < 1u << n; st++) EXPECT_EQ(Brute::at(symbolic, st), reach.count(st) == 1) << st;
    if (enumerative == forward) agreements[0]++;
    if (backward == "NON_CAUSAL") agreements[1]++;
    if (enumerative == "FALSE") agreements[2]++;
    if (forward == "INCONSISTANT") agreements[3]++;
  }
  // The random programs reach every kind of answer.
  EXPECT_GT(agreements[0], 100);
  EXPECT_GT(agreements[1], 10);
  EXPECT_GT(agreements[2], 10);
  EXPECT_GT(agreements[3], 0);
}

// The causal step bound, the progress lines, and the forward frontiers kept
// for a diagnosis. Verbose mode stays on: this test comes last.
TEST_F(Symbolic, CausalProgressAndFrontiers) {
  set_verbose_mode();
  // A counter of two bits that always counts; every input is legal.
  Machine r(2, 1, {!var(0), GBdd::bdd_xor(var(0), var(1))}, GBdd::bdd_true(), {GBdd::bdd_true()});
  SymbolicMethods m = r.methods();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(m.causal_assertion(GBdd::bdd_true(), -1), GBdd::bdd_true());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\rbuilding causal assert step 0 ... done\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(m.causal_assertion(var(1), 0), var(1));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  m.keep_frontiers = true;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  GBdd reach = m.reachable_states();
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Frontiers are restricted to the pairs not seen yet: the last one is true.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "size=3\nsize=3\nsize=2\nsize=1\n");
  EXPECT_EQ(reach, GBdd::bdd_true());
  EXPECT_EQ(err.substr(err.size() - 5), "done\n");
  EXPECT_NE(err.find("\rcomputing states space 4   image calls: "), std::string::npos);
  ASSERT_EQ(m.frontiers.size(), 4u);
  EXPECT_EQ(m.frontiers.back(), GBdd::bdd_and(!var(0), !var(1)));
  EXPECT_EQ(m.frontiers.front(), GBdd::bdd_and(var(0), var(1)));
}

}  // namespace
