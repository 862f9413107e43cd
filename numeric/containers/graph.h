#pragma once
// Persistent directed graphs with labelled vertices and edges, made of two
// maps: vertex -> {successors, predecessors, label} and (source, target) ->
// edge label. (x, y) is an edge exactly when y is a successor of x and x a
// predecessor of y. Users add vertices by storing records in `vertex_map`.
#include "numeric/containers/failures.h"
#include "numeric/containers/listc.h"
#include "numeric/containers/mappe.h"
#include "numeric/containers/setlist.h"
#include "numeric/format/format.h"

#include <utility>

namespace numeric {

template <class V, class VL, class EL>
struct Graph {
  struct Vertex {
    SetList<V> succ;
    SetList<V> pred;
    VL label;
  };
  using Edge = std::pair<V, V>;

  Mappe<V, Vertex> vertex_map;
  Mappe<Edge, EL> edge_map;

  // The edge (x, y) with `label`; an existing edge only gets the new label.
  // Failure "graph: add_edge" when x or y is not a vertex.
  Graph add_edge(const Edge& e, const EL& label) const {
    Graph g{vertex_map, edge_map.add(e, label)};
    if (edge_map.lookup(e)) return g;
    const auto& [x, y] = e;
    const Vertex* rx = vertex_map.lookup(x);
    if (!rx) detail::container_failure("graph: add_edge");
    if (detail::compare_field(x, y) == 0) {
      g.vertex_map = vertex_map.add(x, Vertex{rx->succ.add(x), rx->pred.add(x), rx->label});
      return g;
    }
    const Vertex* ry = vertex_map.lookup(y);
    if (!ry) detail::container_failure("graph: add_edge");
    g.vertex_map = vertex_map.add(y, Vertex{ry->succ, ry->pred.add(x), ry->label});
    g.vertex_map = g.vertex_map.add(x, Vertex{rx->succ.add(y), rx->pred, rx->label});
    return g;
  }

  // The graph without the edge (x, y); Failure "graph: remove_edge" when x or y
  // is not a vertex.
  Graph remove_edge(const Edge& e) const {
    const auto& [x, y] = e;
    const Vertex* rx = vertex_map.lookup(x);
    const Vertex* ry = vertex_map.lookup(y);
    if (!rx || !ry) detail::container_failure("graph: remove_edge");
    Graph g{vertex_map, edge_map.remove(e)};
    if (detail::compare_field(x, y) == 0) {
      g.vertex_map = vertex_map.add(x, Vertex{rx->succ.remove(x), rx->pred.remove(x), rx->label});
      return g;
    }
    g.vertex_map = vertex_map.add(x, Vertex{rx->succ.remove(y), rx->pred, rx->label});
    g.vertex_map = g.vertex_map.add(y, Vertex{ry->succ, ry->pred.remove(x), ry->label});
    return g;
  }

  // The graph without v and its edges; Failure "graphes : remove_vertex" when v
  // is not a vertex.
  Graph remove_vertex(const V& v) const {
    const Vertex* rv = vertex_map.lookup(v);
    if (!rv) detail::container_failure("graphes : remove_vertex");
    const Vertex record = *rv;
    Graph g = *this;
    for (const V& p : record.pred) g = g.remove_edge({p, v});
    for (const V& s : record.succ) g = g.remove_edge({v, s});
    g.vertex_map = g.vertex_map.remove(v);
    return g;
  }

  // Every edge reversed; labels unchanged.
  Graph transpose() const {
    Graph g;
    g.vertex_map = vertex_map.map([](const Vertex& r) { return Vertex{r.pred, r.succ, r.label}; });
    edge_map.iter([&g](const Edge& e, const EL& label) { g.edge_map = g.edge_map.add({e.second, e.first}, label); });
    return g;
  }

  SetList<V> vertices() const {
    return select([](const Vertex&) { return true; });
  }
  // The vertices without predecessor.
  SetList<V> sources() const {
    return select([](const Vertex& r) { return r.pred.empty(); });
  }
  // The vertices without successor.
  SetList<V> sinks() const {
    return select([](const Vertex& r) { return r.succ.empty(); });
  }

  // f(vertex, label) for every vertex, ascending.
  template <class F>
  void iter_vertex(F&& f) const {
    vertex_map.iter([&f](const V& v, const Vertex& r) { f(v, r.label); });
  }

 private:
  template <class P>
  SetList<V> select(P keep) const {
    std::vector<V> out;
    vertex_map.iter([&](const V& v, const Vertex& r) {
      if (keep(r)) out.push_back(v);
    });
    return SetList<V>::of_ascending(std::move(out));
  }
};

// The graph printer: the vertices with their labels, successors and
// predecessors, then the edges with their labels.
template <class V, class VL, class EL, class PV, class PVL, class PEL>
void print_graph(fmt::Formatter& f, const Graph<V, VL, EL>& g, const PV& print_vertex, const PVL& print_vertex_label,
                 const PEL& print_edge_label) {
  using G = Graph<V, VL, EL>;
  const auto list = list_printer(print_vertex);
  fmt::fprintf(f, "[ @[<hv>");
  g.vertex_map.iter([&](const V& v, const typename G::Vertex& r) {
    fmt::fprintf(f, "v = %a, @[<hv>etiq = %a,@ succ = %a,@ pred = %a@]", print_vertex, v, print_vertex_label, r.label,
                 list, r.succ.elements(), list, r.pred.elements());
    fmt::fprintf(f, ",@ ");
  });
  fmt::fprintf(f, "@]]@ ");
  fmt::fprintf(f, "[ @[<hv>");
  g.edge_map.iter([&](const typename G::Edge& e, const EL& label) {
    fmt::fprintf(f, "@[{(%a,%a),%a};@]@ ", print_vertex, e.first, print_vertex, e.second, print_edge_label, label);
  });
  fmt::fprintf(f, "@]]");
}

template <class PV, class PVL, class PEL>
auto graph_printer(PV print_vertex, PVL print_vertex_label, PEL print_edge_label) {
  return
      [=](fmt::Formatter& f, const auto& g) { print_graph(f, g, print_vertex, print_vertex_label, print_edge_label); };
}

}  // namespace numeric
