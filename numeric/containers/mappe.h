#pragma once
// Persistent ordered maps: AVL trees ordered by the structural order, in which
// the heights of the two subtrees of a node differ by at most 2. Every
// operation returns a new map that shares the untouched subtrees.
#include "numeric/containers/compare.h"
#include "numeric/containers/failures.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace numeric {

template <class K, class V>
class Mappe {
 public:
  Mappe() = default;

  bool is_empty() const { return !root_; }
  int height() const { return height(root_); }

  // The map with `key` bound to `value`; an equal key is replaced by `key`.
  Mappe add(const K& key, const V& value) const { return Mappe(add(key, value, root_)); }

  // The value bound to `key`; throws NotFound when there is none.
  const V& find(const K& key) const {
    const V* v = lookup(key);
    if (!v) detail::container_not_found();
    return *v;
  }

  // The value bound to `key`, or null when there is none.
  const V* lookup(const K& key) const {
    const Node* t = root_.get();
    while (t) {
      const int c = detail::compare_field(key, t->key);
      if (c == 0) return &t->value;
      t = c < 0 ? t->left.get() : t->right.get();
    }
    return nullptr;
  }

  // The map without `key`; the same map when the key is absent.
  Mappe remove(const K& key) const { return Mappe(remove(key, root_)); }

  // f(key, value) on every binding, ascending keys.
  template <class F>
  void iter(F&& f) const {
    iter(f, root_.get());
  }

  // Same keys and shape, every value replaced by f(value); f runs from the
  // largest key to the smallest.
  template <class F>
  Mappe map(F&& f) const {
    auto on_value = [&f](const K&, const V& v) { return f(v); };
    return Mappe(mapi(on_value, root_));
  }

  // As `map`, with f(key, value).
  template <class F>
  Mappe mapi(F&& f) const {
    return Mappe(mapi(f, root_));
  }

  // acc := f(key, value, acc) over the bindings in descending key order.
  template <class A, class F>
  A fold(F&& f, A acc) const {
    return fold(f, root_.get(), std::move(acc));
  }

  // Checks the order of the keys, the stored heights and the balance of every
  // node.
  bool is_balanced() const {
    const K* previous = nullptr;
    return check(root_.get(), previous) >= 0;
  }

 private:
  struct Node {
    std::shared_ptr<const Node> left;
    K key;
    V value;
    std::shared_ptr<const Node> right;
    int height;
  };
  using Ptr = std::shared_ptr<const Node>;

  explicit Mappe(Ptr root) : root_(std::move(root)) {}

  static int height(const Ptr& t) { return t ? t->height : 0; }

  static Ptr create(Ptr l, const K& k, const V& v, Ptr r) {
    const int h = std::max(height(l), height(r)) + 1;
    return std::make_shared<const Node>(Node{std::move(l), k, v, std::move(r), h});
  }

  static Ptr bal(Ptr l, const K& k, const V& v, Ptr r) {
    const int hl = height(l), hr = height(r);
    if (hl > hr + 2) {
      if (!l) detail::container_invalid_argument("Map.bal");
      if (height(l->left) >= height(l->right)) return create(l->left, l->key, l->value, create(l->right, k, v, r));
      if (!l->right) detail::container_invalid_argument("Map.bal");
      const Node& lr = *l->right;
      return create(create(l->left, l->key, l->value, lr.left), lr.key, lr.value, create(lr.right, k, v, r));
    }
    if (hr > hl + 2) {
      if (!r) detail::container_invalid_argument("Map.bal");
      if (height(r->right) >= height(r->left)) return create(create(l, k, v, r->left), r->key, r->value, r->right);
      if (!r->left) detail::container_invalid_argument("Map.bal");
      const Node& rl = *r->left;
      return create(create(l, k, v, rl.left), rl.key, rl.value, create(rl.right, r->key, r->value, r->right));
    }
    return create(std::move(l), k, v, std::move(r));
  }

  static Ptr add(const K& key, const V& value, const Ptr& t) {
    if (!t) return create(nullptr, key, value, nullptr);
    const int c = detail::compare_field(key, t->key);
    if (c == 0) return create(t->left, key, value, t->right);
    if (c < 0) return bal(add(key, value, t->left), t->key, t->value, t->right);
    return bal(t->left, t->key, t->value, add(key, value, t->right));
  }

  // Joins two trees whose heights differ by at most 2, all keys of t1 below
  // those of t2: the smallest binding of t2 becomes the root. (Joining by
  // rebalancing around the roots of both trees instead can leave subtrees whose
  // heights differ by more than 2.)
  static Ptr join(const Ptr& t1, const Ptr& t2) {
    if (!t1) return t2;
    if (!t2) return t1;
    const Node* m = t2.get();
    while (m->left) m = m->left.get();
    return bal(t1, m->key, m->value, remove_min(t2));
  }

  static Ptr remove_min(const Ptr& t) {
    if (!t->left) return t->right;
    return bal(remove_min(t->left), t->key, t->value, t->right);
  }

  static Ptr remove(const K& key, const Ptr& t) {
    if (!t) return t;
    const int c = detail::compare_field(key, t->key);
    if (c == 0) return join(t->left, t->right);
    if (c < 0) {
      Ptr l = remove(key, t->left);
      if (l == t->left) return t;
      return bal(std::move(l), t->key, t->value, t->right);
    }
    Ptr r = remove(key, t->right);
    if (r == t->right) return t;
    return bal(t->left, t->key, t->value, std::move(r));
  }

  template <class F>
  static void iter(F& f, const Node* t) {
    for (; t; t = t->right.get()) {
      iter(f, t->left.get());
      f(t->key, t->value);
    }
  }

  template <class F>
  static Ptr mapi(F& f, const Ptr& t) {
    if (!t) return nullptr;
    Ptr r = mapi(f, t->right);
    V v = f(t->key, t->value);
    Ptr l = mapi(f, t->left);
    return std::make_shared<const Node>(Node{std::move(l), t->key, std::move(v), std::move(r), t->height});
  }

  template <class A, class F>
  static A fold(F& f, const Node* t, A acc) {
    for (; t; t = t->left.get()) {
      acc = fold(f, t->right.get(), std::move(acc));
      acc = f(t->key, t->value, std::move(acc));
    }
    return acc;
  }

  // The height of t, or -1 when something is wrong below it.
  static int check(const Node* t, const K*& previous) {
    if (!t) return 0;
    const int hl = check(t->left.get(), previous);
    if (hl < 0) return -1;
    if (previous && detail::compare_field(*previous, t->key) >= 0) return -1;
    previous = &t->key;
    const int hr = check(t->right.get(), previous);
    if (hr < 0 || hl > hr + 2 || hr > hl + 2 || t->height != std::max(hl, hr) + 1) return -1;
    return t->height;
  }

  Ptr root_;
};

}  // namespace numeric
