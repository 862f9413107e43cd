#pragma once
// The structural order by which every container orders its elements and keys.
//
// compare(a, b) is negative, zero or positive. Integers, Booleans (false < true)
// and enumerations compare numerically; reals numerically (a NaN equals itself
// and is below every number); strings byte by byte as unsigned bytes, a proper
// prefix first; pairs, tuples and vectors field by field from the first, a
// shorter vector first when it is a prefix of the longer one.
//
// A type of the verifier provides its own order as a function
// `int compare(const T&, const T&)` in its namespace, found by argument-dependent
// lookup; it follows the same rule: constant constructors (numbered in
// declaration order) below constructors with arguments, which compare first by
// their number, then field by field.
#include <cmath>
#include <concepts>
#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace numeric {

namespace detail {
template <class T>
struct is_pair : std::false_type {};
template <class A, class B>
struct is_pair<std::pair<A, B>> : std::true_type {};
template <class T>
struct is_tuple : std::false_type {};
template <class... A>
struct is_tuple<std::tuple<A...>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
inline constexpr bool no_structural_order = false;
}  // namespace detail

template <class T>
int compare(const T& a, const T& b);

namespace detail {
// Unqualified call, so that the orders of other namespaces are found too.
template <class T>
int compare_field(const T& a, const T& b) {
  using numeric::compare;
  return compare(a, b);
}

template <std::size_t I, class T>
int compare_tuple(const T& a, const T& b) {
  if constexpr (I == std::tuple_size_v<T>) {
    return 0;
  } else {
    const int c = compare_field(std::get<I>(a), std::get<I>(b));
    return c != 0 ? c : compare_tuple<I + 1>(a, b);
  }
}
}  // namespace detail

template <class T>
int compare(const T& a, const T& b) {
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    return (a > b) - (a < b);
  } else if constexpr (std::is_floating_point_v<T>) {
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return int(nb) - int(na);
    return (a > b) - (a < b);
  } else if constexpr (std::is_same_v<T, std::string>) {
    const int c = a.compare(b);
    return (c > 0) - (c < 0);
  } else if constexpr (detail::is_pair<T>::value) {
    const int c = detail::compare_field(a.first, b.first);
    return c != 0 ? c : detail::compare_field(a.second, b.second);
  } else if constexpr (detail::is_tuple<T>::value) {
    return detail::compare_tuple<0>(a, b);
  } else if constexpr (detail::is_vector<T>::value) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
      const int c = detail::compare_field(a[i], b[i]);
      if (c != 0) return c;
    }
    return (a.size() > b.size()) - (a.size() < b.size());
  } else {
    static_assert(detail::no_structural_order<T>, "declare int compare(const T&, const T&) next to the type");
    return 0;
  }
}

// The structural order as a function object.
struct StructuralLess {
  template <class T>
  bool operator()(const T& a, const T& b) const {
    return detail::compare_field(a, b) < 0;
  }
};

}  // namespace numeric
