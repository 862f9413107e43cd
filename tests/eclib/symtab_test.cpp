#include "eclib/symtab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(SymbolTable, InternLookupName) {
  SymbolTable t;
  EXPECT_EQ(t.intern("%s", "x"), 1);
  EXPECT_EQ(t.intern("%s", "y"), 2);
  EXPECT_EQ(t.intern("%s", "x"), 1);
  EXPECT_EQ(t.size(), 2);
  EXPECT_EQ(t.lookup("%s", "z"), 0);
  EXPECT_EQ(t.lookup("%s", "y"), 2);
  EXPECT_STREQ(t.name(2), "y");
  EXPECT_STREQ(t.name(1), "x");
  EXPECT_EQ(t.size(), 2);
}

TEST(SymbolTable, FormattedNames) {
  SymbolTable t;
  int s = t.intern("__assert_%d", 3);
  EXPECT_STREQ(t.name(s), "__assert_3");
  EXPECT_EQ(t.lookup("%s", "__assert_3"), s);
  EXPECT_EQ(t.lookup("__assert_%d", 3), s);
  // outside text with a percent sign is stored as it is
  int p = t.intern("%s", "a%sb%n");
  EXPECT_STREQ(t.name(p), "a%sb%n");
  EXPECT_EQ(t.intern("%s", ""), 3);
  EXPECT_STREQ(t.name(3), "");
}

TEST(SymbolTable, SecondChunkOfNames) {
  SymbolTable t;
  for (int i = 1; i <= 1001; ++i) EXPECT_EQ(t.intern("v%d", i), i);
  EXPECT_EQ(t.size(), 1001);
  ASSERT_NE(t.names.next, nullptr);
  EXPECT_EQ(t.names.next->base, 1000);
  for (int i = 1; i <= 1001; ++i) {
    EXPECT_EQ(t.lookup("v%d", i), i);
    EXPECT_EQ(t.name(i), "v" + std::to_string(i));
  }
  EXPECT_EQ(t.lookup("v%d", 1002), 0);
}

TEST(SymbolTable, NamesLongerThanTheFormattingBuffer) {
  SymbolTable t;
  std::string long_name(3000, 'n');
  std::string huge(40000, 'h');  // more than one string block
  int a = t.intern("%s", long_name.c_str());
  int b = t.intern("%s", huge.c_str());
  int c = t.intern("%s", "after");
  EXPECT_EQ(t.name(a), long_name);
  EXPECT_EQ(t.name(b), huge);
  EXPECT_STREQ(t.name(c), "after");
  EXPECT_EQ(t.lookup("%s", long_name.c_str()), a);
  EXPECT_EQ(t.lookup("%s", long_name.substr(0, 1023).c_str()), 0);
}

TEST(StringHashTable, HashFoldsNibbles) {
  StringHashTable h(5041);
  struct {
    const char* text;
    unsigned hash;
  } cases[] = {
      {"", 0},
      {"a", 1},                                  // 'a' = 0x61
      {"ab", 0x12},                              // 16*1 + 2
      {"abcdefg", 0x1234567},                    // the first word holds seven nibbles
      {"abcdefgh", (0x1234567u + 0x8u) % 5041},  // the eighth starts a new word
      {"abcdefghijklmnop", (0x1234567u + 0x89abcdefu + 0x0u) % 5041},
  };
  for (auto& c : cases) EXPECT_EQ(h.hash(c.text), c.hash % 5041) << c.text;
}

// Letters that differ only in their high bits share the bucket and are both kept.
TEST(StringHashTable, CollisionsShareABucket) {
  StringHashTable h(5041);
  ASSERT_EQ(h.hash("a"), h.hash("q"));
  StringHashEntry* a = h.insert("a");
  StringHashEntry* q = h.insert("q");
  EXPECT_NE(a, q);
  EXPECT_EQ(a->index, 1);
  EXPECT_EQ(q->index, 2);
  EXPECT_EQ(h.insert("a"), a);
  EXPECT_EQ(h.find("q"), q);
  EXPECT_EQ(h.find("Q"), nullptr);  // 'Q' = 0x51 also shares the bucket
  EXPECT_EQ(h.nb_strings, 2);
  EXPECT_EQ(h.occupied, 1);
  EXPECT_EQ(h.longest_chain, 2);
  EXPECT_STREQ(h.find("a")->string, "a");
}

// Texts are copied into blocks of 16,384 bytes whose first word links to the previous block.
TEST(StringHashTable, StringBlocks) {
  StringHashTable h(7);
  std::string t(5000, 'x');
  std::vector<const char*> copies;
  for (int i = 0; i < 4; ++i) {
    t[0] = static_cast<char>('a' + i);
    copies.push_back(h.insert(t.c_str())->string);
  }
  // three 5,001-byte texts share the first block; the fourth does not fit its rest
  EXPECT_EQ(copies[1], copies[0] + 5001);
  EXPECT_EQ(copies[2], copies[1] + 5001);
  EXPECT_EQ(copies[3], h.block + sizeof(char*));
  char* previous;
  std::memcpy(&previous, h.block, sizeof previous);
  EXPECT_EQ(copies[0], previous + sizeof(char*));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(copies[i][0], 'a' + i);
}

TEST(ChunkArray, GrowsOnDemand) {
  ChunkArray a(3);
  int x = 0, y = 0;
  a.set(7, &x);
  a.set(1, &y);
  EXPECT_EQ(a.get(7), &x);
  EXPECT_EQ(a.get(1), &y);
  EXPECT_EQ(a.get(6), nullptr);
  EXPECT_EQ(a.get(100), nullptr);
  EXPECT_EQ(a.highest, 1);
  ASSERT_NE(a.next, nullptr);
  ASSERT_NE(a.next->next, nullptr);
  EXPECT_EQ(a.next->base, 3);
  EXPECT_EQ(a.next->highest, -1);
  EXPECT_EQ(a.next->next->base, 6);
  EXPECT_EQ(a.next->next->highest, 1);
  EXPECT_EQ(a.next->next->next, nullptr);
}
