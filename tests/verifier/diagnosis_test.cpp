// Diagnosis printers and the exactly-one simplification, on hand-made BDDs.
#include "verifier/diagnosis.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <string>

#include "tests/eclib/ec_read_support.h"
#include "tests/verifier/bdd_memory.h"

namespace {

std::string captured(const std::function<void(std::FILE*)>& print) {
  MemoryBuffer buffer;
  std::FILE* f = open_memstream(&buffer.data, &buffer.size);
  print(f);
  std::fclose(f);
  return std::string(buffer.data, buffer.size);
}

DiagnosisNames names_of(std::initializer_list<const char*> list) {
  DiagnosisNames names;
  for (const char* n : list) names.by_var.push_back(n);
  for (const std::string& n : names.by_var) names.pointers.push_back(n.c_str());
  return names;
}

GBdd v(int k) { return GBdd::ithvar(k); }

struct Init {
  Init() { ensure_bdd_memory(); }
};

}  // namespace

TEST(Diagnosis, NecessaryConjunctionAndDisjunction) {
  Init init;
  DiagnosisNames names = names_of({"a", "b", "C_0", "d"});
  struct Case {
    GBdd f;
    const char* expected;
  } cases[] = {
      {GBdd::bdd_and(GBdd::bdd_and(v(0), !v(1)), GBdd::bdd_or(v(2), v(3))),
       "*** NECESSARY CONJUNCTION:\na and\nnot b\n\n*** NECESSARY DISJUNCTION:\nand (\nC_0\nor\nd\n)\n"},
      {v(0), "*** NECESSARY CONJUNCTION:\na\n"},
      {GBdd::bdd_or(v(0), v(3)), "\n*** NECESSARY DISJUNCTION:\nand (\na\nor\nd\n)\n"},
      {GBdd::bdd_true(), ""},
      {GBdd::bdd_false(), "\n*** NECESSARY DISJUNCTION:\nand (\nfalse\n)\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(captured([&](std::FILE* f) { print_necessary(f, c.f, names); }), c.expected);
}

TEST(Diagnosis, EnumerativeTransitions) {
  Init init;
  DiagnosisNames names = names_of({"a", "b"});
  GBdd into1 = v(0), into2 = GBdd::bdd_or(!v(0), v(1));
  auto predecessor = [&](int t, int& pred) -> const GBdd* {
    pred = t - 1;
    return t == 1 ? &into1 : &into2;
  };
  EXPECT_EQ(captured([&](std::FILE* f) { print_enum_transitions(f, 2, !v(1), predecessor, names); }),
            "\n---\n--- TRANSITION 1 ---\n---\na"
            "\n---\n--- TRANSITION 2 ---\n---\nnot a or\nb"
            "\n---\n--- TRANSITION 3 ---\n---\nnot b");
  // A violation in the initial state: one block, numbered 1.
  EXPECT_EQ(captured([&](std::FILE* f) { print_enum_transitions(f, 0, v(0), predecessor, names); }),
            "\n---\n--- TRANSITION 1 ---\n---\na");
}

// The simplification agrees with its input wherever the exactly-one
// assertions hold, and takes their operands as exclusive.
TEST(Diagnosis, ExactlyOneSimplificationKeepsTheCareSet) {
  Init init;
  TempEcFile file("node n (a, b, c, d : bool) returns (ok : bool);\nlet assert &(a, b, c); ok = a or d; tel\n");
  PNetInterface program(file.name);
  std::map<std::string, int> vars{{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}};
  std::function<GBdd(Exp*)> translate = [&](Exp* e) -> GBdd {
    if (e->op == INPUT_n) return v(vars.at(program.ident_name(e->ident)));
    GBdd none = GBdd::bdd_true(), one = GBdd::bdd_false();
    for (int i = 0; i < e->arity; i++) {
      GBdd x = translate(e->arg(i));
      one = GBdd::ite(x, none, one);
      none = GBdd::bdd_and(none, !x);
    }
    return one;
  };
  ExactlyOneList list;
  ASSERT_EQ(program.assertion(0)->op, EXACTONE);
  list.add(program.assertion(0), translate);
  GBdd whole = translate(program.assertion(0));
  std::mt19937 rng(5);
  for (int round = 0; round < 200; round++) {
    GBdd f = GBdd::bdd_false();
    for (int p = 0; p < 16; p++)
      if (rng() % 3 == 0) {
        GBdd point = GBdd::bdd_true();
        for (int k = 0; k < 4; k++) point = GBdd::bdd_and(point, (p >> k) & 1 ? v(k) : !v(k));
        f = GBdd::bdd_or(f, point);
      }
    GBdd g = list.simplify(f);
    EXPECT_EQ(GBdd::bdd_and(g, whole), GBdd::bdd_and(f, whole));
  }
  // a alone under exactly-one(a, b, c) needs no mention of b and c.
  GBdd f = GBdd::bdd_and(v(0), GBdd::bdd_and(!v(1), !v(2)));
  EXPECT_EQ(list.simplify(f), v(0));
}

// The walk back from bad for a counter-model of at least n steps, on a chain
// A -> B (initial A, bad B) whose predecessors run out after two steps. Any n,
// up to the largest the option accepts, searches until the walk ends.
TEST(Diagnosis, CounterModelSearchForAnyLength) {
  Init init;
  const GBdd a = GBdd::bdd_and(v(0), !v(1)), b = GBdd::bdd_and(!v(0), v(1));
  int pre_calls = 0;
  ScenarioOps ops;
  ops.pre = [&](const GBdd& f) {
    pre_calls++;
    return f == b ? a : GBdd::bdd_false();
  };
  ops.image = [&](const GBdd& f) { return f == a ? b : GBdd::bdd_false(); };
  ops.exist_conditions = ops.assertion_and = ops.feasible = [](const GBdd& f) { return f; };
  ops.progress = [](int) {};
  struct Case {
    int n;
    bool found;
    int pre_calls;
  } cases[] = {{1, true, 1},       {2, true, 1}, {3, false, 2}, {1000, false, 2}, {INT_MAX - 1, false, 2},
               {INT_MAX, false, 2}};
  for (const Case& c : cases) {
    pre_calls = 0;
    std::vector<GBdd> scenario;
    EXPECT_EQ(counter_model_scenario({b}, b, c.n, a, ops, scenario), c.found) << c.n;
    EXPECT_EQ(pre_calls, c.pre_calls) << c.n;
    if (c.found) {
      ASSERT_EQ(scenario.size(), 2u);
      EXPECT_TRUE(scenario[0] == a && scenario[1] == b);
    }
  }
}
