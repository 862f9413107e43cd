// Nested lists.
#include "numeric/containers/containers.h"
#include "small_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using L = numeric::Ilist<int>;

// a wraps a value as an atom item, and n wraps a list of items as a nested item.
L::Item a(int x) { return L::atom(x); }
L::Item n(std::vector<L::Item> items) { return L::nested(L(std::move(items))); }

// 1, (2, 3, (4, 5)), 6
L sample() { return L({a(1), n({a(2), a(3), n({a(4), a(5)})}), a(6)}); }

std::string printed(const L& l, int margin = 80) {
  fmt::Formatter f(margin);
  fmt::fprintf(f, "%a", numeric::ilist_printer(fmt::print_int), l);
  return f.str();
}

// The flag is true only for the atom at the head of a nested list. The outermost list's first atom
// gets false, while 2 and 4 open nested lists and get true.
TEST(Ilist, IterPassesTheFirstFlag) {
  std::vector<std::pair<bool, int>> calls;
  sample().iter([&](bool first, const int& x) { calls.emplace_back(first, x); });
  EXPECT_EQ(calls,
            (std::vector<std::pair<bool, int>>{{false, 1}, {true, 2}, {false, 3}, {true, 4}, {false, 5}, {false, 6}}));
  // A nested list as the first item of a nested list: its head is still first.
  calls.clear();
  L({n({n({a(7), a(8)}), a(9)})}).iter([&](bool first, const int& x) { calls.emplace_back(first, x); });
  EXPECT_EQ(calls, (std::vector<std::pair<bool, int>>{{true, 7}, {false, 8}, {false, 9}}));
  // fold_left visits atoms in the same order with the same flag. Putting a star before each
  // flagged atom gives "1*23*456".
  const auto folded = sample().fold_left(
      [](std::string acc, bool first, const int& x) { return acc + (first ? "*" : "") + std::to_string(x); },
      std::string());
  EXPECT_EQ(folded, "1*23*456");
}

TEST(Ilist, Mem) {
  EXPECT_TRUE(sample().mem(5));
  EXPECT_TRUE(sample().mem(1));
  EXPECT_FALSE(sample().mem(7));
  EXPECT_FALSE(L().mem(0));
}

// At margin 12 the printer breaks after items, and each nested level is indented one column
// further.
TEST(Ilist, Printer) {
  const std::tuple<L, int, const char*> cases[] = {
      {sample(), 80, "[1; [2; 3; [4; 5]]; 6]"},
      {L(), 80, "[]"},
      {L({n({})}), 80, "[[]]"},
      {sample(), 12, "[1;\n [2; 3;\n  [4; 5]];\n 6]"},
  };
  for (const auto& [l, margin, expected] : cases) EXPECT_EQ(printed(l, margin), expected);
}

TEST(Ilist, DeepNestingNeedsNoDeepRecursion) {
  // 30000 levels, traversed, printed and released on a 256 KiB stack.
  const int depth = 30000;
  int count = 0, firsts = 0;
  bool found = false;
  std::string head;
  // Building, iterating, searching, printing and releasing the list all happen inside the small
  // stack. Recursing once per level in any of them would overflow it.
  test_support::run_with_small_stack([&] {
    L l({a(0)});
    // Each step wraps the previous list as the second item. The outermost list therefore starts
    // with 30000, and 0 sits at the deepest level.
    for (int i = 1; i <= depth; ++i) l = L({a(i), L::nested(l)});
    l.iter([&](bool first, const int&) {
      ++count;
      firsts += first;
    });
    found = l.mem(0);
    fmt::Formatter f(80);
    numeric::print_ilist(f, l, fmt::print_int);
    head = f.str().substr(0, 7);
  });
  EXPECT_EQ(count, depth + 1);
  // Each of the depth nested lists opens with an atom, and only the outermost head is unflagged.
  // That gives depth flags out of depth + 1 atoms.
  EXPECT_EQ(firsts, depth);
  EXPECT_TRUE(found);
  EXPECT_EQ(head, "[30000;");
}

}  // namespace
