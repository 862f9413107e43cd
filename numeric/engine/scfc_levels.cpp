/*
 * Rebuilds and inspects nested orders of locations, using explicit stacks in place of recursion.
 * composantes_scfc copies an order while wrapping self-looping heads, and profondeur measures its
 * nesting. composantes_niveau and sous_composantes pick out the components at a depth and their
 * items; iter_niveau chains the two, and equal compares two orders item by item.
 */
#include "numeric/engine/scfc_levels.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace numeric::Scfc {

namespace {

using Item = Order::Item;

bool has_self_loop(const Auto::Automaton& g, int x) {
  // A location with no vertex in the map has no self-loop.
  const auto* v = g.vertex_map.lookup(x);
  return v && v->succ.mem(x);
}

}  // namespace

Order composantes_scfc(const Auto::Automaton& g, const Order& order) {
  // `items` is the list being walked, `next` the index of its next item, and `out` its rebuilt
  // copy.
  struct Frame {
    const std::vector<Item>* items;
    std::size_t next;
    std::vector<Item> out;
  };
  std::vector<Frame> stack;
  stack.push_back({&order.items(), 0, {}});
  for (;;) {
    Frame& top = stack.back();
    if (top.next == top.items->size()) {
      // A finished list becomes an Order. The outermost one is the result; any other is appended
      // as a nested item to its parent's output.
      Order done(std::move(top.out));
      stack.pop_back();
      if (stack.empty()) return done;
      stack.back().out.push_back(Order::nested(std::move(done)));
      continue;
    }
    const std::size_t i = top.next++;
    const Item& item = (*top.items)[i];
    if (!item.is_atom()) {
      stack.push_back({&item.nested().items(), 0, {}});
      continue;
    }
    const int x = item.atom();
    // Only an atom at index 0 of a list with more than one item can be wrapped. A nested first
    // item is descended into instead.
    if (i == 0 && top.items->size() > 1 && has_self_loop(g, x))
      top.out.push_back(Order::nested(Order({Order::atom(x)})));
    else
      top.out.push_back(item);
  }
}

int profondeur(const Order& order) {
  int deepest = 0;
  std::vector<std::pair<const Order*, int>> stack;
  // Empty nested lists add no level: [[]] has depth 1.
  if (!order.empty()) stack.push_back({&order, 1});
  while (!stack.empty()) {
    const auto [l, level] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, level);
    for (const Item& item : l->items())
      if (!item.is_atom() && !item.nested().empty()) stack.push_back({&item.nested(), level + 1});
  }
  return deepest;
}

std::vector<Order> composantes_niveau(int d, const Order& l) {
  if (d == 0) return {l};
  std::vector<Order> out;
  if (d < 0) return out;
  // Depth-first, left to right; a frame walks the items of a list at `level`.
  struct Frame {
    const std::vector<Item>* items;
    std::size_t next;
    int level;
  };
  std::vector<Frame> stack{{&l.items(), 0, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.items->size()) {
      stack.pop_back();
      continue;
    }
    const Item& item = (*top.items)[top.next++];
    if (item.is_atom()) continue;
    // Lists at depth d are collected and not descended further. For l = [a, [b, [c]]] and d = 2,
    // the walk reaches [b, [c]] at level 1 and collects [c].
    if (top.level + 1 == d)
      out.push_back(item.nested());
    else
      stack.push_back({&item.nested().items(), 0, top.level + 1});
  }
  return out;
}

std::vector<Order> sous_composantes(const Order& l) {
  std::vector<Order> out;
  // An atom x becomes the one-item order [x].
  for (const Item& item : l.items()) out.push_back(item.is_atom() ? Order({item}) : item.nested());
  return out;
}

void iter_niveau(int d, const Order& l, const std::function<void(const Order&, const Order&)>& f) {
  for (const Order& component : composantes_niveau(d, l))
    for (const Order& sub : sous_composantes(component)) f(component, sub);
}

bool equal(const Order& a, const Order& b) {
  std::vector<std::pair<const Order*, const Order*>> stack{{&a, &b}};
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    const std::vector<Item>& xs = x->items();
    const std::vector<Item>& ys = y->items();
    // Two lists sharing storage are equal without being walked.
    if (&xs == &ys) continue;
    if (xs.size() != ys.size()) return false;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      if (xs[i].is_atom() != ys[i].is_atom()) return false;
      if (xs[i].is_atom()) {
        if (xs[i].atom() != ys[i].atom()) return false;
      } else {
        stack.push_back({&xs[i].nested(), &ys[i].nested()});
      }
    }
  }
  return true;
}

}  // namespace numeric::Scfc
