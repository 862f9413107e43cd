// Nested strongly connected components and depth-first orders.
#include "numeric/containers/containers.h"
#include "numeric/base/failure.h"
#include "small_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using G = numeric::Graph<int, int, int>;
// Passed as the root argument of the multi-start searches below. Every integer graph here uses
// vertices 1..n, so this value is never a real vertex.
constexpr int root = INT_MAX;

// All n vertices are added before any edge, with empty successor and predecessor sets and label 0,
// so isolated and unreachable vertices are still in the graph. add returns a new map and add_edge
// a new graph, so each result is assigned back.
G build(int n, const std::vector<std::pair<int, int>>& edges) {
  G g;
  for (int v = 1; v <= n; ++v) g.vertex_map = g.vertex_map.add(v, {{}, {}, 0});
  for (const auto& e : edges) g = g.add_edge(e, 0);
  return g;
}

// Renders the decomposition as nested bracketed lists. The margin of 1000 keeps every case here on
// a single line, so the expected strings hold no line breaks.
std::string scfc(const G& g, const std::vector<int>& starts) {
  fmt::Formatter f(1000);
  numeric::print_ilist(f, numeric::scfc_multi(root, g, starts), fmt::print_int);
  return f.str();
}

// In the expected strings, a vertex on no cycle is a bare atom and a cyclic component is a nested
// list headed by one of its vertices. A lone self-loop is the one-element list "[2]". Inner cycles
// of a component nest again inside it, as [2; 3] does within [1; 2; 3].
TEST(Scfc, Decompositions) {
  struct Case {
    const char* what;
    int n;
    std::vector<std::pair<int, int>> edges;
    std::vector<int> starts;
    const char* expected;
  } cases[] = {
      {"one cycle in a chain", 4, {{1, 2}, {2, 3}, {3, 2}, {3, 4}}, {1}, "[1; [2; 3]; 4]"},
      {"a self-loop alone", 3, {{1, 2}, {2, 2}, {2, 3}}, {1}, "[1; [2]; 3]"},
      {"two starts without edges", 2, {}, {1, 2}, "[2; 1]"},
      {"two cycles", 5, {{1, 2}, {2, 3}, {3, 1}, {3, 4}, {4, 5}, {5, 4}}, {1}, "[[1; 2; 3]; [4; 5]]"},
      {"nested cycles", 4, {{1, 2}, {2, 3}, {3, 2}, {3, 1}, {2, 4}}, {1}, "[[1; [2; 3]]; 4]"},
      {"unreachable vertices are left out", 4, {{1, 2}, {3, 4}}, {1}, "[1; 2]"},
      {"no start", 2, {{1, 2}}, {}, "[]"},
  };
  // The description string is streamed into the failure message, so a failing case names itself.
  for (const Case& c : cases) EXPECT_EQ(scfc(build(c.n, c.edges), c.starts), c.expected) << c.what;
}

