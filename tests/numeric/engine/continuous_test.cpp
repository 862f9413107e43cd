// Sequentialisation of continuous evolution and time elapse.
#include "engine_fixture.h"

using namespace engine_test;
namespace pl = numeric::polyhedra;
namespace S = numeric::Sequentialisation;

namespace {

// One clock bounded by x <= 10 with rate 1 and no urgency; each discrete step sets Init to false.
const std::string kClock =
    "state Init : bool; x : clock; transition Init' = false; x' = x;"
    " continuous invariant x <= 10; derivative x = 1; urgent false;";

std::string frames(const pl::Matrix& m) {
  fmt::Formatter f(1000);
  pl::print_frames(f, m);
  return f.str();
}

// The rows of a constraint system over the compiled program.
pl::Matrix rows(const std::string& program, const std::string& condition) {
  // Turns the condition into a state and returns its polyhedron's constraint matrix; the result of
  // constraints() is dereferenced without a check.
  return *value(cond(program, condition)).poly.constraints();
}

TEST(Continuous, RaysAndRelaxation) {
  const std::string program = "state x, y : clock; transition x' = x;";
  compile(program, true);
  // Under x = 1 and y = 0 the rays are {R:x} and their negations {R:-x}, the forward and backward
  // directions of time.
  const auto [r, n] = S::generate_rays_from_constraints(rows(program, "x = 1 and y = 0"));
  EXPECT_EQ(frames(r), "{R:x}");
  EXPECT_EQ(frames(n), "{R:-x}");
  // Letting y range over [0, 2] gives two extreme rates: x alone and x + 2y.
  const auto [r2, n2] = S::generate_rays_from_constraints(rows(program, "x = 1 and y >= 0 and y <= 2"));
  EXPECT_EQ(frames(r2), "{R:x,R:x+2y}");
  // Time leaves the integer and real state variables where they are.
  const std::string mixed = "state x : clock; n : int; z : real; transition x' = x; n' = n; z' = z;";
  compile(mixed, true);
  // Only the clock gets a ray; n and z do not appear in it.
  EXPECT_EQ(frames(S::generate_rays_from_constraints(rows(mixed, "x = 1")).first), "{R:x}");
  compile(program, true);
  // x = 1 and x = 2: no rate at all.
  pl::Matrix none = pl::Matrix::make(2, NCorresp::table.dim);
  const int x = NCorresp::dim_of_name("x");
  none.set(0, 1, -1);
  none.set(0, x, 1);
  none.set(1, 1, -2);
  none.set(1, x, 1);
  EXPECT_EQ(model_test::failure_of([&] { S::generate_rays_from_constraints(none); }),
            "Sequentialisation.generate_rays_from_constraints");

  const pl::Poly positive = value(cond(program, "x > 0 and y > 0")).poly;
  // Against the backward rays, the strict bound x > 0 is loosened to x >= 0. y > 0 stays strict.
  const Etat relaxed{Bdd::dtrue(), S::relax_vs_derivative(positive, n)};
  EXPECT_TRUE(same(relaxed, value(cond(program, "x >= 0 and y > 0"))));
  // Against the forward rays, both strict bounds are kept.
  const Etat kept{Bdd::dtrue(), S::relax_vs_derivative(positive, r)};
  EXPECT_TRUE(same(kept, value(cond(program, "x > 0 and y > 0"))));
}

TEST(Continuous, Sequences) {
  struct Case {
    const char* continuous;
    const char* structure;
  };
  const std::vector<Case> cases = {
      {"invariant x <= 10; derivative x = 1; urgent false;",
       "Def(true, {$>=0,1>0,x<=10}); Acc(empty); ; Elapse(1 4|1   0   0   1 ,1 4|1   0   0  -1 ); "
       "Def(true, {x<=10,$>=0,1>0}); Acc(empty); ; Init:=false; "},
      {"invariant x <= 10; derivative x = 1; urgent true;", "Def(true, {$>=0,1>0}); Acc(empty); ; Init:=false; "},
      {"invariant x <= 10; derivative x = 1; urgent x >= 10;",
       "IF(x>=10) TH Def(true, {$>=0,1>0,x>=10}); Acc(empty); ; Init:=false;  EL Def(true, {$>=0,1>0,x<=10}); "
       "Acc(empty); ; Elapse(1 4|1   0   0   1 ,1 4|1   0   0  -1 ); Def(true, {x<=10,$>=0,1>0}); Acc(empty); ; "
       "Init:=false;  FI(x>=10); "},
      {"invariant if Init then x <= 10 else x <= 5; derivative x = 1; urgent false;",
       "IF(Init) TH Def(Init, {$>=0,1>0,x<=10}); Acc(empty); ; Elapse(1 4|1   0   0   1 ,1 4|1   0   0  -1 ); "
       "Def(Init, {x<=10,$>=0,1>0}); Acc(empty); ; Init:=false;  EL Def(!Init, {$>=0,1>0,x<=5}); Acc(empty); ; "
       "Elapse(1 4|1   0   0   1 ,1 4|1   0   0  -1 ); Def(!Init, {x<=5,$>=0,1>0}); Acc(empty); ; Init:=false;  "
       "FI(Init); "},
  };
  // Each continuous section is compiled with the same initial and invariant, then sequentialised
  // from top under true.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.continuous);
    const std::string program =
        std::string("state Init : bool; x : clock; transition Init' = false; x' = x; continuous ") + c.continuous;
    compile(program + " initial true; invariant true;", true);
    settings.seq_limit = kSettingMax;
    const Seq::t s = S::sequentialise(Etat::top(1), Bdd::dtrue(), Semantique::cells.transition);
    // The rows of the matrices are lines of a vertical box: "|" here.
    std::string printed = seq_text(s, true);
    // Each newline and the spaces after it become one "|", so a multi-line matrix print compares
    // as one line; for example "1 4\n   1" turns into "1 4|1".
    for (std::size_t at; (at = printed.find('\n')) != std::string::npos;)
      printed.replace(at, printed.find_first_not_of(' ', at + 1) - at, "|");
    EXPECT_EQ(printed, c.structure);
  }
}

TEST(Continuous, TimeElapseReachesTheInvariantBound) {
  // Starting from Init with x = 0, time can elapse up to the invariant bound before the step
  // clears Init.
  compile(kClock + " initial true; invariant true;", true);
  const Etat initial = value(cond(kClock, "Init and x = 0"));
  const Seq::t s = S::sequentialise(initial, Bdd::dtrue(), Semantique::cells.transition);
  const Etat post = Postpre::post_seq(initial, s);
  EXPECT_TRUE(same(post, value(cond(kClock, "not Init and x >= 0 and x <= 10")))) << text(post);
  // The bound itself, x = 10, is reached, not only approached.
  EXPECT_TRUE(pl::Poly::is_included_in(value(cond(kClock, "x = 10")).poly, post.poly));
  const Etat pre = Postpre::pre_seq(s, post);
  // Going back with pre from the full post gives exactly the initial state again.
  EXPECT_TRUE(same(pre, initial)) << text(pre);
}

}  // namespace
