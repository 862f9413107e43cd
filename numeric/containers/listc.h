#pragma once
// The list printer shared by the containers and their users.
#include "numeric/format/format.h"

#include <vector>

namespace numeric {

// The list printer: "@[<1>[" then the elements separated by ";@ ", then "]@]".
template <class It, class P>
void print_sequence(fmt::Formatter& f, It first, It last, const P& print_element) {
  fmt::fprintf(f, "@[<1>[");
  for (It it = first; it != last;) {
    print_element(f, *it);
    if (++it != last) fmt::fprintf(f, ";@ ");
  }
  fmt::fprintf(f, "]@]");
}

template <class T, class P>
void print_list(fmt::Formatter& f, const std::vector<T>& list, const P& print_element) {
  print_sequence(f, list.begin(), list.end(), print_element);
}

// A printer for "%a": list_printer(fmt::print_int) prints a std::vector<int>.
template <class P>
auto list_printer(P print_element) {
  return [print_element](fmt::Formatter& f, const auto& list) { print_list(f, list, print_element); };
}

}  // namespace numeric
