#pragma once
// Two traversals of a graph from several start vertices at once, through a
// virtual root (a value of the vertex type that is not a vertex of the graph)
// whose successors are the start vertices in the caller's order:
//   scfc_multi: the hierarchical decomposition into nested strongly connected
//     components (a weak topological order) of the part reachable from the
//     starts, as a nested list whose components begin with their head;
//   reverse_postorder_multi: the reachable vertices in reverse postorder of a
//     depth-first search.
// Both walk with explicit stacks and never change the graph. A start vertex
// that is not in the graph raises NotFound.
#include "numeric/containers/failures.h"
#include "numeric/containers/graph.h"
#include "numeric/containers/ilist.h"

#include <climits>
#include <utility>
#include <vector>

namespace numeric {

namespace detail {

// The reachable part of a graph with dense indices: the vertices in ascending
// order, then the root.
template <class V>
struct Workspace {
  std::vector<V> names;
  std::vector<std::vector<int>> succ;

  template <class VL, class EL>
  Workspace(const V& root, const Graph<V, VL, EL>& g, const std::vector<V>& starts) {
    using Vertex = typename Graph<V, VL, EL>::Vertex;
    std::vector<const Vertex*> records;
    g.vertex_map.iter([&](const V& v, const Vertex& r) {
      names.push_back(v);
      records.push_back(&r);
    });
    succ.resize(names.size() + 1);
    for (std::size_t i = 0; i < records.size(); ++i)
      for (const V& w : records[i]->succ) succ[i].push_back(index(w));
    for (const V& s : starts) {
      const int i = index(s);
      if (i < 0) container_not_found();
      succ.back().push_back(i);
    }
    names.push_back(root);
  }

  int root() const { return static_cast<int>(succ.size()) - 1; }

  // The index of v among the vertices of the graph, -1 when absent.
  int index(const V& v) const {
    std::size_t lo = 0, hi = succ.size() - 1;
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (compare_field(names[mid], v) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo < succ.size() - 1 && compare_field(names[lo], v) == 0 ? static_cast<int>(lo) : -1;
  }
};

}  // namespace detail

template <class V, class VL, class EL>
Ilist<V> scfc_multi(const V& root, const Graph<V, VL, EL>& g, const std::vector<V>& starts) {
  using Item = typename Ilist<V>::Item;
  const detail::Workspace<V> w(root, g, starts);
  constexpr long long unvisited = LLONG_MIN, finished = LLONG_MAX;
  std::vector<long long> mark(w.succ.size(), unvisited);
  long long counter = -1;
  std::vector<int> stack;
  // Partitions under construction, items in the order they are completed (the
  // reverse of the list order); a component's partition sits above its caller's.
  std::vector<std::vector<Item>> parts(1);

  // visit(v, part) computes the head of v; component(v, part) fills a new
  // partition with the components of v's component below v.
  struct Frame {
    bool component;
    int v;
    std::size_t part;  // partition receiving the result
    std::size_t next = 0;
    long long head = 0;
    bool loop = false;
    bool awaiting = false;   // visit: a successor's visit is running
    bool finishing = false;  // visit: its component is being decomposed
  };
  std::vector<Frame> frames;
  long long returned = 0;
  auto enter_visit = [&](int v, std::size_t part) {
    stack.push_back(v);
    mark[v] = ++counter;
    Frame f{false, v, part};
    f.head = mark[v];
    frames.push_back(f);
  };
  enter_visit(w.root(), 0);
  while (!frames.empty()) {
    const std::size_t top = frames.size() - 1;
    Frame& f = frames[top];
    const std::vector<int>& succ = w.succ[static_cast<std::size_t>(f.v)];
    if (f.component) {
      if (f.next < succ.size()) {
        const int s = succ[f.next++];
        if (mark[s] == unvisited) enter_visit(s, parts.size() - 1);
        continue;
      }
      std::vector<Item> items{Ilist<V>::atom(w.names[static_cast<std::size_t>(f.v)])};
      items.insert(items.end(), std::make_move_iterator(parts.back().rbegin()),
                   std::make_move_iterator(parts.back().rend()));
      parts.pop_back();
      parts[f.part].push_back(Ilist<V>::nested(Ilist<V>(std::move(items))));
      frames.pop_back();
      continue;
    }
    if (f.finishing) {
      returned = f.head;
      frames.pop_back();
      continue;
    }
    if (f.awaiting) {
      f.awaiting = false;
      if (returned <= f.head) {
        f.head = returned;
        f.loop = true;
      }
    }
    if (f.next < succ.size()) {
      const int s = succ[f.next++];
      if (mark[s] == unvisited) {
        f.awaiting = true;
        enter_visit(s, f.part);
      } else if (mark[s] <= f.head) {
        f.head = mark[s];
        f.loop = true;
      }
      continue;
    }
    if (f.head == mark[f.v]) {
      mark[f.v] = finished;
      int e = stack.back();
      stack.pop_back();
      if (f.loop) {
        while (e != f.v) {
          mark[e] = unvisited;
          e = stack.back();
          stack.pop_back();
        }
        f.finishing = true;
        parts.emplace_back();
        const Frame c{true, f.v, f.part};
        frames.push_back(c);
        continue;
      }
      parts[f.part].push_back(Ilist<V>::atom(w.names[static_cast<std::size_t>(f.v)]));
    }
    returned = f.head;
    frames.pop_back();
  }

  std::vector<Item>& all = parts.front();
  if (all.empty() || !all.back().is_atom() || detail::compare_field(all.back().atom(), root) != 0)
    detail::container_failure("graph: scfc_multi");
  all.pop_back();
  return Ilist<V>(std::vector<Item>(std::make_move_iterator(all.rbegin()), std::make_move_iterator(all.rend())));
}

template <class V, class VL, class EL>
std::vector<V> reverse_postorder_multi(const V& root, const Graph<V, VL, EL>& g, const std::vector<V>& starts) {
  const detail::Workspace<V> w(root, g, starts);
  std::vector<bool> marked(w.succ.size(), false);
  std::vector<int> postorder;
  std::vector<std::pair<int, std::size_t>> frames{{w.root(), 0}};
  marked[static_cast<std::size_t>(w.root())] = true;
  while (!frames.empty()) {
    auto& [v, next] = frames.back();
    const std::vector<int>& succ = w.succ[static_cast<std::size_t>(v)];
    if (next < succ.size()) {
      const int s = succ[next++];
      if (!marked[static_cast<std::size_t>(s)]) {
        marked[static_cast<std::size_t>(s)] = true;
        frames.push_back({s, 0});
      }
      continue;
    }
    postorder.push_back(v);
    frames.pop_back();
  }
  std::vector<V> out;
  out.reserve(postorder.size());
  for (auto it = postorder.rbegin() + 1; it != postorder.rend(); ++it)
    out.push_back(w.names[static_cast<std::size_t>(*it)]);
  return out;
}

}  // namespace numeric
