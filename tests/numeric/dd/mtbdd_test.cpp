// Diagrams with object leaves: identifiers, lifted operators, guards and printers.
#include "dd_fixture.h"
#include "numeric/base/failure.h"

namespace ddtest {
namespace {

// Supplies equality, hashing and the default object for string leaves. The default "none" always
// takes id 0.
struct Words {
  static bool equal(const std::string& a, const std::string& b) { return a == b; }
  static std::size_t hash(const std::string& a) { return std::hash<std::string>{}(a); }
  static std::string default_object() { return "none"; }
};
using M = Mtbdd::Make<std::string, Words>;

using MtbddLayer = Layer;

// Ids follow first registration, and repeated lookups return the same id. An id never registered
// throws NotFound. cst registers its object as well, which is why "z" then has id 3.
TEST_F(MtbddLayer, IdentifiersInOrderOfFirstRegistration) {
  M m;
  EXPECT_EQ(m.default_(), "none");
  EXPECT_EQ(m.id_of_object("none"), 0);
  EXPECT_EQ(m.id_of_object("x"), 1);
  EXPECT_EQ(m.id_of_object("y"), 2);
  EXPECT_EQ(m.id_of_object("x"), 1);
  EXPECT_EQ(m.object_of_id(2), "y");
  EXPECT_THROW(m.object_of_id(3), NotFound);
  EXPECT_TRUE(Dd::is_equal(m.default_diagram(), Idd::cst(0)));
  EXPECT_TRUE(Dd::is_equal(m.cst("y"), Idd::cst(2)));
  EXPECT_EQ(m.dval(m.cst("z")), "z");
  EXPECT_EQ(m.id_of_object("z"), 3);
}

TEST_F(MtbddLayer, LeavesGuardsAndLiftedOperators) {
  M m;
  const Bdd::t a = Bdd::ithvar(0), b = Bdd::ithvar(1);
  // f is "p" where a holds, "q" where !a and b hold, and the default elsewhere. leaves omits the
  // default.
  const M::t f = Idd::ite(a, m.cst("p"), Idd::ite(b, m.cst("q"), m.default_diagram()));
  EXPECT_EQ(m.leaves(f), (std::vector<std::string>{"p", "q"}));
  EXPECT_TRUE(Dd::is_equal(m.guard(f, "q"), Bdd::dand(Bdd::dnot(a), b)));
  EXPECT_TRUE(Bdd::is_false(m.guard(f, "never")));
  EXPECT_EQ(m.id_of_object("never"), 3);  // registered by the guard
  // Guards come as (guard, object) pairs in the same order as leaves: "p" with guard a first, then
  // "q".
  const auto guards = m.guards(f);
  ASSERT_EQ(guards.size(), 2u);
  EXPECT_TRUE(Dd::is_equal(guards[0].first, a));
  EXPECT_EQ(guards[1].second, "q");
  // Concatenation, whose result "none" (the default) disappears from leaf lists.
  const int cat = m.alloc_binop(
      [](const std::string& x, const std::string& y) { return x == "p" && y == "p" ? std::string("none") : x + y; });
  // Tracing h = cat(f, g): a and b give "pp", mapped to "none", which iter_cube skips. a and !b
  // gives "pr", !a and b gives "qp", and !a and !b gives "none" + "r" = "noner".
  const M::t g = Idd::ite(b, m.cst("p"), m.cst("r"));
  const M::t h = Idd::apply_binop(cat, f, g);
  std::vector<std::pair<std::string, std::string>> cubes;
  m.iter_cube(
      [&](const Bdd::Cube& c, const std::string& obj) {
        cubes.emplace_back(std::string{"01-"[c[0]], "01-"[c[1]]}, obj);
      },
      h);
  EXPECT_EQ(cubes, (std::vector<std::pair<std::string, std::string>>{{"00", "noner"}, {"01", "qp"}, {"10", "pr"}}));
  // Leaves follow the order of f, not the order in which the cubes are visited.
  EXPECT_EQ(m.leaves(h), (std::vector<std::string>{"pr", "qp", "noner"}));
  EXPECT_EQ(m.is_eval_cst(h, Bdd::dand(a, Bdd::dnot(b))), std::optional<std::string>("pr"));
  // Under !b, h is "pr" where a holds and "noner" where it does not, so it is not constant. Under
  // b, g is "p", so ite(b, g, "p") is constant "p", while ite(a, "p", g) also meets "r".
  EXPECT_EQ(m.is_eval_cst(h, Bdd::dnot(b)), std::nullopt);
  EXPECT_EQ(m.is_ite_cst(a, m.cst("p"), g), std::nullopt);
  EXPECT_EQ(m.is_ite_cst(b, g, m.cst("p")), std::optional<std::string>("p"));
  const M::Inspect leaf = m.inspect(m.cst("q")), node = m.inspect(h);
  EXPECT_TRUE(leaf.is_leaf);
  EXPECT_EQ(leaf.leaf, std::optional<std::string>("q"));
  EXPECT_FALSE(node.is_leaf);
  EXPECT_EQ(node.index, 0);
}

// Id 99 was never registered. inspect and is_eval_cst name the id, while leaves reports only that
// some id lacks an object.
TEST_F(MtbddLayer, ForeignIdentifiersFail) {
  M m;
  const Idd::t foreign = Idd::ite(Bdd::ithvar(0), Idd::cst(99), Idd::cst(0));
  struct Case {
    std::function<void()> run;
    std::string text;
  };
  const std::vector<Case> cases = {
      {[&] { m.inspect(Idd::cst(99)); }, "module Mtbdd.Make().inspect: id 99 has no associated object"},
      {[&] { m.is_eval_cst(foreign, Bdd::ithvar(0)); },
       "module Mtbdd.Make().is_eval_cst: id 99 has no associated object"},
      {[&] { m.leaves(foreign); }, "module Mtbdd.Make().leaves: some id has no associated object"},
  };
  for (const Case& c : cases) {
    try {
      c.run();
      ADD_FAILURE() << "no failure: " << c.text;
    } catch (const Failure& e) {
      EXPECT_EQ(e.text(), c.text);
    }
  }
}

TEST_F(MtbddLayer, PrintedForms) {
  M m;
  const auto obj = [](const std::string& s) { return "[" + s + "]"; };
  // Fixing p = 1 and q = 2 first makes print_cubes, which prints ids rather than objects, show 2
  // and 1. The default diagram prints as its bare object "[none]", without braces.
  EXPECT_EQ(m.id_of_object("p"), 1);
  EXPECT_EQ(m.id_of_object("q"), 2);
  const M::t f = Idd::ite(Bdd::ithvar(0), m.cst("p"), Idd::ite(Bdd::ithvar(1), m.cst("q"), m.default_diagram()));
  struct Case {
    std::function<void(Out&)> print;
    std::string expect;
  };
  const std::vector<Case> cases = {
      {[&](Out& o) { m.print(letter, obj, o.sink(), m.default_diagram()); }, "[none]"},
      {[&](Out& o) { m.print_minterm(letter, obj, o.sink(), m.default_diagram()); }, "[none]"},
      {[&](Out& o) { m.print(letter, obj, o.sink(), f); }, "{ @[<v>[p] IF @[<h>a@],@ [q] IF @[<h>!a^@,b@]@] }"},
      {[&](Out& o) { m.print_minterm(letter, obj, o.sink(), f); },
       "{ @[<v>[p] IF @[<hov>@[<h>a@]@],@ [q] IF @[<hov>@[<h>!a^@,b@]@]@] }"},
      {[&](Out& o) { m.print_cubes(o.sink(), f); }, "@[<v>01------ -> 2@ 1------- -> 1@]"},
  };
  for (const Case& c : cases) {
    // A fresh Out per case keeps each printer's markup apart.
    Out o;
    c.print(o);
    EXPECT_EQ(o.text, c.expect);
  }
}

}  // namespace
}  // namespace ddtest
