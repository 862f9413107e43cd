// Diagnosis printers and the exactly-one simplification, on hand-made BDDs.
#include "verifier/diagnosis.h"

#include <gtest/gtest.h>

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
