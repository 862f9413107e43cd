// Operation graphs, free sequentialisation and the sequences of transitions.
#include "engine_fixture.h"

using namespace engine_test;
namespace pl = numeric::polyhedra;
namespace S = numeric::Sequentialisation;

namespace {

// The sequence of the program's transition from the top value under the
// condition `b` (true when empty), in the def form and in the structure form.
std::pair<std::string, std::string> sequence_of(const std::string& program, const std::string& b = "") {
  // An empty `b` stands for the constant true BDD, so the sequentialisation starts with no
  // condition; otherwise `b` is turned into a BDD by `cond` against the compiled program.
  const Bdd::t condition = b.empty() ? Bdd::dtrue() : cond(program, b);
  // The start value is the top abstract value over every numeric dimension of the current table,
  // so the global state left by the last `compile` must match `program`.
  const Seq::t s = S::sequentialise(Etat::top(NCorresp::table.nb_dims), condition, Semantique::cells.transition);
  // Raised after `s` is built and before both printings, so it can only change how `seq_text`
  // renders `s`; the raised value stays in the global settings for later tests.
  settings.seq_limit = kSettingMax;
  // DefinitionForm reads the first text, the def form; the other tests compare the second, the
  // structure form.
  return {seq_text(s), seq_text(s, true)};
}

// Renders each vertex, in the order `iter_vertex` gives, as its name, then "<-" and the source
// name for a copy, then its successors in brackets; a copy of the buffer I4 into x with no
// successors prints "x<-I4[] ".
std::string graph_text(const S::OpGraph& g) {
  std::string out;
  g.iter_vertex([&](const S::Key& k, const S::Operation& op) {
    auto name = [](const S::Key& v) {
      // Numeric and Boolean keys print through different name tables, which is how a numeric
      // buffer shows as I4 and a Boolean one as Ta.
      return v.is_num ? Impression::string_of_nvar(v.index) : Impression::string_of_bvar(v.index);
    };
    out += name(k) + (op.is_copy ? "<-" + name(op.y) : "") + "[";
    // Successors come from the vertex map entry of the same key, each followed by one space, so no
    // successors give "[]" and one gives "[y ]".
    for (const S::Key& d : g.vertex_map.find(k).succ) out += name(d) + " ";
    out += "] ";
  });
  return out;
}

TEST(OperationGraph, BuildAndBuffer) {
  struct Case {
    const char* program;
    const char* graph;
    const char* buffered;
    int buffers;
  };
  // An identity assignment gets no vertex (x' = x in the fourth case) and a self-reading one gets
  // no edge (x' = x + 1); the numeric swap is broken by the new vertex I4 and counted once, while
  // the Boolean swap is broken by Ta with a count of zero.
  const std::vector<Case> cases = {
      {"state x, y : int; transition x' = y; y' = x;", "x[y ] y[x ] ", "x<-I4[] y[x ] I4[x y ] ", 1},
      {"state a, b : bool; transition a' = b; b' = a;", "a[b ] b[a ] ", "a<-Ta[] Ta[a b ] b[a ] ", 0},
      {"state x : int; transition x' = x + 1;", "x[] ", "x[] ", 0},
      {"state x, y : int; transition x' = x; y' = x + y;", "y[] ", "y[] ", 0},
      {"state x : real; transition x' = x / 2;", "x[] ", "x[] ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    // `build_graph` reads the transition left in the global `Semantique::cells`, so the program
    // must be compiled first.
    compile(c.program);
    const S::OpGraph g = S::build_graph(Semantique::cells.transition.assigns);
    EXPECT_EQ(graph_text(g), c.graph);
    const auto [h, n] = S::buffer_cycles(g);
    EXPECT_EQ(graph_text(h), c.buffered);
    EXPECT_EQ(n, c.buffers);
  }
}

TEST(OperationGraph, RestrictionAndActions) {
  // Since b' = b is an identity, b gets no vertex; x's operation depends on b, which is why the
  // restrictions below change the graph.
  const std::string program = "state b : bool; x, y : int; transition b' = b; x' = if b then x else x + 1; y' = x;";
  compile(program);
  const S::OpGraph g = S::build_graph(Semantique::cells.transition.assigns);
  EXPECT_EQ(graph_text(g), "x[] y[x ] ");
  // Under the literal 300 the then-branch keeps x unchanged, so x's vertex drops out and y loses
  // its edge to it; under the negated literal x + 1 is chosen and the graph is as before.
  EXPECT_EQ(graph_text(S::dep_restrict(g, Bdd::ithvar(300))), "y[] ");
  EXPECT_EQ(graph_text(S::dep_restrict(g, Bdd::nithvar(300))), "x[] y[x ] ");
  const S::Operation& x = g.vertex_map.find(S::Key::nvar(NCorresp::dim_of_name("x"))).label;
  // The conditional operation of x, taken with 0 as first argument, is refused with this failure
  // text.
  EXPECT_EQ(model_test::failure_of([&] { S::action_of_op(0, x); }), "sequentialisation: action_of_op");
  const S::Operation& y = g.vertex_map.find(S::Key::nvar(NCorresp::dim_of_name("y"))).label;
  // With 2 as first argument, y's plain copy becomes a state action printed y:=x whose expression
  // vector holds two entries more than the table dimension.
  const Seq::Action a = S::action_of_op(2, y);
  EXPECT_EQ(a.expr.length(), NCorresp::table.dim + 2);
  EXPECT_EQ(show(Seq::print_action, a), "y:=x");
  EXPECT_EQ(a.k, Seq::kState);

  // Halving is no identity, whatever the care set.
  compile("state b : bool; x : real; transition b' = b; x' = if b then x / 2 else x;");
  const S::OpGraph half = S::build_graph(Semantique::cells.transition.assigns);
  // With x / 2 in the then-branch, x keeps its vertex under the literal; under the negated literal
  // only x' = x is left and the graph is empty.
  EXPECT_EQ(graph_text(S::dep_restrict(half, Bdd::ithvar(300))), "x[] ");
  EXPECT_EQ(graph_text(S::dep_restrict(half, Bdd::nithvar(300))), "");
}

// "P " in the expected structures stands for a point holding the top value.
const std::string kTopPoint = "Def(true, {1>=0}); Acc(empty); ; ";

TEST(FreeSequentialisation, Schedules) {
  struct Case {
    const char* program;
    const char* seq;
    int baction;
    const char* structure;
  };
  // The order follows dependences: in the third case y:=3 comes after the test on y, which reads
  // y's old value; option "s" copies y:=3 into both branches; with baction 0, b:=c stays after the
  // test instead of entering each branch; a Boolean swap goes through Ta, a numeric one through I4
  // between EXT(1) and EXT(-1), and two swaps give EXT(2).
  const std::vector<Case> cases = {
      {"state x, y : int; transition x' = 1; y' = 2;", "", kSettingMax, "P y:=2; x:=1; "},
      {"state x, y, z : int; transition x' = if y >= 0 then x + 1 else x - 1; z' = 3;", "", kSettingMax,
       "P z:=3; IF(y>=0) TH P x:=x+1;  EL P x:=x-1;  FI(y>=0); "},
      {"state x, y : int; transition x' = if y >= 0 then x + 1 else x - 1; y' = 3;", "", kSettingMax,
       "P IF(y>=0) TH P x:=x+1;  EL P x:=x-1;  FI(y>=0); y:=3; "},
      {"state x, y : int; transition x' = if y >= 0 then x + 1 else x - 1; y' = 3;", "s", kSettingMax,
       "P IF(y>=0) TH P y:=3; x:=x+1;  EL P y:=3; x:=x-1;  FI(y>=0); "},
      {"state b, c : bool; x : int; transition b' = c and b; x' = if x >= 0 then x + 1 else x - 1;", "", kSettingMax,
       "P b:=b^c; IF(x>=0) TH P x:=x+1;  EL P x:=x-1;  FI(x>=0); "},
      {"state b, c : bool; x : int; transition b' = c; x' = if x >= 0 then (if b then x + 1 else x) else x - 1;", "s",
       kSettingMax, "P IF(x>=0) TH P IF(b) TH P x:=x+1; b:=c;  EL P b:=c;  FI(b);  EL P x:=x-1; b:=c;  FI(x>=0); "},
      {"state b, c : bool; x : int; transition b' = c; x' = if x >= 0 then (if b then x + 1 else x) else x - 1;", "s",
       0, "P IF(x>=0) TH P IF(b) TH P x:=x+1;  EL P  FI(b);  EL P x:=x-1;  FI(x>=0); b:=c; "},
      {"state a, b : bool; transition a' = b; b' = a;", "", kSettingMax, "P Ta:=b; b:=a; a:=Ta; "},
      {"state x, y : int; transition x' = y; y' = x;", "", kSettingMax, "P EXT(1); I4:=y; y:=x; x:=I4; EXT(-1); "},
      {"state x, y, z, w : int; transition x' = y; y' = x; z' = w; w' = z;", "", kSettingMax,
       "P EXT(2); I7:=y; I6:=w; w:=z; y:=x; z:=I6; x:=I7; EXT(-2); "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    compile(c.program);
    // `seq_baction` is set after the option string is parsed, so the case's value is the one in
    // force.
    option::parse_seq(settings, c.seq);
    settings.seq_baction = c.baction;
    const auto [def, structure] = sequence_of(c.program);
    std::string expected = c.structure;
    // Every "P " is replaced by the top point, searching from the start each time; the loop ends
    // because kTopPoint contains no "P ". For example "P y:=2; x:=1; " becomes "Def(true, {1>=0});
    // Acc(empty); ; y:=2; x:=1; ".
    for (std::size_t at; (at = expected.find("P ")) != std::string::npos;) expected.replace(at, 2, kTopPoint);
    EXPECT_EQ(structure, expected);
  }
}

}  // namespace

namespace {

TEST(Sequentialisation, DefinitionForm) {
  // Without "-seq_struct" only the points and the tests are shown.
  const std::string program = "state x, y, z : int; transition x' = if y >= 0 then x + 1 else x - 1; z' = 3;";
  compile(program);
  // The def form keeps the point texts and the test on y but none of the assignments.
  EXPECT_EQ(sequence_of(program).first, "Def(true, {1>=0}) IF y>=0 TH Def(true, {1>=0}) EL Def(true, {1>=0}) FI y>=0;");
}

TEST(Sequentialisation, OpeningOfTests) {
  const std::string program = "state x, y : int; transition x' = x + 1; y' = y;";
  // The initial clause is only in this compile; the cases below pass the bare program to
  // `sequence_of`.
  compile(program + " initial x >= 1 or x >= 3 or y >= 0;");
  // The care set knows that x >= 3 implies x >= 1.
  EXPECT_EQ(model_test::failure_of([&] {
              // Sequentialising under a condition that the care set makes empty throws
              // `S::Assert`; rethrowing its rendered text as a Failure lets `failure_of` compare
              // the message.
              try {
                sequence_of(program, "x >= 3 and not x >= 1");
              } catch (const S::Assert& e) {
                throw Failure(e.rendered());
              }
            }),
            "Sequentialisation.Assert");
  // Each case is a condition, a seq_level and the structure. A conjunction adds its constraints to
  // the point without a test; a disjunction is opened as IF at full level but not at level 0; the
  // else side of y>=0 holds y+1<=0, and that of x>=3 holds x<=0, since the condition there says
  // not x>=1; in the last case x<=2 is the integer negation of x>=3.
  const std::vector<std::tuple<const char*, int, const char*>> cases = {
      {"x >= 1 and y >= 0", kSettingMax, "Def(true, {1>=0,y>=0,x>=1}); Acc(empty); ; x:=x+1; "},
      {"x >= 1 or y >= 0", kSettingMax,
       "Def(true, {1>=0}); Acc(empty); ; IF(y>=0) TH Def(true, {1>=0,y>=0}); Acc(empty); ; x:=x+1;  EL Def(true, "
       "{y+1<=0,1>=0,x>=1}); Acc(empty); ; x:=x+1;  FI(y>=0); "},
      {"x >= 1 or y >= 0", 0, "Def(true, {1>=0}); Acc(empty); ; x:=x+1; "},
      {"x >= 3 or not x >= 1", kSettingMax,
       "Def(true, {1>=0}); Acc(empty); ; IF(x>=3) TH Def(true, {1>=0,x>=3}); Acc(empty); ; x:=x+1;  EL Def(true, "
       "{x<=0,1>=0}); Acc(empty); ; x:=x+1;  FI(x>=3); "},
      // Both tests have an inconsistent side: neither is opened.
      {"(x >= 3 and not x >= 1) or (not x >= 3 and y >= 0)", kSettingMax,
       "Def(true, {1>=0,y>=0,x<=2}); Acc(empty); ; x:=x+1; "},
  };
  for (const auto& [b, level, expected] : cases) {
    SCOPED_TRACE(b);
    // The level stays in the global settings after the loop.
    settings.seq_level = level;
    EXPECT_EQ(sequence_of(program, b).second, expected);
  }
}

}  // namespace