// Diamond trace: from 1, successor 2 is entered first and reaches 4. Then 4, 2, 3 and 1 finish in
// that order, and reversing that postorder gives 1, 3, 2, 4. With several starts, a later start
// comes first in the result, as in {2, 1} and {3, 1}.
TEST(Scfc, ReversePostorders) {
  struct Case {
    const char* what;
    int n;
    std::vector<std::pair<int, int>> edges;
    std::vector<int> starts;
    std::vector<int> expected;
  } cases[] = {
      {"diamond", 4, {{1, 2}, {1, 3}, {2, 4}, {3, 4}}, {1}, {1, 3, 2, 4}},
      {"two starts without edges", 2, {}, {1, 2}, {2, 1}},
      {"a later start reaching an earlier one", 3, {{3, 1}}, {1, 3}, {3, 1}},
      {"cycle", 3, {{1, 2}, {2, 3}, {3, 1}}, {2}, {2, 3, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(numeric::reverse_postorder_multi(root, build(c.n, c.edges), c.starts), c.expected) << c.what;
}

// A start that is not a vertex raises NotFound, even when the other starts are valid.
TEST(Scfc, AbsentStartIsNotFound) {
  const G g = build(2, {{1, 2}});
  EXPECT_THROW(numeric::scfc_multi(root, g, {1, 7}), numeric::NotFound);
  EXPECT_THROW(numeric::reverse_postorder_multi(root, g, {7}), numeric::NotFound);
}

// With string vertices the root is a string that is not a vertex. z is on no cycle, so it stays an
// atom ahead of the x-y component it reaches.
TEST(Scfc, StringVerticesWithTheirRoot) {
  numeric::Graph<std::string, int, int> g;
  for (const char* v : {"x", "y", "z"}) g.vertex_map = g.vertex_map.add(v, {{}, {}, 0});
  g = g.add_edge({"x", "y"}, 0).add_edge({"y", "x"}, 0).add_edge({"z", "x"}, 0);
  fmt::Formatter f(80);
  numeric::print_ilist(f, numeric::scfc_multi(std::string("```"), g, {"z"}), fmt::print_string);
  EXPECT_EQ(f.str(), "[z; [x; y]]");
}

// Brute-force check on random graphs: the top level of the decomposition lists
// the strongly connected components of the reachable part, each before the
// components it reaches; cyclic ones as nested lists headed by one of their
// vertices; every nested list is strongly connected.
TEST(Scfc, RandomGraphsAgainstReachability) {
  // A fixed seed makes any failing round reproducible.
  std::mt19937 rng(3);
  for (int round = 0; round < 300; ++round) {
    // Up to 9 vertices and up to 2n edges. Self-loops and repeated edges can occur, and starts may
    // repeat.
    const int n = std::uniform_int_distribution<int>(1, 9)(rng);
    std::vector<std::pair<int, int>> edges;
    for (int e = std::uniform_int_distribution<int>(0, 2 * n)(rng); e > 0; --e)
      edges.emplace_back(std::uniform_int_distribution<int>(1, n)(rng), std::uniform_int_distribution<int>(1, n)(rng));
    const G g = build(n, edges);
    std::vector<int> starts;
    for (int s = std::uniform_int_distribution<int>(1, 3)(rng); s > 0; --s)
      starts.push_back(std::uniform_int_distribution<int>(1, n)(rng));

    // reach[a][b]: a path of at least one edge from a to b.
    std::vector<std::vector<bool>> reach(n + 1, std::vector<bool>(n + 1, false));
    for (const auto& [a, b] : edges) reach[a][b] = true;
    // Warshall closure over intermediate vertex k. Afterwards reach[a][a] is true exactly when a
    // lies on a cycle, a self-loop included.
    for (int k = 1; k <= n; ++k)
      for (int a = 1; a <= n; ++a)
        for (int b = 1; b <= n; ++b)
          if (reach[a][k] && reach[k][b]) reach[a][b] = true;
    // The reachable set holds the starts plus every vertex one or more edges away from a start.
    std::set<int> reachable;
    for (int s : starts) {
      reachable.insert(s);
      for (int b = 1; b <= n; ++b)
        if (reach[s][b]) reachable.insert(b);
    }

    const numeric::Ilist<int> order = numeric::scfc_multi(root, g, starts);
    std::vector<int> all;
    order.iter([&](bool, const int& x) { all.push_back(x); });
    // Set equality alone would hide repeats, so the size check adds that each reachable vertex
    // appears exactly once.
    EXPECT_EQ(std::set<int>(all.begin(), all.end()), reachable);
    EXPECT_EQ(all.size(), reachable.size());

    std::vector<std::vector<int>> top;
    for (const auto& item : order.items()) {
      std::vector<int> members;
      if (item.is_atom()) {
        members.push_back(item.atom());
        // A top-level atom must not be cyclic, since cyclic vertices belong in nested lists.
        EXPECT_FALSE(reach[item.atom()][item.atom()]) << "cyclic vertex as a plain atom";
      } else {
        // ASSERT ends this test at once, because the walks below assume a non-empty nested list
        // whose head is an atom.
        ASSERT_TRUE(!item.nested().items().empty() && item.nested().items().front().is_atom());
        item.nested().iter([&](bool, const int& x) { members.push_back(x); });
      }
      for (int a : members) {
        for (int b : members) {
          // Every member must reach every other. In a nested list even a == b needs a path,
          // because the component is cyclic; a plain atom is exempt from reaching itself.
          if (a != b || !item.is_atom()) {
            EXPECT_TRUE(reach[a][b]) << a << " does not reach " << b;
          }
        }
      }
      top.push_back(members);
    }
    // Topological check: no vertex of a later top-level component reaches any vertex of an earlier
    // one.
    for (std::size_t i = 0; i < top.size(); ++i)
      for (std::size_t j = i + 1; j < top.size(); ++j)
        for (int a : top[i])
          for (int b : top[j]) EXPECT_FALSE(reach[b][a]) << b << " reaches the earlier " << a;

    const std::vector<int> rpo = numeric::reverse_postorder_multi(root, g, starts);
    EXPECT_EQ(std::set<int>(rpo.begin(), rpo.end()), reachable);
    // As above, set equality plus size means no vertex is repeated.
    EXPECT_EQ(rpo.size(), reachable.size());
    // -1 marks vertices the search never reached.
    std::vector<int> position(n + 1, -1);
    for (std::size_t i = 0; i < rpo.size(); ++i) position[rpo[i]] = int(i);
    for (const auto& [a, b] : edges) {
      // Only edges outside cycles are checked, because an edge with a path back from b may be a
      // back edge of the search. Such edges must go forward in reverse postorder. If a is reached,
      // b is too.
      if (position[a] >= 0 && !reach[b][a]) {
        EXPECT_LT(position[a], position[b]) << a << "->" << b;
      }
    }
  }
}

// The path 1 -> 2 -> ... -> n plus `extra` edges, built record by record.
G chain(int n, const std::vector<std::pair<int, int>>& extra) {
  // The graph records are written directly rather than through add_edge. The extra edges must not
  // repeat a path edge or one another, since each adjacency list goes through of_ascending.
  std::vector<std::vector<int>> succ(n + 1), pred(n + 1);
  std::vector<std::pair<int, int>> edges;
  for (int v = 1; v < n; ++v) edges.emplace_back(v, v + 1);
  edges.insert(edges.end(), extra.begin(), extra.end());
  G g;
  for (const auto& [a, b] : edges) {
    succ[a].push_back(b);
    pred[b].push_back(a);
    g.edge_map = g.edge_map.add({a, b}, 0);
  }
  for (int v = 1; v <= n; ++v) {
    // of_ascending takes strictly ascending input, so each list is sorted first.
    std::sort(succ[v].begin(), succ[v].end());
    std::sort(pred[v].begin(), pred[v].end());
    g.vertex_map = g.vertex_map.add(
        v, {numeric::SetList<int>::of_ascending(succ[v]), numeric::SetList<int>::of_ascending(pred[v]), 0});
  }
  return g;
}

TEST(Scfc, LongPathsNeedNoDeepRecursion) {
  // A cycle through 30000 vertices, walked on a 256 KiB stack: depth-first paths
  // of that length in the first visit and in the decomposition of the component.
  const int n = 30000;
  // The closing edge n -> 1 makes all 30000 vertices one strongly connected component.
  const G g = chain(n, {{n, 1}});
  numeric::Ilist<int> order;
  std::vector<int> rpo;
  // Both results are captured by reference and written on the small-stack thread. An exception
  // there is rethrown here after the join.
  test_support::run_with_small_stack([&] {
    order = numeric::scfc_multi(root, g, {1});
    rpo = numeric::reverse_postorder_multi(root, g, {1});
  });
  ASSERT_EQ(order.items().size(), 1u);
  ASSERT_FALSE(order.items().front().is_atom());
  int count = 0, heads = 0;
  // The flag is true for the first element of each nested list, so heads counts nested lists. The
  // values must come out as 1, 2, ..., n.
  order.iter([&](bool first, const int& x) {
    ++count;
    heads += first;
    EXPECT_EQ(x, count);
  });
  EXPECT_EQ(count, n);
  EXPECT_EQ(heads, 1);
  ASSERT_EQ(rpo.size(), std::size_t(n));
  // A single path leaves exactly one depth-first order, so the reverse postorder is the path
  // itself.
  for (int i = 0; i < n; ++i) EXPECT_EQ(rpo[std::size_t(i)], i + 1);
}

TEST(Scfc, ComponentsNestedDeeply) {
  // i -> i+1 and i+1 -> i: each component holds the next one, n - 1 levels.
  const int n = 3000;
  std::vector<std::pair<int, int>> back;
  for (int v = 1; v < n; ++v) back.emplace_back(v + 1, v);
  // Every pair of neighbours is joined both ways. Removing a component's head leaves the next
  // component, so the result is [1; [2; [3; ... [n-1; n]...]]].
  const G g = chain(n, back);
  numeric::Ilist<int> order;
  test_support::run_with_small_stack([&] { order = numeric::scfc_multi(root, g, {1}); });
  int count = 0, heads = 0, depth = 0;
  order.iter([&](bool first, const int&) {
    ++count;
    heads += first;
  });
  // Descends through the last item while it is a nested list, counting levels: n - 1 of them,
  // because the innermost list ends with the atom n.
  for (const numeric::Ilist<int>* l = &order; !l->items().empty() && !l->items().back().is_atom();
       l = &l->items().back().nested())
    ++depth;
  EXPECT_EQ(count, n);
  EXPECT_EQ(heads, n - 1);
  EXPECT_EQ(depth, n - 1);
}

}  // namespace
