// The levels of nested component orders, on orders written as text and on
// the decompositions of small graphs.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "numeric/containers/scfc.h"
#include "numeric/engine/scfc_levels.h"
#include "numeric/format/format.h"

using namespace numeric;
using Scfc::Order;

namespace {

// "[1; [2; 3]; 4]" as a nested list.
Order parse(const std::string& text) {
  // Each '[' opens a new item list on the stack and each ']' closes the top one. The closed list
  // becomes the result when it was the outermost, otherwise it becomes a nested item of the list
  // below it. For "[1; [2]]" the stack holds two lists after "[2", and the second ']' folds [2]
  // into the outer list.
  std::vector<std::vector<Order::Item>> stack;
  Order result;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '[') {
      stack.emplace_back();
      ++i;
    } else if (c == ']') {
      Order done(std::move(stack.back()));
      stack.pop_back();
      if (stack.empty())
        result = done;
      else
        stack.back().push_back(Order::nested(done));
      ++i;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t used = 0;
      stack.back().push_back(Order::atom(std::stoi(text.substr(i), &used)));
      i += used;
    } else {
      ++i;
    }
  }
  return result;
}

std::string show(const Order& l) {
  fmt::Formatter f(1000);
  print_ilist(f, l, fmt::print_int);
  // The formatter is flushed before its text is read, so the buffered output is included.
  f.flush();
  return f.str();
}

std::vector<std::string> show(const std::vector<Order>& ls) {
  std::vector<std::string> out;
  for (const Order& l : ls) out.push_back(show(l));
  return out;
}

Auto::Automaton graph(const std::vector<int>& vertices, const std::vector<std::pair<int, int>>& edges) {
  Auto::Automaton g;
  // Labels are null, so only the shape of the graph reaches the functions under test.
  for (int v : vertices) g.vertex_map = g.vertex_map.add(v, {{}, {}, nullptr});
  for (const auto& e : edges) g = g.add_edge(e, nullptr);
  return g;
}

