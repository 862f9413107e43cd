// The structural order on the value kinds the containers store.
#include "numeric/containers/compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

template <class T>
void expect_ascending(const std::vector<T>& values, const char* what) {
  for (std::size_t i = 0; i < values.size(); ++i)
    for (std::size_t j = 0; j < values.size(); ++j) {
      const int c = numeric::compare(values[i], values[j]);
      EXPECT_EQ((c > 0) - (c < 0), (i > j) - (i < j)) << what << " " << i << " " << j;
    }
}

TEST(StructuralOrder, AscendingChains) {
  expect_ascending<int>({-3, 0, 1, 7}, "integers");
  expect_ascending<bool>({false, true}, "Booleans");
  expect_ascending<double>({NAN, -INFINITY, -1.5, 0.0, 2.25, INFINITY}, "reals");
  expect_ascending<std::pair<int, int>>({{1, 5}, {2, 0}, {2, 3}}, "pairs");
  expect_ascending<std::string>({"", "a", "ab", "abc", "b", "z", "\xe9"}, "strings as unsigned bytes");
  expect_ascending<std::vector<int>>({{}, {1}, {1, 2}, {2}}, "lists");
  expect_ascending<std::pair<std::string, int>>({{"x", 9}, {"y", 1}, {"y", 2}}, "string-integer pairs");
  EXPECT_EQ(numeric::compare(NAN, NAN), 0);
}

// A variant value with its own order: constant constructors first, then the
// constructors with arguments by number and by field.
namespace dep {
struct Key {
  int ctor;      // 0, 1: constant constructors; 2, 3: constructors with an argument
  int argument;  // only for 2 and 3
};
int compare(const Key& a, const Key& b) {
  const bool sa = a.ctor >= 2, sb = b.ctor >= 2;
  if (sa != sb) return sa ? 1 : -1;
  if (a.ctor != b.ctor) return a.ctor < b.ctor ? -1 : 1;
  return sa ? numeric::compare(a.argument, b.argument) : 0;
}
}  // namespace dep

TEST(StructuralOrder, TypesWithTheirOwnOrderNestInPairs) {
  using P = std::pair<dep::Key, int>;
  const std::vector<P> chain{{{0, 0}, 5}, {{1, 0}, 0}, {{2, -4}, 0}, {{2, 3}, 0}, {{2, 3}, 1}, {{3, 0}, 0}};
  expect_ascending(chain, "keys of their own");
}

}  // namespace
