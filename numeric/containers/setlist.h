#pragma once
// Persistent sets held as strictly ascending sequences under the structural
// order. A set is walked as a list: begin()/end() run through it in ascending
// order. Sets are small, so the operations are linear merges.
#include "numeric/containers/compare.h"
#include "numeric/containers/failures.h"
#include "numeric/containers/listc.h"

#include <memory>
#include <utility>
#include <vector>

namespace numeric {

template <class T>
class SetList {
 public:
  using const_iterator = typename std::vector<T>::const_iterator;

  SetList() = default;

  // The set of `elements`, which must be strictly ascending (else
  // InvalidArgument "SetList.of_ascending").
  static SetList of_ascending(std::vector<T> elements) {
    for (std::size_t i = 1; i < elements.size(); ++i)
      if (detail::compare_field(elements[i - 1], elements[i]) >= 0)
        detail::container_invalid_argument("SetList.of_ascending");
    return SetList(std::move(elements));
  }

  bool empty() const { return !items_ || items_->empty(); }
  std::size_t size() const { return items_ ? items_->size() : 0; }
  const std::vector<T>& elements() const { return items_ ? *items_ : no_elements(); }
  const_iterator begin() const { return elements().begin(); }
  const_iterator end() const { return elements().end(); }

  bool mem(const T& x) const {
    for (const T& e : elements()) {
      const int c = detail::compare_field(e, x);
      if (c == 0) return true;
      if (c > 0) return false;
    }
    return false;
  }

  // x at its ascending place; the same set when an equal element is present.
  SetList add(const T& x) const {
    const std::vector<T>& v = elements();
    std::size_t i = 0;
    for (; i < v.size(); ++i) {
      const int c = detail::compare_field(v[i], x);
      if (c == 0) return *this;
      if (c > 0) break;
    }
    std::vector<T> out;
    out.reserve(v.size() + 1);
    out.insert(out.end(), v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i));
    out.push_back(x);
    out.insert(out.end(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
    return SetList(std::move(out));
  }

  // The set without the element equal to x; the same set when there is none.
  SetList remove(const T& x) const {
    const std::vector<T>& v = elements();
    for (std::size_t i = 0; i < v.size(); ++i) {
      const int c = detail::compare_field(v[i], x);
      if (c > 0) break;
      if (c == 0) {
        std::vector<T> out(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i));
        out.insert(out.end(), v.begin() + static_cast<std::ptrdiff_t>(i) + 1, v.end());
        return SetList(std::move(out));
      }
    }
    return *this;
  }

  // Ascending merge; of two equal elements the one of this set is kept.
  SetList union_(const SetList& other) const {
    if (other.empty()) return *this;
    if (empty()) return other;
    const std::vector<T>& a = elements();
    const std::vector<T>& b = other.elements();
    std::vector<T> out;
    out.reserve(a.size() + b.size());
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
      const int c = detail::compare_field(a[i], b[j]);
      if (c < 0)
        out.push_back(a[i++]);
      else if (c > 0)
        out.push_back(b[j++]);
      else {
        out.push_back(a[i++]);
        ++j;
      }
    }
    out.insert(out.end(), a.begin() + static_cast<std::ptrdiff_t>(i), a.end());
    out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(j), b.end());
    return SetList(std::move(out));
  }

  // The elements of this set that are not in `other`.
  SetList diff(const SetList& other) const {
    if (empty() || other.empty()) return *this;
    const std::vector<T>& a = elements();
    const std::vector<T>& b = other.elements();
    std::vector<T> out;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
      const int c = detail::compare_field(a[i], b[j]);
      if (c < 0)
        out.push_back(a[i++]);
      else if (c > 0)
        ++j;
      else {
        ++i;
        ++j;
      }
    }
    out.insert(out.end(), a.begin() + static_cast<std::ptrdiff_t>(i), a.end());
    if (out.size() == a.size()) return *this;
    return SetList(std::move(out));
  }

  // True when every element of this set is in `other`.
  bool subset(const SetList& other) const {
    const std::vector<T>& a = elements();
    const std::vector<T>& b = other.elements();
    std::size_t j = 0;
    for (const T& x : a) {
      while (j < b.size() && detail::compare_field(b[j], x) < 0) ++j;
      if (j == b.size() || detail::compare_field(b[j], x) != 0) return false;
      ++j;
    }
    return true;
  }

  // acc := f(x, acc) over the elements in ascending order.
  template <class A, class F>
  A fold(F&& f, A acc) const {
    for (const T& x : elements()) acc = f(x, std::move(acc));
    return acc;
  }

 private:
  explicit SetList(std::vector<T> v)
      : items_(v.empty() ? nullptr : std::make_shared<const std::vector<T>>(std::move(v))) {}
  static const std::vector<T>& no_elements() {
    static const std::vector<T> none;
    return none;
  }

  std::shared_ptr<const std::vector<T>> items_;
};

// Two sets compare as their ascending lists.
template <class T>
int compare(const SetList<T>& a, const SetList<T>& b) {
  return detail::compare_field(a.elements(), b.elements());
}

// The set printer, the same layout as the list printer.
template <class T, class P>
void print_set(fmt::Formatter& f, const SetList<T>& set, const P& print_element) {
  print_sequence(f, set.begin(), set.end(), print_element);
}

// A printer for "%a": set_printer(fmt::print_int) prints a SetList<int>.
template <class P>
auto set_printer(P print_element) {
  return [print_element](fmt::Formatter& f, const auto& set) { print_set(f, set, print_element); };
}

}  // namespace numeric
