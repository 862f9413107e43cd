// Directed labelled graphs.
#include "numeric/containers/containers.h"
#include "numeric/base/failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using G = numeric::Graph<int, std::string, int>;

// Writes vertex records straight into vertex_map, each with empty successor and predecessor sets
// and the label "l" followed by the number.
G with_vertices(std::initializer_list<int> vs) {
  G g;
  for (int v : vs) g.vertex_map = g.vertex_map.add(v, {{}, {}, "l" + std::to_string(v)});
  return g;
}

// Labels count up from 1 in the order the edges are listed, so in {{1, 2}, {2, 3}, {3, 2}} the
// edge (2, 3) gets label 2. add_edge returns a new graph, which is why g is reassigned.
G build(std::initializer_list<int> vs, std::initializer_list<std::pair<int, int>> edges) {
  G g = with_vertices(vs);
  int label = 0;
  for (const auto& e : edges) g = g.add_edge(e, ++label);
  return g;
}

// The wide default margin keeps the output on one line. Tests compare printed forms to check that
// two graphs are equal.
std::string printed(const G& g, int margin = 200) {
  fmt::Formatter f(margin);
  numeric::print_graph(f, g, fmt::print_int, fmt::print_string, fmt::print_int);
  return f.str();
}

std::vector<int> list(const numeric::SetList<int>& s) { return std::vector<int>(s.begin(), s.end()); }

// Checks that the successor and predecessor sets and the edge map describe the
// same edges.
void expect_consistent(const G& g) {
  std::vector<std::pair<int, int>> from_succ, from_pred, from_edges;
  g.vertex_map.iter([&](const int& v, const G::Vertex& r) {
    for (int s : r.succ) from_succ.emplace_back(v, s);
    for (int p : r.pred) from_pred.emplace_back(p, v);
  });
  g.edge_map.iter([&](const std::pair<int, int>& e, const int&) { from_edges.push_back(e); });
  // from_pred comes out grouped by target vertex, so it is sorted before comparing. from_succ is
  // compared unsorted, so it must already follow the edge map's order.
  std::sort(from_pred.begin(), from_pred.end());
  EXPECT_EQ(from_succ, from_edges);
  EXPECT_EQ(from_pred, from_edges);
}

// Adding the same pair again replaces its label and puts no second copy in either neighbour set.
TEST(Graph, AddEdgeTwiceKeepsOneEdgeWithTheSecondLabel) {
  const G g = with_vertices({1, 2}).add_edge({1, 2}, 10).add_edge({1, 2}, 20);
  EXPECT_EQ(g.edge_map.find({1, 2}), 20);
  EXPECT_EQ(list(g.vertex_map.find(1).succ), (std::vector<int>{2}));
  EXPECT_EQ(list(g.vertex_map.find(2).pred), (std::vector<int>{1}));
  expect_consistent(g);
}

// Vertex 3 is absent from g, and each call involving it must throw a numeric::Exception with the
// given rendered form. A call that returns normally is recorded as a test failure.
TEST(Graph, Failures) {
  const G g = build({1, 2}, {{1, 2}});
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"Failure(\"graph: add_edge\")",
       [&] {
         g.add_edge({1, 3}, 0);
       }},
      {"Failure(\"graph: add_edge\")",
       [&] {
         g.add_edge({3, 1}, 0);
       }},
      {"Failure(\"graph: add_edge\")",
       [&] {
         g.add_edge({3, 3}, 0);
       }},
      {"Failure(\"graph: remove_edge\")",
       [&] {
         g.remove_edge({1, 3});
       }},
      {"Failure(\"graph: remove_edge\")",
       [&] {
         g.remove_edge({3, 2});
       }},
      {"Failure(\"graphes : remove_vertex\")", [&] { g.remove_vertex(3); }},
      {"Not_found", [&] { g.vertex_map.find(3); }},
  };
  for (const auto& [rendered, call] : cases) {
    try {
      call();
      ADD_FAILURE() << rendered << " not raised";
    } catch (const numeric::Exception& e) {
      EXPECT_EQ(e.rendered(), rendered);
    }
  }
  // Unlike the vertex-3 cases, removing a missing edge between two existing vertices does not
  // throw.
  EXPECT_EQ(printed(g.remove_edge({2, 1})), printed(g));  // absent edge between vertices
}

