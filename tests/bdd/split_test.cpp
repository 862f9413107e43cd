// Splitting against truth tables: the parts' disjunction is the input, no part
// is F, parts respect the threshold unless they are single cubes, and the
// counters agree with the parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "bdd/split.h"
#include "tests/bdd/bdd_test_util.h"

using namespace bddtest;

namespace {

// Gathers in differ every bit where a true point differs from the first one. The table is a cube
// exactly when its true points are all points matching the first outside those bits: for true
// points 010 and 011, differ is 001, so no other point may be true. An all-false table is not a
// cube.
bool is_cube(const Table& t) {
  // A cube's true points are exactly the points agreeing with it on a mask.
  std::uint32_t first = 0;
  bool any = false;
  std::uint32_t differ = 0;
  for (std::uint32_t x = 0; x < t.v.size(); ++x)
    if (t.at(x)) {
      if (!any) first = x;
      any = true;
      differ |= x ^ first;
    }
  if (!any) return false;
  for (std::uint32_t x = 0; x < t.v.size(); ++x)
    if (bool((x & ~differ) == (first & ~differ)) != bool(t.at(x))) return false;
  return true;
}

// The BddSplit constructor prints its report, so standard output is captured around it; parts,
// when given, receives a copy of the parts.
std::string report_of(const GBdd& f, int threshold, std::vector<GBdd>* parts = nullptr) {
  testing::internal::CaptureStdout();
  BddSplit split(f, threshold);
  std::string out = testing::internal::GetCapturedStdout();
  if (parts) *parts = split.parts();
  return out;
}

// Checks each part against the truth table: not false, within max(threshold, 1) nodes unless a
// cube, implying the input, with all parts together giving back the input, and the counters and
// report matching the parts.
void check_split(const Table& t, int threshold) {
  GBdd f = bdd_of(t);
  testing::internal::CaptureStdout();
  BddSplit split(f, threshold);
  std::string out = testing::internal::GetCapturedStdout();

  Table union_table = make_table(t.n, [](std::uint32_t) { return GBddDatum(0); });
  // smallest starts at the input's size and stays there when there are no parts; for false this
  // yields the report's "size 1 to 0".
  int total = 0, largest = 0, smallest = int(f.size());
  for (const GBdd& part : split.parts()) {
    ASSERT_NE(part, GBdd::bdd_false());
    Table pt = table_of(part, t.n);
    int size = int(part.size());
    EXPECT_TRUE(size <= std::max(threshold, 1) || is_cube(pt)) << "size " << size << " threshold " << threshold;
    for (std::uint32_t x = 0; x < pt.v.size(); ++x) {
      EXPECT_TRUE(!pt.at(x) || t.at(x));
      union_table.v[x] |= pt.at(x);
    }
    total += size;
    largest = std::max(largest, size);
    smallest = std::min(smallest, size);
  }
  EXPECT_EQ(union_table, t);
  EXPECT_EQ(split.count(), int(split.parts().size()));
  EXPECT_EQ(split.total_size(), total);
  EXPECT_EQ(split.largest(), largest);
  EXPECT_EQ(split.smallest(), smallest);
  // average is the integer quotient of total size by count, and 0 when there are no parts.
  EXPECT_EQ(split.average(), split.count() ? total / split.count() : 0);
  char expected[200];
  std::snprintf(expected, sizeof expected, "Original: %d nodes, splited into %d bdds of size %d to %d (aver. %d)\n",
                int(f.size()), split.count(), smallest, largest, split.average());
  EXPECT_EQ(out, expected);
}

TEST(BddSplit, RandomFunctionsAgainstTruthTables) {
  // Both seeds are fixed, so each run draws the same functions.
  std::srand(12345);
  std::mt19937 rng(2026);
  // Negative and zero thresholds are included; check_split bounds them as 1.
  const int thresholds[] = {-3, 0, 1, 2, 4, 7, 12, 30, 1000};
  for (int round = 0; round < 60; round++) {
    int n = 1 + int(rng() % 10);
    Table t = random_boolean(rng, n);
    for (int threshold : thresholds) {
      SCOPED_TRACE(testing::Message() << "round " << round << " n " << n << " threshold " << threshold);
      check_split(t, threshold);
    }
  }
}

TEST(BddSplit, SmallInputIsTheOnlyPart) {
  std::mt19937 rng(7);
  GBdd f = bdd_of(random_boolean(rng, 6));
  std::vector<GBdd> parts;
  // A threshold equal to the size keeps the input whole as its only part.
  report_of(f, int(f.size()), &parts);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], f);
}

TEST(BddSplit, FalseGivesNoPart) {
  std::vector<GBdd> parts;
  EXPECT_EQ(report_of(GBdd::bdd_false(), 5, &parts),
            "Original: 1 nodes, splited into 0 bdds of size 1 to 0 (aver. 0)\n");
  EXPECT_TRUE(parts.empty());
}

TEST(BddSplit, CubeLargerThanThresholdIsKept) {
  GBdd cube = GBdd::bdd_true();
  // Even variables keep the cube on the then side and odd ones on the else side, giving
  // x0.!x1.x2...!x7: eight variable nodes plus the terminal make 9, kept whole though the
  // threshold is 2.
  for (int v = 7; v >= 0; v--)
    cube = GBdd::ite_var(v, v % 2 ? GBdd::bdd_false() : cube, v % 2 ? cube : GBdd::bdd_false());
  std::vector<GBdd> parts;
  EXPECT_EQ(report_of(cube, 2, &parts), "Original: 9 nodes, splited into 1 bdds of size 9 to 9 (aver. 9)\n");
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], cube);
}

TEST(BddSplit, RandomSubsetImpliesItsInput) {
  std::srand(99);
  std::mt19937 rng(3);
  for (int round = 0; round < 50; round++) {
    int n = 1 + int(rng() % 8);
    Table t = random_boolean(rng, n);
    GBdd f = bdd_of(t);
    Table s = table_of(random_subset(f), n);
    for (std::uint32_t x = 0; x < s.v.size(); ++x) EXPECT_TRUE(!s.at(x) || t.at(x));
  }
  EXPECT_EQ(random_subset(GBdd::bdd_false()), GBdd::bdd_false());
  // The three calls put a first argument equal to, above and at zero against 3.
  EXPECT_TRUE(random_chance(3, 3));
  EXPECT_TRUE(random_chance(4, 3));
  EXPECT_FALSE(random_chance(0, 3));
}

TEST(BddSplit, MultiTerminalInputIsRefused) {
  GBdd f = GBdd::ite_var(0, GBdd::leaf(1000), GBdd::bdd_false());
  // A datum leaf makes the input multi-terminal, and the constructor throws.
  EXPECT_ANY_THROW(BddSplit(f, 3));
}

}  // namespace
