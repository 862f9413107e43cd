/*
 * Tests of the ItemList and CountedList singly linked lists and of ItemListIter, with every cell
 * taken from one shared ListCells pool. The tests check that appending keeps order and keeps the
 * head's last pointer on the final cell, and that empty lists are null pointers. They check that
 * the iterator yields 0 at the end, and that each counted cell stores the length of the list
 * starting at it.
 */
#include "eclib/lists.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<ListWord> values(const ItemList* l) {
  std::vector<ListWord> v;
  for (; l; l = l->next()) v.push_back(l->value());
  return v;
}

// The loop stops at the first 0 that next returns, so it only matches values() for lists that hold
// no 0.
std::vector<ListWord> iterated(ItemList* l) {
  std::vector<ListWord> v;
  ItemListIter it(l);
  while (ListWord w = it.next()) v.push_back(w);
  return v;
}

std::vector<int> counts(const CountedList* l) {
  std::vector<int> v;
  for (; l; l = l->next()) v.push_back(l->count());
  return v;
}

using W = std::vector<ListWord>;

// The cells of every list a test builds.
ListCells cells;

}  // namespace

// l->last must always equal the cell find_last reaches by walking, even after each append and add.
TEST(ItemList, AppendKeepsOrderAndLastCell) {
  ItemList* l = cells.item(1);
  for (ListWord w : {2, 3, 4}) ItemList::append(l, cells.item(w));
  EXPECT_EQ(values(l), (W{1, 2, 3, 4}));
  EXPECT_EQ(ItemList::length(l), 4);
  EXPECT_EQ(l->find_last()->value(), 4u);
  EXPECT_EQ(l->last, l->find_last());
  // appending a list of several cells, then more cells after it
  ListWord more[] = {5, 6, 7};
  ItemList::append(l, ItemList::from_array(more, 3, cells));
  ItemList::add(l, 8, cells);
  EXPECT_EQ(values(l), (W{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(l->find_last()->value(), 8u);
  EXPECT_EQ(l->find_last()->last, l->find_last());
  // cells put in front share the tail's last cell
  ItemList* front = cells.item(0x10, cells.item(0x20, l));
  ItemList::add(front, 9, cells);
  EXPECT_EQ(values(front), (W{0x10, 0x20, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(values(l), (W{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(iterated(front), values(front));
}

// A null pointer is the empty list. Adding to it makes a single cell whose last is itself, and
// appending null on either side returns the other list.
TEST(ItemList, EmptyLists) {
  ItemList* l = nullptr;
  EXPECT_EQ(ItemList::length(l), 0);
  ItemList::add(l, 5, cells);
  EXPECT_EQ(values(l), W{5});
  EXPECT_EQ(l->last, l);
  EXPECT_EQ(ItemList::append(l, nullptr), l);
  EXPECT_EQ(values(l), W{5});
  EXPECT_EQ(ItemList::append(nullptr, l), l);
  EXPECT_EQ(ItemList::from_array(nullptr, 0, cells), nullptr);
  EXPECT_EQ(iterated(nullptr), W{});
  // A default iterator acts as empty, and once the end is reached, further next calls keep
  // returning 0.
  ItemListIter it;
  EXPECT_EQ(it.next(), 0u);
  it.reset(l);
  EXPECT_EQ(it.next(), 5u);
  EXPECT_EQ(it.next(), 0u);
  EXPECT_EQ(it.next(), 0u);
}

// Two lists are equal only if they have the same length and the same values, so a list is never
// equal to its prefix.
TEST(ItemList, Equality) {
  ListWord a[] = {1, 2, 3}, b[] = {1, 2, 4};
  EXPECT_TRUE(ItemList::equal(ItemList::from_array(a, 3, cells), ItemList::from_array(a, 3, cells)));
  EXPECT_FALSE(ItemList::equal(ItemList::from_array(a, 3, cells), ItemList::from_array(b, 3, cells)));
  EXPECT_FALSE(ItemList::equal(ItemList::from_array(a, 2, cells), ItemList::from_array(a, 3, cells)));
  EXPECT_FALSE(ItemList::equal(ItemList::from_array(a, 3, cells), ItemList::from_array(a, 2, cells)));
  EXPECT_TRUE(ItemList::equal(nullptr, nullptr));
  EXPECT_FALSE(ItemList::equal(nullptr, ItemList::from_array(a, 1, cells)));
}

// Cells can hold pointers through list_word, and ptr<int> or word_ptr<int> give them back
// unchanged.
TEST(ItemList, HoldsPointers) {
  int x = 0, y = 0;
  ItemList* l = nullptr;
  ItemList::add(l, list_word(&x), cells);
  ItemList::add(l, list_word(&y), cells);
  EXPECT_EQ(l->ptr<int>(), &x);
  EXPECT_EQ(l->next()->ptr<int>(), &y);
  EXPECT_EQ(word_ptr<int>(l->next()->value()), &y);
}

// reset drops the rest of the old list and starts over on the new one.
TEST(ItemListIter, Reset) {
  ListWord a[] = {4, 5};
  ItemListIter it(ItemList::from_array(a, 2, cells));
  EXPECT_EQ(it.next(), 4u);
  it.reset(ItemList::from_array(a, 1, cells));
  EXPECT_EQ(it.next(), 4u);
  EXPECT_EQ(it.next(), 0u);
}

// Appending returns the head and raises the counts in the front list by the length of the tail, so
// 3,2,1 becomes 5,4,3,2,1.
TEST(CountedList, CountsFromEachCell) {
  CountedList* three = cells.counted(1, cells.counted(2, cells.counted(3)));
  CountedList* two = cells.counted(4, cells.counted(5));
  EXPECT_EQ(counts(three), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(CountedList::append(three, two), three);
  EXPECT_EQ(counts(three), (std::vector<int>{5, 4, 3, 2, 1}));
  std::vector<ListWord> v;
  for (CountedList* c = three; c; c = c->next()) v.push_back(c->value());
  EXPECT_EQ(v, (W{1, 2, 3, 4, 5}));
  EXPECT_EQ(CountedList::length(three), 5);
  EXPECT_EQ(CountedList::length(nullptr), 0);
  EXPECT_EQ(cells.counted(9, nullptr)->count(), 1);
  EXPECT_EQ(CountedList::append(three, nullptr), three);
  EXPECT_EQ(CountedList::append(nullptr, two), two);
  EXPECT_EQ(counts(three), (std::vector<int>{5, 4, 3, 2, 1}));
}
