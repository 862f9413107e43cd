// Boolean image, pre-image and reachability.
#include <algorithm>
#include <random>

#include "engine_fixture.h"

using namespace engine_test;

namespace {

TEST(BooleanAnalysis, ImagesAndPreImages) {
  struct Case {
    const char* program;
    const char* from;
    const char* image;
    const char* to;
    const char* pre_image;
  };
  // Each case gives a start set with its expected image, then a target with its expected
  // pre-image. A variable with no transition, like b in the first cases, keeps its value.
  const std::vector<Case> cases = {
      {"state a, b : bool; transition a' = b;", "b", "a", "a", "b"},
      {"state a, b : bool; transition a' = b;", "not b", "not a", "not a", "not b"},
      {"state a, b : bool; transition a' = b;", "true", "true", "a and b", "b and b"},
      {"state a, b : bool; transition a' = b; b' = a;", "a and not b", "b and not a", "a and not b", "b and not a"},
      {"state a, b : bool; transition a' = a;", "true", "true", "a", "a"},
      {"state a, b : bool; input i : bool; transition a' = a and i; b' = not b;", "a and b", "not b", "a and not b",
       "a and i and b"},
      {"state a, b : bool; transition a' = false; b' = true;", "true", "not a and b", "b", "true"},
      {"state a, b : bool; transition a' = false; b' = true;", "true", "not a and b", "a", "false"},
      {"state x : int; transition x' = x + 1;", "true", "true", "x >= 0", "x >= 0"},
      {"state x : int; transition x' = x + 1;", "false", "false", "false", "false"},
      // Nothing is reached from no state, whatever the functions are.
      {"state a, b : bool; transition a' = false; b' = true;", "false", "false", "b", "true"},
      {"state a, b : bool; transition a' = b; b' = a;", "false", "false", "false", "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + std::string(" from ") + c.from + " to " + c.to);
    compile(c.program);
    // The Boolean transitions are rebuilt after each compile, so the images use this case's
    // functions.
    boolean_transitions();
    const std::string p = c.program;
    // Results are compared as diagrams, so equivalent formulas such as b and b match b.
    EXPECT_TRUE(Dd::is_equal(BAnalyse::bpost(cond(p, c.from)), cond(p, c.image)));
    EXPECT_TRUE(Dd::is_equal(BAnalyse::bpre(cond(p, c.to)), cond(p, c.pre_image)));
  }
}

TEST(BooleanAnalysis, Reachability) {
  // A shift register of n stages fed with true: n + 1 iterations. Each
  // iteration prints its last digit.
  auto shift = [](int n) {
    std::string program = "state s0";
    for (int i = 1; i < n; ++i) program += ", s" + std::to_string(i);
    program += " : bool; transition s0' = true;";
    for (int i = 1; i < n; ++i) program += " s" + std::to_string(i) + "' = s" + std::to_string(i - 1) + ";";
    return program;
  };
  // Starting from all false, each step sets one more of the 11 stages. That takes 12 iterations,
  // printed as the last digits 1..9, 0, 1, 2.
  std::string program = shift(11);
  compile(program);
  boolean_transitions();
  std::string none = "not s0";
  for (int i = 1; i < 11; ++i) none += " and not s" + std::to_string(i);
  Bdd::t reach;
  EXPECT_EQ(printed([&] { reach = BAnalyse::banalyse_avant(cond(program, none), Bdd::dtrue()); }),
            "analyse booleenne avant: 1 2 3 4 5 6 7 8 9 0 1 2  ");
  std::string prefixes = "true";
  for (int i = 1; i < 11; ++i) prefixes += " and (s" + std::to_string(i) + " => s" + std::to_string(i - 1) + ")";
  // The reached set is every state where each stage implies the one before it.
  EXPECT_TRUE(Dd::is_equal(reach, cond(program, prefixes)));

  // Starting from the fixpoint stops after one iteration.
  EXPECT_EQ(printed([&] { BAnalyse::banalyse_avant(reach, Bdd::dtrue()); }), "analyse booleenne avant: 1  ");
  settings.verbose = -1;
  // With verbose at -1 no digits are printed and the line ends with a newline.
  EXPECT_EQ(printed([&] { BAnalyse::banalyse_avant(reach, Bdd::dtrue()); }), "analyse booleenne avant: \n");
  settings.verbose = 0;

  program = shift(3);
  compile(program);
  boolean_transitions();
  Bdd::t back;
  // Backward from s2 through three stages takes four iterations, printed without spaces, and every
  // state turns out to reach s2.
  EXPECT_EQ(printed([&] { back = BAnalyse::banalyse_arriere(Bdd::dtrue(), cond(program, "s2")); }),
            "analyse booleenne arriere: 1234 ");
  EXPECT_TRUE(Bdd::is_true(back));
  // Since s2' = s1, every state in s1 has a successor in s2, so the restricted pre-image is all of
  // s1.
  EXPECT_TRUE(Dd::is_equal(BAnalyse::bpre_states(cond(program, "s1"), cond(program, "s2")), cond(program, "s1")));
}

// The pre-image by splitting on each state variable in turn, both halves
// recursed on with the remaining functions constrained by the split.
Bdd::t precondition_by_splits(const Bdd::t& f, const BAnalyse::Pairs& l) {
  const auto& [x, g] = l.front();
  // With one pair left, the pre-image is f with g substituted for x.
  if (l.size() == 1) return Bdd::compose(x, g, f);
  auto constrained = [&](const Bdd::t& c) {
    BAnalyse::Pairs r;
    // The later functions are constrained by the branch condition, which may simplify them where
    // that condition holds.
    for (std::size_t i = 1; i < l.size(); ++i) r.emplace_back(l[i].first, Bdd::constrain(l[i].second, c));
    return r;
  };
  // f1 and f0 are f with x set to true and to false.
  const auto [f1, f0] = Dd::cofactors(x, f);
  Bdd::t a = Bdd::dfalse(), b = Bdd::dfalse();
  // The x-true half is skipped when f1 or g is false, and the x-false half when f0 is false or g
  // is true, because those halves are empty.
  if (!Bdd::is_false(f1) && !Bdd::is_false(g)) a = Bdd::dand(g, precondition_by_splits(f1, constrained(g)));
  if (!Bdd::is_false(f0) && !Bdd::is_true(g))
    b = Bdd::dand(Bdd::dnot(g), precondition_by_splits(f0, constrained(Bdd::dnot(g))));
  return Bdd::dor(a, b);
}

TEST(BooleanAnalysis, PreImageMatchesSplitsAndEvaluation) {
  // Four state variables and two inputs; random next-state functions (some
  // constant, so that both halves get skipped) and random targets.
  constexpr int kStates = 4, kVars = 6;
  // The fixed seed makes every run draw the same formulas and targets.
  std::mt19937 random(30);
  std::function<Bdd::t(int)> formula = [&](int depth) -> Bdd::t {
    // Pick 0 gives a constant at any depth. Otherwise depth 0 gives a literal, picks 1 to 3 give
    // and, 4 to 6 give or, and 7 gives exclusive or.
    const int pick = static_cast<int>(random() % 8);
    if (depth == 0 || pick == 0) {
      if (pick == 0) return random() % 2 ? Bdd::dtrue() : Bdd::dfalse();
      const int v = static_cast<int>(random() % kVars);
      return random() % 2 ? Bdd::ithvar(v) : Bdd::nithvar(v);
    }
    const Bdd::t a = formula(depth - 1), b = formula(depth - 1);
    if (pick < 4) return Bdd::dand(a, b);
    if (pick < 7) return Bdd::dor(a, b);
    return Bdd::dnot(Bdd::eq(a, b));
  };
  auto value = [](const Bdd::t& f, unsigned point) {
    Bdd::t cube = Bdd::dtrue();
    // Bit v of point gives variable v. Cofactoring by this full minterm reduces f to a constant.
    for (int v = 0; v < kVars; ++v) cube = Bdd::dand(cube, point >> v & 1 ? Bdd::ithvar(v) : Bdd::nithvar(v));
    return Bdd::is_true(Dd::cofactor(f, cube));
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<int> states = {0, 1, 2, 3};
    // The shuffle gives each round distinct state variables in a random order.
    std::shuffle(states.begin(), states.end(), random);
    BAnalyse::Pairs l;
    const int length = 1 + static_cast<int>(random() % kStates);
    for (int i = 0; i < length; ++i) l.emplace_back(states[static_cast<std::size_t>(i)], formula(3));
    const Bdd::t f = formula(4);
    const Bdd::t pre = BAnalyse::precondition(f, l);
    ASSERT_TRUE(Dd::is_equal(pre, precondition_by_splits(f, l)));
    // All 64 assignments are checked. Every g is read at the original point, so the functions
    // update simultaneously, and pre must hold exactly where f holds on the next state.
    for (unsigned point = 0; point < 1u << kVars; ++point) {
      unsigned next = point;
      for (const auto& [x, g] : l) next = (next & ~(1u << x)) | static_cast<unsigned>(value(g, point)) << x;
      ASSERT_EQ(value(pre, point), value(f, next)) << point;
    }
  }
}

TEST(BooleanAnalysis, Failures) {
  // Empty pair lists and a pair on variable 300 fail, each reporting the name of its function.
  EXPECT_EQ(model_test::failure_of([] { BAnalyse::postcondition({}); }), "bAnalyse: postcondition");
  EXPECT_EQ(model_test::failure_of([] { BAnalyse::precondition(Bdd::dtrue(), {}); }), "bAnalyse: precondition");
  EXPECT_EQ(model_test::failure_of([] { BAnalyse::post({{300, Bdd::dtrue()}}, {}); }), "bAnalyse: post");
}

}  // namespace
