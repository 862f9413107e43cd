// Multisets.
#include "numeric/containers/containers.h"
#include "numeric/base/failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using numeric::MultiSetList;
using M = MultiSetList<int>;
using Entries = std::vector<std::pair<int, int>>;

// Adds the (element, multiplicity) pairs one at a time in the given order.
M of(const Entries& entries) {
  M m;
  for (const auto& e : entries) m = m.add(e);
  return m;
}

// Lists (element, multiplicity) pairs in ascending element order.
Entries entries(const M& m) { return m.entries(); }

// Adding an element that is already present sums its multiplicities: 2 + 1 = 3. An absent element
// has multiplicity 0. union_ also sums per element, so 4 gets 1 + 2 = 3.
TEST(MultiSetList, AddMultAndMerges) {
  const M m = M().add({5, 2}).add({5, 1});
  EXPECT_EQ(entries(m), (Entries{{5, 3}}));
  EXPECT_EQ(m.mult(4), 0);
  EXPECT_EQ(m.mult(5), 3);
  EXPECT_EQ(entries(of({{7, 1}, {2, 4}, {9, 1}, {2, 1}})), (Entries{{2, 5}, {7, 1}, {9, 1}}));
  EXPECT_EQ(entries(of({{1, 2}, {4, 1}}).union_(of({{0, 1}, {4, 2}, {8, 3}}))),
            (Entries{{0, 1}, {1, 2}, {4, 3}, {8, 3}}));
  const numeric::SetList<int> s = numeric::SetList<int>().add(1).add(8).add(9);
  // inter_set keeps only the elements that are in the set, with their multiplicities unchanged; 9
  // is in the set but not in the multiset.
  EXPECT_EQ(entries(of({{0, 1}, {1, 2}, {4, 3}, {8, 3}}).inter_set(s)), (Entries{{1, 2}, {8, 3}}));
  EXPECT_TRUE(M().inter_set(s).empty());
}

TEST(MultiSetList, MaxAndMaxs) {
  const M m = of({{1, 2}, {4, 3}, {7, 3}});
  // max picks the largest multiplicity, and on a tie the smallest element: 4 and 7 both have 3,
  // and max gives 4. maxs returns every tied element together with that multiplicity.
  EXPECT_EQ(m.max(), (std::pair<int, int>{4, 3}));
  const auto [set, mult] = m.maxs();
  EXPECT_EQ(std::vector<int>(set.begin(), set.end()), (std::vector<int>{4, 7}));
  EXPECT_EQ(mult, 3);
  EXPECT_EQ(of({{3, 1}}).max(), (std::pair<int, int>{3, 1}));
  // min_elt is decided by the elements, not the multiplicities, so 2 wins over 6 even though 6
  // appears 9 times.
  EXPECT_EQ(of({{2, 1}, {6, 9}, {8, 1}}).min_elt(), 2);
}

// On an empty multiset each of the three queries throws Failure naming itself.
TEST(MultiSetList, FailuresOnTheEmptyMultiset) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"Failure(\"multiSetList: min_elt\")", [] { M().min_elt(); }},
      {"Failure(\"multiSetList: max\")", [] { M().max(); }},
      {"Failure(\"multiSetList: maxs\")", [] { M().maxs(); }},
  };
  for (const auto& [rendered, call] : cases) {
    try {
      call();
      ADD_FAILURE() << rendered << " not raised";
    } catch (const numeric::Failure& e) {
      EXPECT_EQ(e.rendered(), rendered);
    }
  }
}

TEST(MultiSetList, RandomAgainstCounts) {
  std::mt19937 rng(5);
  for (int round = 0; round < 100; ++round) {
    M m;
    std::map<int, int> ref;
    for (int i = 0; i < 25; ++i) {
      const int x = std::uniform_int_distribution<int>(0, 12)(rng);
      const int n = std::uniform_int_distribution<int>(1, 3)(rng);
      m = m.add({x, n});
      ref[x] += n;
    }
    EXPECT_EQ(entries(m), Entries(ref.begin(), ref.end()));
    // Uniting m with itself doubles the multiplicities but keeps the same number of distinct
    // elements.
    EXPECT_EQ(entries(m.union_(m)).size(), ref.size());
    int best = 0, best_x = 0;
    std::vector<int> all_best;
    // The scan walks elements in ascending order and moves best_x only on a strictly larger count.
    // best_x is thus the smallest tied element, which is what max must return, and all_best
    // collects every tied element in order.
    for (const auto& [x, n] : ref) {
      if (n > best) {
        best = n;
        best_x = x;
        all_best.clear();
      }
      if (n == best) all_best.push_back(x);
    }
    EXPECT_EQ(m.max(), (std::pair<int, int>{best_x, best}));
    const auto maxs = m.maxs();
    EXPECT_EQ(std::vector<int>(maxs.first.begin(), maxs.first.end()), all_best);
    EXPECT_EQ(maxs.second, best);
  }
}

// Pairs print as (element,multiplicity) separated by "; ". At margin 14 the third pair moves to a
// new line, indented one column.
TEST(MultiSetList, Printer) {
  struct Case {
    int margin;
    Entries entries;
    const char* expected;
  } cases[] = {
      {80, {}, "[]"},
      {80, {{3, 1}}, "[(3,1)]"},
      {80, {{1, 2}, {4, 3}}, "[(1,2); (4,3)]"},
      {14, {{1, 2}, {4, 3}, {7, 3}}, "[(1,2); (4,3);\n (7,3)]"},
  };
  for (const Case& c : cases) {
    fmt::Formatter f(c.margin);
    fmt::fprintf(f, "%a", numeric::multiset_printer(fmt::print_int), of(c.entries));
    EXPECT_EQ(f.str(), c.expected);
  }
}

}  // namespace
