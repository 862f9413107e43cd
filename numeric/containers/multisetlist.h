#pragma once
// Persistent multisets: strictly ascending sequences of (element, multiplicity)
// pairs with positive multiplicities.
#include "numeric/containers/compare.h"
#include "numeric/containers/failures.h"
#include "numeric/containers/setlist.h"
#include "numeric/format/format.h"

#include <memory>
#include <utility>
#include <vector>

namespace numeric {

template <class T>
class MultiSetList {
 public:
  using Entry = std::pair<T, int>;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  MultiSetList() = default;

  bool empty() const { return !entries_ || entries_->empty(); }
  const std::vector<Entry>& entries() const { return entries_ ? *entries_ : no_entries(); }
  const_iterator begin() const { return entries().begin(); }
  const_iterator end() const { return entries().end(); }

  // The multiplicity of x, 0 when absent.
  int mult(const T& x) const {
    for (const Entry& e : entries()) {
      const int c = detail::compare_field(e.first, x);
      if (c == 0) return e.second;
      if (c > 0) break;
    }
    return 0;
  }

  // n more occurrences of x; an existing entry keeps its stored element.
  MultiSetList add(const Entry& entry) const {
    const std::vector<Entry>& v = entries();
    std::vector<Entry> out;
    out.reserve(v.size() + 1);
    std::size_t i = 0;
    for (; i < v.size(); ++i) {
      const int c = detail::compare_field(v[i].first, entry.first);
      if (c > 0) break;
      if (c == 0) {
        out = v;
        out[i].second += entry.second;
        return MultiSetList(std::move(out));
      }
    }
    out.insert(out.end(), v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i));
    out.push_back(entry);
    out.insert(out.end(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
    return MultiSetList(std::move(out));
  }

  // Ascending merge; equal elements get the sum of their multiplicities.
  MultiSetList union_(const MultiSetList& other) const {
    if (other.empty()) return *this;
    if (empty()) return other;
    const std::vector<Entry>& a = entries();
    const std::vector<Entry>& b = other.entries();
    std::vector<Entry> out;
    out.reserve(a.size() + b.size());
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
      const int c = detail::compare_field(a[i].first, b[j].first);
      if (c < 0)
        out.push_back(a[i++]);
      else if (c > 0)
        out.push_back(b[j++]);
      else {
        out.emplace_back(a[i].first, a[i].second + b[j].second);
        ++i;
        ++j;
      }
    }
    out.insert(out.end(), a.begin() + static_cast<std::ptrdiff_t>(i), a.end());
    out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(j), b.end());
    return MultiSetList(std::move(out));
  }

  // The entries whose element is in s.
  MultiSetList inter_set(const SetList<T>& s) const {
    const std::vector<Entry>& a = entries();
    const std::vector<T>& b = s.elements();
    std::vector<Entry> out;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
      const int c = detail::compare_field(a[i].first, b[j]);
      if (c < 0)
        ++i;
      else if (c > 0)
        ++j;
      else {
        out.push_back(a[i++]);
        ++j;
      }
    }
    return MultiSetList(std::move(out));
  }

  // The smallest element; Failure "multiSetList: min_elt" when empty.
  const T& min_elt() const {
    if (empty()) detail::container_failure("multiSetList: min_elt");
    return entries().front().first;
  }

  // The entry of largest multiplicity, the smallest element among ties;
  // Failure "multiSetList: max" when empty.
  const Entry& max() const {
    if (empty()) detail::container_failure("multiSetList: max");
    const Entry* best = &entries().front();
    for (const Entry& e : entries())
      if (e.second > best->second) best = &e;
    return *best;
  }

  // The set of the elements of largest multiplicity, with that multiplicity;
  // Failure "multiSetList: maxs" when empty.
  std::pair<SetList<T>, int> maxs() const {
    if (empty()) detail::container_failure("multiSetList: maxs");
    std::vector<T> best;
    int m = entries().front().second;
    for (const Entry& e : entries()) {
      if (e.second > m) {
        best.clear();
        m = e.second;
      }
      if (e.second == m) best.push_back(e.first);
    }
    return {SetList<T>::of_ascending(std::move(best)), m};
  }

 private:
  explicit MultiSetList(std::vector<Entry> v)
      : entries_(v.empty() ? nullptr : std::make_shared<const std::vector<Entry>>(std::move(v))) {}
  static const std::vector<Entry>& no_entries() {
    static const std::vector<Entry> none;
    return none;
  }

  std::shared_ptr<const std::vector<Entry>> entries_;
};

// The multiset printer: "@[<1>[" then the entries "(%a,%i)" separated by ";@ ",
// then "]@]".
template <class T, class P>
void print_multiset(fmt::Formatter& f, const MultiSetList<T>& ms, const P& print_element) {
  fmt::fprintf(f, "@[<1>[");
  for (auto it = ms.begin(); it != ms.end();) {
    fmt::fprintf(f, "(%a,%i)", print_element, it->first, it->second);
    if (++it != ms.end()) fmt::fprintf(f, ";@ ");
  }
  fmt::fprintf(f, "]@]");
}

template <class P>
auto multiset_printer(P print_element) {
  return [print_element](fmt::Formatter& f, const auto& ms) { print_multiset(f, ms, print_element); };
}

}  // namespace numeric
