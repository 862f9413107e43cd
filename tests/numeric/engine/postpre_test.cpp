// Post- and preconditions along the sequences of small programs whose
// reachable states are known by hand, and the Boolean image and pre-image.
#include "engine_fixture.h"

using namespace engine_test;
namespace pl = numeric::polyhedra;
namespace S = numeric::Sequentialisation;

namespace {

Seq::t sequence(const Etat& a, const Bdd::t& b) { return S::sequentialise(a, b, Semantique::cells.transition); }

TEST(PostPre, ActionsOnValues) {
  compile("state x : int; transition x' = x + 1;");
  const Seq::t s = sequence(Etat::top(1), Bdd::dtrue());
  ASSERT_EQ(s.size(), 2u);
  const Seq::Action& inc = *Seq::as_action(s[1]);
  const std::string program = "state x : int; transition x' = x + 1;";
  const Etat a = value(cond(program, "x >= 0 and x <= 2"));
  const Etat b = value(cond(program, "x >= 1 and x <= 3"));
  EXPECT_TRUE(same(Postpre::post_action(inc, a), b));
  EXPECT_TRUE(same(Postpre::pre_action(inc, b), a));
  const Etat empty{Bdd::dtrue(), pl::Poly::empty(1)};
  const Etat r = Postpre::post_action(inc, empty);
  EXPECT_TRUE(Bdd::is_false(r.bdd));
  const Etat wide = Postpre::post_action(Seq::Action::ext(2), a);
  EXPECT_EQ(wide.poly.dim(), 3);
  EXPECT_TRUE(same(Postpre::post_action(Seq::Action::ext(-2), wide), a));
}

}  // namespace

namespace {

// Exact post of an initial value along the sequence of the whole transition
// (from the top value, under `arc`), and the exact pre of that post: the pre
// does not evaluate the conditions of the tests, so it joins the pre-images
// of both branches where the points opening them hold the top value.
struct SemanticsCase {
  const char* program;
  const char* options;
  const char* initial;
  const char* arc;
  const char* post;
  const char* pre;
};

TEST(PostPre, ReachableStatesByHand) {
  const std::vector<SemanticsCase> cases = {
      {"state x, y : int; transition x' = y; y' = x;", "", "x = 0 and y = 1", "true", "x = 1 and y = 0",
       "x = 0 and y = 1"},
      {"state x, y : int; transition x' = y; y' = x;", "", "x >= 0 and x <= 3 and y = x + 2", "true",
       "y >= 0 and y <= 3 and x = y + 2", "x >= 0 and x <= 3 and y = x + 2"},
      {"state a, b : bool; transition a' = b; b' = a;", "", "a and not b", "true", "b and not a", "a and not b"},
      {"state a, b : bool; transition a' = b; b' = a;", "", "a", "true", "b", "a"},
      {"state b : bool; x : int; transition b' = not b; x' = if b then x + 1 else x;", "", "b and x = 0", "true",
       "not b and x = 1", "b and x >= 0 and x <= 1"},
      {"state b : bool; x : int; transition b' = not b; x' = if b then x + 1 else x;", "", "not b and x = 1", "true",
       "b and x = 1", "not b and x >= 0 and x <= 1"},
      {"state b : bool; x : int; transition b' = not b; x' = if b then x + 1 else x;", "", "x = 0", "true",
       "x >= 0 and x <= 1", "x >= -1 and x <= 1"},
      {"state b : bool; x : int; transition b' = not b; x' = if x >= 1 then x - 1 else x + 1;", "", "x >= 0 and x <= 1",
       "x >= 1", "x = 0", "x = 1"},
      {"state c, d : bool; x, y : int;"
       " transition x' = if c then y else (if d then y + 2 else y + 3); y' = if c then x else 0;",
       "s", "not c and d and x = 0 and y = 5", "true", "not c and d and x = 7 and y = 0",
       "not c and d and y >= 4 and y <= 7"},
  };
  for (const SemanticsCase& c : cases) {
    SCOPED_TRACE(c.program + std::string(" from ") + c.initial + " under " + c.arc);
    compile(c.program);
    option::parse_seq(settings, c.options);
    const std::string program = c.program;
    const Etat initial = value(cond(program, c.initial));
    const Seq::t s = sequence(Etat::top(NCorresp::table.nb_dims), cond(program, c.arc));
    const Etat post = Postpre::post_seq(initial, s);
    EXPECT_TRUE(same(post, value(cond(program, c.post)))) << text(post);
    const Etat pre = Postpre::pre_seq(s, post);
    EXPECT_TRUE(same(pre, value(cond(program, c.pre)))) << text(pre);
  }
}

}  // namespace

namespace {

TEST(PostPre, PointsFlagsAndDeadConditions) {
  const std::string program = "state x, y : int; transition x' = x + 1;";
  compile(program + " initial x >= 0 or y >= 0;");
  const Seq::t s = sequence(Etat::top(2), cond(program, "x >= 0 or y >= 0"));
  int points = 0;
  Seq::iter_points([&points](Seq::Point&) { ++points; }, s);
  ASSERT_GT(points, 2);

  // An empty value at the first point empties every later point.
  const Etat bottom = Etat::bottom(2);
  EXPECT_TRUE(Etat::is_bottom(Postpre::post_seq(bottom, s)));
  Seq::iter_points([](Seq::Point& p) { EXPECT_TRUE(Etat::is_bottom(p.acc)); }, s);
  EXPECT_TRUE(Bdd::is_true(Postpre::dead_condition(s)));

  // The first point was empty: a non-empty value makes the arc live.
  const Etat some = value(cond(program, "x = 0 and y = 0"));
  auto [post, live] = Postpre::post_transfer(some, s);
  EXPECT_TRUE(same(post, value(cond(program, "x = 1 and y = 0"))));
  EXPECT_TRUE(live);
  std::tie(post, live) = Postpre::post_transfer(some, s);
  EXPECT_FALSE(live);

  // Only the paths where y >= 0 fails stay dead.
  const Seq::t fresh = sequence(Etat::top(2), cond(program, "x >= 0 or y >= 0"));
  Postpre::post_seq(value(cond(program, "y >= 0 and x >= 0 and x <= 5")), fresh);
  EXPECT_TRUE(Dd::is_equal(Postpre::dead_condition(fresh), Bdd::dnot(cond(program, "y >= 0"))));

  // The values recorded become the points' values.
  Seq::reset(s);
  const Etat target = value(cond(program, "x = 1 and y = 0"));
  auto [pre, pre_live] = Postpre::pre_transfer(s, target);
  EXPECT_TRUE(same(pre, value(cond(program, "x = 0 and y = 0"))));
  EXPECT_FALSE(pre_live);
}

}  // namespace