TEST(ScfcLevels, SelfLoopingHeadsAreWrapped) {
  struct Case {
    const char* order;
    std::vector<int> loops;
    const char* wrapped;
  };
  const std::vector<Case> cases = {
      {"[1]", {1}, "[1]"},
      {"[1; 2]", {1}, "[[1]; 2]"},
      {"[1; 2]", {2}, "[1; 2]"},
      {"[1; 2]", {}, "[1; 2]"},
      {"[[1; 2]; 3]", {1}, "[[[1]; 2]; 3]"},
      {"[[1]; 2]", {1}, "[[1]; 2]"},
      {"[0; [1; 2; [3; 4]]; 5]", {0, 3, 4, 5}, "[[0]; [1; 2; [[3]; 4]]; 5]"},
      {"[]", {}, "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    std::vector<std::pair<int, int>> edges;
    // Only self-loops are added. The cases show that a looping vertex that heads a component of
    // several items is wrapped, while a later one (2 in [1; 2]) or one already alone ([1]) is not.
    for (int v : c.loops) edges.emplace_back(v, v);
    const Auto::Automaton g = graph({0, 1, 2, 3, 4, 5}, edges);
    EXPECT_EQ(show(Scfc::composantes_scfc(g, parse(c.order))), c.wrapped);
  }
}

TEST(ScfcLevels, WrappingTheDecompositionOfAGraph) {
  // 0 -> 1 <-> 2 -> 3 with a loop on the head 1: the head becomes a
  // component of its own inside its component.
  const Auto::Automaton g = graph({0, 1, 2, 3}, {{0, 1}, {1, 2}, {2, 1}, {1, 1}, {2, 3}});
  // The decomposition from root 0 puts the cycle 1 <-> 2 in a nested component between 0 and 3.
  const Order order = scfc_multi(INT_MAX, g, std::vector<int>{0});
  EXPECT_EQ(show(order), "[0; [1; 2]; 3]");
  const Order wrapped = Scfc::composantes_scfc(g, order);
  EXPECT_EQ(show(wrapped), "[0; [[1]; 2]; 3]");
  // Depth counts nesting levels: the outer list gives 1, [1; 2] gives 2, and wrapping the head 1
  // gives a third.
  EXPECT_EQ(Scfc::profondeur(order), 2);
  EXPECT_EQ(Scfc::profondeur(wrapped), 3);

  // [x, y] with a loop on x: the depth grows from 1 to 2.
  const Auto::Automaton h = graph({7, 8}, {{7, 7}, {7, 8}});
  const Order flat = parse("[7; 8]");
  EXPECT_EQ(Scfc::profondeur(flat), 1);
  EXPECT_EQ(Scfc::profondeur(Scfc::composantes_scfc(h, flat)), 2);
}

TEST(ScfcLevels, Depths) {
  const std::vector<std::pair<const char*, int>> cases = {
      {"[]", 0}, {"[1]", 1}, {"[1; 2]", 1}, {"[[1]; 2]", 2}, {"[1; [2; [3]]; 4]", 3}, {"[[1; [2]]; [3; [4; [5]]]]", 4},
  };
  // An empty order has depth 0 and a flat list has depth 1.
  for (const auto& [text, depth] : cases) EXPECT_EQ(Scfc::profondeur(parse(text)), depth) << text;
}

TEST(ScfcLevels, ComponentsOfALevel) {
  const Order l = parse("[1; [2; 3; [4; 5]]; [6; 7]; 8]");
  using V = std::vector<std::string>;
  // Level k holds the components nested exactly k deep, in order of appearance. Level 0 is the
  // whole order, and a level past the depth gives an empty list.
  EXPECT_EQ(show(Scfc::composantes_niveau(0, l)), V{"[1; [2; 3; [4; 5]]; [6; 7]; 8]"});
  EXPECT_EQ(show(Scfc::composantes_niveau(1, l)), (V{"[2; 3; [4; 5]]", "[6; 7]"}));
  EXPECT_EQ(show(Scfc::composantes_niveau(2, l)), V{"[4; 5]"});
  EXPECT_EQ(show(Scfc::composantes_niveau(3, l)), V{});
  EXPECT_EQ(show(Scfc::composantes_niveau(9, l)), V{});
  EXPECT_EQ(show(Scfc::composantes_niveau(1, parse("[[1; [2; 3]]; [4; [5; 6]]]"))), (V{"[1; [2; 3]]", "[4; [5; 6]]"}));
  EXPECT_EQ(show(Scfc::composantes_niveau(2, parse("[[1; [2; 3]]; [4; [5; 6]]]"))), (V{"[2; 3]", "[5; 6]"}));

  // The items of the top level are returned as orders, each atom as a one-element order.
  EXPECT_EQ(show(Scfc::sous_composantes(parse("[1; [2; 3]]"))), (V{"[1]", "[2; 3]"}));
  EXPECT_EQ(show(Scfc::sous_composantes(parse("[]"))), V{});

  std::vector<std::string> calls;
  // The function gets each component of the level with each of its sub-components in turn, so [4;
  // 5] comes once as a sub-component of level 1 and not split.
  Scfc::iter_niveau(1, l, [&](const Order& c, const Order& s) { calls.push_back(show(c) + " " + show(s)); });
  EXPECT_EQ(calls,
            (V{"[2; 3; [4; 5]] [2]", "[2; 3; [4; 5]] [3]", "[2; 3; [4; 5]] [4; 5]", "[6; 7] [6]", "[6; 7] [7]"}));
  calls.clear();
  Scfc::iter_niveau(0, parse("[1]"), [&](const Order& c, const Order& s) {
    // At level 0 of a one-atom order, the component and its only sub-component are equal.
    calls.push_back(show(c) + " " + show(s) + (Scfc::equal(c, s) ? " equal" : ""));
  });
  EXPECT_EQ(calls, V{"[1] [1] equal"});
}

TEST(ScfcLevels, Equality) {
  // Equality is structural: [[1]] differs from [1], and [1; 2] from [1; [2]]. Each differing pair
  // is checked in both directions.
  const std::vector<std::pair<const char*, const char*>> equal = {
      {"[]", "[]"}, {"[1; [2; 3]]", "[1; [2; 3]]"}, {"[[1]]", "[[1]]"}};
  const std::vector<std::pair<const char*, const char*>> different = {
      {"[1]", "[]"}, {"[1; [2; 3]]", "[1; [2; 4]]"}, {"[[1]]", "[1]"}, {"[1; 2]", "[1; [2]]"}, {"[1; 2]", "[1]"}};
  for (const auto& [a, b] : equal) EXPECT_TRUE(Scfc::equal(parse(a), parse(b))) << a << " " << b;
  for (const auto& [a, b] : different) {
    EXPECT_FALSE(Scfc::equal(parse(a), parse(b))) << a << " " << b;
    EXPECT_FALSE(Scfc::equal(parse(b), parse(a))) << a << " " << b;
  }
}

TEST(ScfcLevels, DeepNestingsUseNoRecursion) {
  // [0; [1; [2; ... [n]]]] with a loop on 0.
  const int n = 200000;
  Order l({Order::atom(n)});
  // Built from the innermost list outward: each step puts atom i before the order so far, giving n
  // + 1 levels.
  for (int i = n - 1; i >= 0; --i) l = Order({Order::atom(i), Order::nested(l)});
  Auto::Automaton g = graph({0}, {{0, 0}});
  EXPECT_EQ(Scfc::profondeur(l), n + 1);
  // Only 0 loops, so it becomes [0] at level 1. The depth stays n + 1 because that extra level is
  // far shallower than the innermost one.
  const Order wrapped = Scfc::composantes_scfc(g, l);
  EXPECT_EQ(show(Scfc::composantes_niveau(1, wrapped).front()), "[0]");
  EXPECT_EQ(Scfc::profondeur(wrapped), n + 1);
  EXPECT_TRUE(Scfc::equal(l, l));
  EXPECT_FALSE(Scfc::equal(l, wrapped));
  // Only the innermost [n] lies at level n.
  const std::vector<Order> deepest = Scfc::composantes_niveau(n, l);
  ASSERT_EQ(deepest.size(), 1u);
  EXPECT_EQ(show(deepest.front()), "[" + std::to_string(n) + "]");
}

}  // namespace
