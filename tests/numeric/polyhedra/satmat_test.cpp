/*
 * Exercises the bit strings and saturation matrices: setting and clearing bits, the bit cursor,
 * word counts, transposition, row sorting, lookup in sorted rows, comparison, copying and
 * printing. Each test starts from non-strict mode through init(false) in SetUp.
 */
#include "helpers.h"

#include <utility>

namespace {

using namespace polytest;

class PolySatmat : public ::testing::Test {
 protected:
  void SetUp() override { init(false); }
};

TEST_F(PolySatmat, BitsAndCursor) {
  auto s = bitstring_alloc(2);
  bitstring_set(s.data(), bitindex_init(0));
  // Bit 0 is the most significant bit of the first 16-bit word, so a single bit 0 reads as 0x8000.
  EXPECT_EQ(bitstring_word16(s.data(), 0), 0x8000u);
  // Clearing both words empties the string before bit 17 is set, so word 0 must read zero.
  bitstring_clear(s.data(), 2);
  bitstring_set(s.data(), bitindex_init(17));
  EXPECT_EQ(bitstring_word16(s.data(), 0), 0u);
  // Bit 17 is 16 + 1, which is the second-highest bit of word 1, so that word reads 0x4000.
  EXPECT_EQ(bitstring_word16(s.data(), 1), 0x4000u);
  // bitindex_size rounds a bit count up to whole 16-bit words: 0 bits need none, 16 need one and
  // 17 need two.
  for (auto [n, words] : {std::pair{0, 0}, {1, 1}, {16, 1}, {17, 2}}) EXPECT_EQ(bitindex_size(n), words);
  bitindex_t b = bitindex_init(0);
  // Stepping the cursor 300 times crosses many word boundaries; at each step it must match a
  // cursor freshly built for the same index in index, word and mask.
  for (int k = 0; k < 300; ++k, bitindex_inc(b)) {
    bitindex_t c = bitindex_init(k);
    ASSERT_EQ(b.index, c.index);
    ASSERT_EQ(b.word, c.word);
    ASSERT_EQ(b.mask, c.mask);
  }
  // The two words print as four-bit groups joined in pairs, and set bit 17 shows as the second bit
  // of the third group.
  EXPECT_EQ(printed([&](std::FILE* f) { bitstring_print(s.data(), 2, f); }),
            "0000,0000 0000,0000 0100,0000 0000,0000 ");
}

TEST_F(PolySatmat, TransposeSortAndLookup) {
  // Three rows of one word each: row 0 gets bit 0, row 2 gets bit 1, and row 1 stays empty.
  auto s = satmat_alloc(3, 1);
  satmat_set(*s, 0, bitindex_init(0));
  satmat_set(*s, 2, bitindex_init(1));
  // Transposing into 2 rows turns column 0 into a row that holds row index 0, and column 1 into a
  // row that holds row index 2.
  auto t = satmat_transpose(*s, 2);
  EXPECT_EQ(t->nbrows, 2);
  EXPECT_EQ(t->nbcolumns, 1);
  EXPECT_EQ(bits_of(t->p[0], 3), std::vector<int>{0});
  EXPECT_EQ(bits_of(t->p[1], 3), std::vector<int>{2});
  // A transposition back gives the original.
  auto back = satmat_transpose(*t, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bitstring_compare(back->p[i], s->p[i], 1), 0);

  // rows 0x0000, 0x4000, 0x8000 and an out-of-order 0x6000 after them
  auto rows = satmat_alloc(4, 1);
  satmat_set(*rows, 1, bitindex_init(1));
  satmat_set(*rows, 2, bitindex_init(0));
  satmat_set(*rows, 3, bitindex_init(1));
  satmat_set(*rows, 3, bitindex_init(2));
  auto probe = bitstring_alloc(1);
  bitstring_set(probe.data(), bitindex_init(1));
  EXPECT_TRUE(satmat_index_in_sorted_rows(probe.data(), *rows));
  bitstring_set(probe.data(), bitindex_init(2));
  // The probe now reads 0x6000, and that row sits after 0x8000 in the unsorted order, so the
  // search assumes ascending rows and misses it.
  EXPECT_FALSE(satmat_index_in_sorted_rows(probe.data(), *rows));  // stops at 0x8000
  // After sorting, 0x6000 lands between 0x4000 and 0x8000 at index 2, which the next checks
  // confirm.
  satmat_sort_rows(*rows);
  EXPECT_TRUE(satmat_index_in_sorted_rows(probe.data(), *rows));
  EXPECT_EQ(bitstring_word16(rows->p[2], 0), 0x6000u);
  EXPECT_EQ(bitstring_compare(rows->p[2], rows->p[3], 1), -1);

  // Wide strings compare like their 16-bit words.
  auto a = bitstring_alloc(9), b = bitstring_alloc(9);
  // Bits 130 and 129 both fall in word 8, with masks 0x2000 and 0x4000, so a compares below b.
  bitstring_set(a.data(), bitindex_init(130));
  bitstring_set(b.data(), bitindex_init(129));
  EXPECT_EQ(bitstring_compare(a.data(), b.data(), 9), -1);
  // A matrix prints its row and column counts first, then one line for each row.
  EXPECT_EQ(printed([&](std::FILE* f) { satmat_print(*t, f); }), "2 1\n1000,0000 0000,0000 \n0010,0000 0000,0000 \n");
  auto c = satmat_copy(*t);
  EXPECT_EQ(bits_of(c->p[1], 3), std::vector<int>{2});
}

}  // namespace
