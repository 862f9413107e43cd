/*
 * Exercises BitSet and BitVectorTable through their public calls. Elements are numbered from 1 and
 * packed into 32-bit words. The tests cover membership, printing, cursor iteration and set
 * relations, and the table that gives distinct bit vectors dense numbers and hands them out for
 * exploration.
 */
#include "verifier/bitset.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::string printed(const BitSet& s) {
  testing::internal::CaptureStdout();
  s.print();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Collects elements until next returns 0, which works because 0 is never an element.
std::vector<int> iterate(BitSet& s) {
  std::vector<int> out;
  s.rewind();
  for (int k = s.next(); k != 0; k = s.next()) out.push_back(k);
  return out;
}

// The word count is the size divided by 32, rounded up, so 33 needs 2 words. Element k lies in
// word (k-1)/32 at bit (k-1)%32: 33 is bit 0 of word 1, and 32 is the top bit of word 0.
TEST(BitSet, WordLayout) {
  struct Case {
    int size, words;
  };
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{31, 1}, Case{32, 1}, Case{33, 2}, Case{64, 2}, Case{65, 3}}) {
    BitSet s(c.size);
    EXPECT_EQ(s.nb_words(), c.words) << c.size;
  }
  BitSet s(33);
  s.add(33);
  EXPECT_EQ(s.words()[0], 0u);
  EXPECT_EQ(s.words()[1], 1u);
  s.add(32);
  EXPECT_EQ(s.words()[0], 0x80000000u);
}

TEST(BitSet, ContainsAndPrint) {
  BitSet s(40);
  EXPECT_EQ(printed(s), "{}\n");
  s.add(3);
  s.add(1);
  s.add(40);
  EXPECT_EQ(printed(s), "{1,3,40}\n");
  EXPECT_EQ(s.contains(40), 1);
  EXPECT_EQ(s.contains(2), 0);
  // Queries out of range, 0 or beyond the size, answer 0.
  EXPECT_EQ(s.contains(41), 0);
  EXPECT_EQ(s.contains(0), 0);
}

TEST(BitSet, IterationRewindAndLateAdds) {
  BitSet s(70);
  for (int k : {70, 1, 33, 32, 64}) s.add(k);
  EXPECT_EQ(iterate(s), (std::vector<int>{1, 32, 33, 64, 70}));
  EXPECT_EQ(s.next(), 0);  // the cursor stays beyond the end
  EXPECT_EQ(s.next(), 0);
  s.rewind();
  EXPECT_EQ(s.next(), 1);
  s.add(2);  // ahead of the cursor: still found
  EXPECT_EQ(s.next(), 2);
}

// small has a single word, so these cases mix sets of different widths. Uniting with it keeps all
// the bits of the wider set.
TEST(BitSet, SetAlgebra) {
  BitSet a(40), b(40), empty(40), small(10);
  for (int k : {1, 35}) a.add(k);
  for (int k : {1, 35, 7}) b.add(k);
  EXPECT_EQ(a.is_subset(b), 1);
  EXPECT_EQ(b.is_subset(a), 0);
  EXPECT_EQ(empty.is_subset(a), 1);
  EXPECT_EQ(a.intersects(b), 1);
  EXPECT_EQ(a.intersects(empty), 0);
  small.add(10);
  EXPECT_EQ(small.intersects(a), 0);
  a.unite(small);
  EXPECT_EQ(printed(a), "{1,10,35}\n");
  BitSet c(40);
  c.add(40);
  EXPECT_EQ(c.is_subset(small), 0);  // a word the other set lacks counts as empty
}

void set_vector(BitVectorTable& t, const std::vector<int>& bits) {
  t.clear_current();
  for (int k : bits) t.set_current(k);
}