// Vertex 2 has a self-loop. Removing it must drop (1, 2), (2, 2) and (2, 3) from the neighbours'
// sets and from the edge map, leaving only (3, 1).
TEST(Graph, RemovingAVertexWithASelfLoop) {
  const G g = build({1, 2, 3}, {{1, 2}, {2, 2}, {2, 3}, {3, 1}});
  const G h = g.remove_vertex(2);
  expect_consistent(h);
  EXPECT_EQ(list(h.vertices()), (std::vector<int>{1, 3}));
  EXPECT_EQ(list(h.vertex_map.find(1).succ), std::vector<int>{});
  EXPECT_EQ(list(h.vertex_map.find(3).pred), std::vector<int>{});
  EXPECT_EQ(list(h.vertex_map.find(3).succ), (std::vector<int>{1}));
  // The rebuilt graph labels (3, 1) with 1, so the extra add_edge relabels it to 4. That matches
  // g, where (3, 1) was the fourth edge listed.
  EXPECT_EQ(printed(h), printed(build({1, 3}, {{3, 1}}).add_edge({3, 1}, 4)));
  EXPECT_EQ(list(g.vertices()), (std::vector<int>{1, 2, 3}));  // unchanged
  // Removing the self-loop takes 2 out of its own succ and pred sets and leaves its other edges in
  // place.
  const G r = g.remove_edge({2, 2});
  expect_consistent(r);
  EXPECT_EQ(list(r.vertex_map.find(2).succ), (std::vector<int>{3}));
  EXPECT_EQ(list(r.vertex_map.find(2).pred), (std::vector<int>{1}));
}

// Vertex 1 has no predecessor, so it is the only source; every vertex has a successor, so there
// are no sinks. transpose reverses each edge and keeps its label: (1, 2) with label 1 becomes (2,
// 1).
TEST(Graph, TransposeSourcesSinks) {
  const G g = build({1, 2, 3}, {{1, 2}, {2, 3}, {3, 2}});
  EXPECT_EQ(list(g.sources()), (std::vector<int>{1}));
  EXPECT_EQ(list(g.sinks()), std::vector<int>{});
  const G t = g.transpose();
  expect_consistent(t);
  EXPECT_EQ(list(t.sinks()), (std::vector<int>{1}));
  EXPECT_EQ(t.edge_map.find({2, 1}), 1);
  EXPECT_EQ(t.edge_map.find({3, 2}), 2);
  EXPECT_EQ(t.edge_map.find({2, 3}), 3);
  EXPECT_EQ(printed(t.transpose().transpose()), printed(t));
  EXPECT_EQ(printed(t.transpose()), printed(g));
  std::vector<std::string> labels;
  // iter_vertex passes each vertex with its label in ascending vertex order.
  g.iter_vertex([&](const int& v, const std::string& l) { labels.push_back(std::to_string(v) + l); });
  EXPECT_EQ(labels, (std::vector<std::string>{"1l1", "2l2", "3l3"}));
}

// Labels are replaced before any edges are added. At margin 80 each vertex record ends a line. The
// self-loop (2, 2) puts 2 in both succ and pred of vertex 2, and edges print as
// {(source,target),label}.
TEST(Graph, Printer) {
  G g = with_vertices({1, 2});
  g.vertex_map = g.vertex_map.add(1, {{}, {}, "a"}).add(2, {{}, {}, "b"});
  g = g.add_edge({1, 2}, 7).add_edge({2, 2}, 8);
  EXPECT_EQ(printed(g, 80),
            "[ v = 1, etiq = a, succ = [2], pred = [],\n"
            "  v = 2, etiq = b, succ = [2], pred = [1; 2],\n"
            "  ] [ {(1,2),7}; {(2,2),8}; ]");
  // An empty graph prints two empty bracket pairs, whether printed directly or through
  // graph_printer with "%a".
  EXPECT_EQ(printed(G(), 80), "[ ] [ ]");
  EXPECT_EQ(fmt::sprintf("%a", numeric::graph_printer(fmt::print_int, fmt::print_string, fmt::print_int), G()),
            "[ ] [ ]");
}

}  // namespace
