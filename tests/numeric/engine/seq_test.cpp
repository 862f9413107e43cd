// Sequences, dependencies and operation graphs.
#include "engine_fixture.h"

using namespace engine_test;
namespace pl = numeric::polyhedra;

namespace {

const std::string kSwap = "state x, y : int; transition x' = y; y' = x;";

// The EXT actions carry the indices 0 to n - 1, which makes the order of iteration visible.
Seq::t actions(int n) {
  Seq::t s;
  for (int i = 0; i < n; ++i) s.push_back(Seq::action(Seq::Action::ext(i)));
  return s;
}

TEST(Sequences, CountsCopyAndReset) {
  compile(kSwap);
  const Etat top = Etat::top(2), bottom = Etat::bottom(2);
  // Two top-level tests, each with one test in its then-branch.
  auto inner = [&] { return Seq::test(Seq::Condition::variable(0), actions(1), {}); };
  const Seq::t s = {Seq::point(top, bottom), Seq::test(Seq::Condition::variable(0), {inner()}, actions(2)),
                    Seq::test(Seq::Condition::cond(Bdd::ithvar(300)), {inner()}, {})};
  // The 4 actions are 1 + 2 + 1. The variable tests are the outer one and the two inner ones, and
  // the condition test is the one on ithvar(300).
  const Seq::Counts c = Seq::counts(s);
  EXPECT_EQ(c.actions, 4);
  EXPECT_EQ(c.var_tests, 3);
  EXPECT_EQ(c.cond_tests, 1);
  EXPECT_EQ(c.extra_tests, 1);

  // Changing the copy's point and test leaves s unchanged, while the copy's actions are the same
  // objects as those of s.
  const Seq::t t = Seq::copy(s);
  Seq::as_point(t[0])->acc = top;
  Seq::as_test(t[1])->measures = {3, 4};
  EXPECT_TRUE(Etat::is_bottom(Seq::as_point(s[0])->acc));
  EXPECT_EQ(Seq::as_test(s[1])->measures, std::make_pair(0, 0));
  EXPECT_EQ(Seq::as_action(Seq::as_test(t[1])->else_[0]), Seq::as_action(Seq::as_test(s[1])->else_[0]));

  // reset sets each point's def from its acc: top in t, bottom in s.
  Seq::reset(t);
  EXPECT_TRUE(Etat::is_top(Seq::as_point(t[0])->def));
  Seq::reset(s);
  EXPECT_TRUE(Etat::is_bottom(Seq::as_point(s[0])->def));

  std::vector<int> order;
  // Then-branches come before else-branches, depth first: inner 0, else 0 and 1, then inner 0.
  Seq::iter_actions([&order](const Seq::Action& a) { order.push_back(a.index); }, s);
  EXPECT_EQ(order, (std::vector<int>{0, 0, 1, 0}));
}

TEST(Sequences, Printers) {
  compile(kSwap);
  const int x = NCorresp::dim_of_name("x"), y = NCorresp::dim_of_name("y");
  pl::Vector e = pl::Vector::make(5);
  e.set(0, 1);
  e.set(1, 3);
  e.set(y, 2);
  pl::Vector copy = pl::Vector::make(5);
  copy.set(0, 1);
  copy.set(4, 1);
  const std::vector<std::pair<Seq::Action, const char*>> cases = {
      {Seq::Action::nassign(x, e, Seq::kState), "x:=2y+3"},
      {Seq::Action::nassign(x, copy, Seq::kCopy), "x:=I4"},
      {Seq::Action::ext(-2), "EXT(-2)"},
  };
  for (const auto& [a, expected] : cases) EXPECT_EQ(show(Seq::print_action, a), expected);

  // With a limit of 10, a sequence of 10 actions prints as a summary, 9 print nothing, and the
  // structure flag prints the items themselves.
  settings.seq_limit = 10;
  EXPECT_EQ(seq_text(actions(10)), "10 actions, (0+0) tests, 0 f/o");
  EXPECT_EQ(seq_text(actions(9)), "");
  EXPECT_EQ(seq_text(actions(2), true), "EXT(0); EXT(1); ");
  settings.seq_limit = 1;
  EXPECT_EQ(seq_text(actions(1)), "1 actions, (0+0) tests, 0 f/o");
}

TEST(Dependencies, OfValues) {
  const std::string program =
      "state b : bool; x, y, z : int; input i : bool; u : int;"
      " transition b' = b; x' = if x - y >= 0 then z + 1 else 3;";
  compile(program);
  auto names = [](const Dependance::Set& s) {
    std::string out;
    for (const auto& d : s)
      out += (d.is_num ? Impression::string_of_nvar(d.index) : Impression::string_of_bvar(d.index)) + " ";
    return out;
  };
  EXPECT_EQ(names(Dependance::of_bdd(Bdd::dand(Bdd::ithvar(301), Bdd::ithvar(302)))), "");
  // Only state variables are reported: the inputs i and u are left out.
  EXPECT_EQ(names(Dependance::of_bdd(cond(program, "b and i and u >= 2 and x >= y"))), "b x y ");
  EXPECT_EQ(names(Dependance::of_vdd(model_test::value("3"))), "");
  const auto& assigns = Semantique::cells.transition.assigns;
  // x's assignment depends on x and y through its test and on z through its then-branch.
  EXPECT_EQ(names(Dependance::of_vdd(assigns[1].value.diagram)), "x y z ");
  EXPECT_EQ(names(Dependance::of_op(assigns[0].value)), "b ");
}

}  // namespace