// insert gives a new vector the next number and a duplicate its existing number. Re-inserting {1}
// gives 0 again and the count stays 3; the empty vector counts like any other.
TEST(BitVectorTable, NumbersInInsertionOrderAndDuplicates) {
  BitVectorTable t(40, 10);
  set_vector(t, {1});
  EXPECT_EQ(t.insert(), 0);
  set_vector(t, {40});
  EXPECT_EQ(t.insert(), 1);
  set_vector(t, {});
  EXPECT_EQ(t.contains_current(), 0);
  EXPECT_EQ(t.insert(), 2);
  set_vector(t, {1});
  EXPECT_EQ(t.contains_current(), 1);
  EXPECT_EQ(t.insert(), 0);
  EXPECT_EQ(t.count(), 3);
  EXPECT_EQ(BitVectorTable::test(t.vector(1), 40), 1);
  EXPECT_EQ(BitVectorTable::test(t.vector(1), 1), 0);
  EXPECT_EQ(t.vector(1)[1], 0x80u);
}

// Capacity counts distinct vectors. Capacity 0 refuses everything with -1, and a full table still
// finds the vectors it holds.
TEST(BitVectorTable, CapacityLimits) {
  BitVectorTable none(3, 0);
  none.clear_current();
  EXPECT_EQ(none.insert(), -1);
  BitVectorTable one(3, 1);
  set_vector(one, {2});
  EXPECT_EQ(one.insert(), 0);
  EXPECT_EQ(one.insert(), 0);  // a known vector is still found when full
  set_vector(one, {3});
  EXPECT_EQ(one.insert(), -1);
  EXPECT_EQ(one.count(), 1);
}

// next_unexplored returns 1 with the number and words of the oldest vector not yet handed out. It
// returns 0 when none is left, and a vector inserted after that is still handed out on a later
// call.
TEST(BitVectorTable, ExplorationHandsOutLateInsertions) {
  BitVectorTable t(5, 100);
  int n = -1;
  const uint32_t* v = nullptr;
  EXPECT_EQ(t.next_unexplored(n, v), 0);
  EXPECT_EQ(n, 0);
  set_vector(t, {2});
  t.insert();
  ASSERT_EQ(t.next_unexplored(n, v), 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(BitVectorTable::test(v, 2), 1);
  EXPECT_EQ(t.next_unexplored(n, v), 0);
  set_vector(t, {5});
  t.insert();
  ASSERT_EQ(t.next_unexplored(n, v), 1);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(BitVectorTable::test(v, 5), 1);
}

// Many wide vectors: numbers stay dense and stable through bucket growth and
// new storage blocks, and every handed-out pointer stays valid.
TEST(BitVectorTable, LargeTableAgainstReference) {
  // Each vector sets bit 1 + i % 70 plus bits drawn from a fixed linear congruential sequence, so
  // runs repeat and some vectors are duplicates.
  const int width = 70, total = 20000;
  BitVectorTable t(width, total);
  std::vector<const uint32_t*> seen;
  unsigned seed = 12345;
  std::vector<std::set<int>> inserted;
  for (int i = 0; i < total; i++) {
    std::set<int> bits;
    bits.insert(1 + i % width);
    for (int b = 0; b < 20; b++) {
      seed = seed * 1103515245u + 12345u;
      if ((seed >> 16) & 1) bits.insert(b + 1 + (i / width) % 40);
    }
    t.clear_current();
    for (int k : bits) t.set_current(k);
    int before = t.count();
    int n = t.insert();
    // A new vector's number equals the count before it was inserted; any other result must be an
    // earlier number.
    if (n == before)
      inserted.push_back(bits);
    else
      ASSERT_LT(n, before);
    int num;
    const uint32_t* v;
    while (t.next_unexplored(num, v)) seen.push_back(v);
  }
  ASSERT_EQ(int(inserted.size()), t.count());
  ASSERT_EQ(seen.size(), inserted.size());
  for (size_t n = 0; n < inserted.size(); n++) {
    EXPECT_EQ(seen[n], t.vector(int(n)));
    for (int k = 1; k <= width; k++)
      ASSERT_EQ(BitVectorTable::test(t.vector(int(n)), k), int(inserted[n].count(k))) << n << " " << k;
    t.clear_current();
    for (int k : inserted[n]) t.set_current(k);
    ASSERT_EQ(t.insert(), int(n));
  }
}

}  // namespace
