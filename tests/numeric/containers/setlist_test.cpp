// Sets as sorted lists and the list printer.
#include "numeric/containers/containers.h"
#include "numeric/base/failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using numeric::SetList;
using S = SetList<int>;

// Builds the set through repeated add, so the arguments need not be sorted or distinct.
S of(std::initializer_list<int> xs) {
  S s;
  for (int x : xs) s = s.add(x);
  return s;
}

// Copies the elements in iteration order, which the cases expect to be ascending.
std::vector<int> list(const S& s) { return std::vector<int>(s.begin(), s.end()); }

// Each case builds its set with a fresh chain of calls. diff keeps the elements of the left set
// that are absent from the right, and right-only elements are ignored: {1, 2, 3, 5} minus {0, 2,
// 5, 9} is {1, 3}.
TEST(SetList, Operations) {
  struct Case {
    const char* what;
    S got;
    std::vector<int> expected;
  } cases[] = {
      {"add in the middle", of({1, 3}).add(2), {1, 2, 3}},
      {"add present", of({1, 3}).add(3), {1, 3}},
      {"add to empty", S().add(4), {4}},
      {"remove present", of({1, 2, 3}).remove(2), {1, 3}},
      {"remove absent", of({1, 3}).remove(2), {1, 3}},
      {"union", of({1, 3}).union_(of({2, 3})), {1, 2, 3}},
      {"union with empty", S().union_(of({2})), {2}},
      {"diff", of({1, 2, 3, 5}).diff(of({0, 2, 5, 9})), {1, 3}},
      {"diff of disjoint", of({1, 2}).diff(of({3})), {1, 2}},
      {"insertion order does not matter", of({9, -1, 4, 4, 0}), {-1, 0, 4, 9}},
  };
  for (const Case& c : cases) EXPECT_EQ(list(c.got), c.expected) << c.what;

  EXPECT_TRUE(of({1, 3}).mem(3));
  EXPECT_FALSE(of({1, 3}).mem(2));
  EXPECT_FALSE(S().mem(0));
  EXPECT_TRUE(of({1, 3}).subset(of({0, 1, 2, 3})));
  // Edge cases: the empty set is a subset of itself, but a non-empty set is never a subset of the
  // empty one.
  EXPECT_TRUE(S().subset(S()));
  EXPECT_FALSE(of({1, 4}).subset(of({1, 3})));
  EXPECT_FALSE(of({5}).subset(S()));
}

TEST(SetList, FoldIsAscending) {
  // fold visits ascending values, so prepending each one reverses them: 1 gives [1], 2 gives [2,
  // 1], 3 gives [3, 2, 1].
  const auto prepended = of({2, 3, 1}).fold(
      [](const int& x, std::vector<int> acc) {
        acc.insert(acc.begin(), x);
        return acc;
      },
      std::vector<int>{});
  EXPECT_EQ(prepended, (std::vector<int>{3, 2, 1}));
}

// Ordered only by key, so two values with the same key are one element. tag shows which copy the
// set kept.
struct Tagged {
  int key;
  std::string tag;
};
int compare(const Tagged& a, const Tagged& b) { return numeric::compare(a.key, b.key); }

// Adding an element equal to one already stored keeps the stored copy. A union keeps the left
// operand's copy.
TEST(SetList, StoredElementsStay) {
  const SetList<Tagged> s = SetList<Tagged>().add({1, "first"}).add({1, "second"});
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s.begin()->tag, "first");
  const SetList<Tagged> u = SetList<Tagged>().add({1, "left"}).union_(SetList<Tagged>().add({1, "right"}));
  EXPECT_EQ(u.begin()->tag, "left");
}

TEST(SetList, RandomOperationsAgreeWithStdSet) {
  // Fixed seed. Values in 0..40 collide often, so adds of present values and removes of absent
  // ones are both exercised.
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    S a, b;
    std::set<int> ra, rb;
    for (int i = 0; i < 30; ++i) {
      const int x = std::uniform_int_distribution<int>(0, 40)(rng);
      const int op = std::uniform_int_distribution<int>(0, 3)(rng);
      if (op == 0) {
        a = a.add(x);
        ra.insert(x);
      } else if (op == 1) {
        b = b.add(x);
        rb.insert(x);
      } else if (op == 2) {
        a = a.remove(x);
        ra.erase(x);
      } else {
        b = b.remove(x);
        rb.erase(x);
      }
    }
    std::vector<int> uni, dif;
    std::set_union(ra.begin(), ra.end(), rb.begin(), rb.end(), std::back_inserter(uni));
    std::set_difference(ra.begin(), ra.end(), rb.begin(), rb.end(), std::back_inserter(dif));
    EXPECT_EQ(list(a), std::vector<int>(ra.begin(), ra.end()));
    EXPECT_EQ(list(a.union_(b)), uni);
    EXPECT_EQ(list(a.diff(b)), dif);
    // a is a subset of b exactly when rb includes every element of ra.
    EXPECT_EQ(a.subset(b), std::includes(rb.begin(), rb.end(), ra.begin(), ra.end()));
    EXPECT_TRUE(a.diff(b).subset(a));
    for (int x = 0; x <= 40; ++x) EXPECT_EQ(a.mem(x), ra.count(x) == 1);
  }
}

TEST(SetList, OfAscendingAndOrderOfSets) {
  // of_ascending rejects duplicates and descending input with InvalidArgument.
  EXPECT_EQ(list(S::of_ascending({1, 4, 6})), (std::vector<int>{1, 4, 6}));
  EXPECT_THROW(S::of_ascending({1, 1}), numeric::InvalidArgument);
  EXPECT_THROW(S::of_ascending({2, 1}), numeric::InvalidArgument);
  // Sets compare element by element in ascending order, and a proper prefix comes first: {1} is
  // less than {1, 2}. Insertion order does not matter, so {4, 5} equals {5, 4}.
  EXPECT_LT(numeric::compare(of({1, 2}), of({1, 3})), 0);
  EXPECT_LT(numeric::compare(of({1}), of({1, 0 + 2})), 0);
  EXPECT_EQ(numeric::compare(of({4, 5}), of({5, 4})), 0);
}

// At margin 9, "[10; 20;" fills the line and the rest wraps to the next line, indented one column
// to sit under the first element.
TEST(SetList, PrintersOfSetsAndLists) {
  struct Case {
    int margin;
    std::vector<int> elements;
    const char* expected;
  } cases[] = {
      {80, {}, "[]"},
      {80, {5}, "[5]"},
      {80, {1, 2, 3}, "[1; 2; 3]"},
      {9, {10, 20, 30, 40}, "[10; 20;\n 30; 40]"},
  };
  for (const Case& c : cases) {
    S s;
    for (int x : c.elements) s = s.add(x);
    // All three printers must give the same text: the set printer, the list printer over the plain
    // vector, and the %a directive with a set printer.
    fmt::Formatter f1(c.margin), f2(c.margin), f3(c.margin);
    numeric::print_set(f1, s, fmt::print_int);
    numeric::print_list(f2, c.elements, fmt::print_int);
    fmt::fprintf(f3, "%a", numeric::set_printer(fmt::print_int), s);
    EXPECT_EQ(f1.str(), c.expected);
    EXPECT_EQ(f2.str(), c.expected);
    EXPECT_EQ(f3.str(), c.expected);
  }
  const std::vector<std::string> names{"x", "y"};
  EXPECT_EQ(fmt::sprintf("vars %a.", numeric::list_printer(fmt::print_string), names), "vars [x; y].");
}

}  // namespace
