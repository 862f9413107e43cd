#pragma once
// Persistent nested lists: each item is an atom or a nested list. In the
// decompositions of graphs a nested list is a component whose first item is the
// atom of its head. Traversals, printing and destruction use explicit stacks, so
// the nesting depth is bounded by memory only.
#include "numeric/containers/compare.h"
#include "numeric/format/format.h"

#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace numeric {

template <class T>
class Ilist {
 public:
  class Item;

  Ilist() = default;
  explicit Ilist(std::vector<Item> items) : node_(items.empty() ? nullptr : std::make_shared<Node>(std::move(items))) {}

  static Item atom(T x);
  static Item nested(Ilist l);

  bool empty() const { return !node_; }
  const std::vector<Item>& items() const;

  // True when some atom, at any depth, equals x.
  bool mem(const T& x) const;

  // f(first, x) on every atom, depth first and left to right; `first` is true
  // exactly for the first atom of a nested list (the head of a component).
  template <class F>
  void iter(F&& f) const;

  // acc := f(acc, first, x) over the atoms in the order of `iter`.
  template <class A, class F>
  A fold_left(F&& f, A acc) const {
    iter([&](bool first, const T& x) { acc = f(std::move(acc), first, x); });
    return acc;
  }

 private:
  struct Node {
    explicit Node(std::vector<Item> v) : items(std::move(v)) {}
    ~Node();
    std::vector<Item> items;
  };
  std::shared_ptr<Node> node_;
};

template <class T>
class Ilist<T>::Item {
 public:
  bool is_atom() const { return v_.index() == 0; }
  const T& atom() const { return std::get<0>(v_); }
  const Ilist& nested() const { return std::get<1>(v_); }

 private:
  friend class Ilist;
  explicit Item(std::variant<T, Ilist> v) : v_(std::move(v)) {}
  std::variant<T, Ilist> v_;
};

template <class T>
typename Ilist<T>::Item Ilist<T>::atom(T x) {
  return Item(std::variant<T, Ilist>(std::in_place_index<0>, std::move(x)));
}

template <class T>
typename Ilist<T>::Item Ilist<T>::nested(Ilist l) {
  return Item(std::variant<T, Ilist>(std::in_place_index<1>, std::move(l)));
}

template <class T>
const std::vector<typename Ilist<T>::Item>& Ilist<T>::items() const {
  static const std::vector<Item> none;
  return node_ ? node_->items : none;
}

// Releases the nested lists of which this node holds the last reference one
// after the other instead of recursively.
template <class T>
Ilist<T>::Node::~Node() {
  std::vector<std::shared_ptr<Node>> pending;
  auto detach = [&pending](std::vector<Item>& items) {
    for (Item& item : items)
      if (!item.is_atom()) pending.push_back(std::move(std::get<1>(item.v_).node_));
  };
  detach(items);
  while (!pending.empty()) {
    std::shared_ptr<Node> n = std::move(pending.back());
    pending.pop_back();
    if (n && n.use_count() == 1) detach(n->items);
  }
}

template <class T>
template <class F>
void Ilist<T>::iter(F&& f) const {
  struct Frame {
    const std::vector<Item>* items;
    std::size_t next;
    bool first;
  };
  std::vector<Frame> stack{{&items(), 0, false}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.items->size()) {
      stack.pop_back();
      continue;
    }
    const Item& item = (*top.items)[top.next++];
    const bool first = top.first;
    top.first = false;
    if (item.is_atom())
      f(first, item.atom());
    else
      stack.push_back({&item.nested().items(), 0, true});
  }
}

template <class T>
bool Ilist<T>::mem(const T& x) const {
  bool found = false;
  iter([&](bool, const T& y) { found = found || detail::compare_field(x, y) == 0; });
  return found;
}

// The nested-list printer: "@[<1>[" then the items separated by ";@ ", then
// "]@]"; atoms by `print_atom`, nested lists by this same layout.
template <class T, class P>
void print_ilist(fmt::Formatter& f, const Ilist<T>& l, const P& print_atom) {
  using Item = typename Ilist<T>::Item;
  struct Frame {
    const std::vector<Item>* items;
    std::size_t next;
  };
  std::vector<Frame> stack{{&l.items(), 0}};
  fmt::fprintf(f, "@[<1>[");
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.items->size()) {
      fmt::fprintf(f, "]@]");
      stack.pop_back();
      if (!stack.empty() && stack.back().next < stack.back().items->size()) fmt::fprintf(f, ";@ ");
      continue;
    }
    const Item& item = (*top.items)[top.next++];
    if (item.is_atom()) {
      print_atom(f, item.atom());
      if (top.next < top.items->size()) fmt::fprintf(f, ";@ ");
    } else {
      fmt::fprintf(f, "@[<1>[");
      stack.push_back({&item.nested().items(), 0});
    }
  }
}

template <class P>
auto ilist_printer(P print_atom) {
  return [print_atom](fmt::Formatter& f, const auto& l) { print_ilist(f, l, print_atom); };
}

}  // namespace numeric
