// Singly linked lists of words (symbols or pointers). An empty list is null.
// Cells are allocated one by one and live until the process ends.
#pragma once

#include <cstdint>
#include <deque>

// A list value: a symbol (from 1) or a pointer; never 0 in a list.
typedef uintptr_t ListWord;

template <class T>
inline ListWord list_word(T* p) {
  return reinterpret_cast<ListWord>(p);
}
template <class T>
inline T* word_ptr(ListWord w) {
  return reinterpret_cast<T*>(w);
}

// A list with constant-time append: the head's `last` reaches the final cell
// through a chain of `last` pointers; the final cell's `last` is itself.
class ItemList {
 public:
  ListWord item;
  ItemList* link;
  ItemList* last;

  explicit ItemList(ListWord value);
  ItemList(ListWord value, ItemList* list);  // a cell in front of list

  // The final cell; shortens the head's `last` to it on the way.
  ItemList* find_last();
  // Links other after list; returns the whole list (other when list is empty).
  static ItemList* append(ItemList* list, ItemList* other);
  // Appends one value, or makes it the head of an empty list.
  static void add(ItemList*& head, ListWord value, class ListCells& cells);
  static int length(const ItemList* list);
  // Same values in the same order.
  static bool equal(const ItemList* a, const ItemList* b);
  // The n values of an array, in array order (null when n is 0).
  static ItemList* from_array(const ListWord* values, int n, class ListCells& cells);

  ListWord value() const { return item; }
  ItemList* next() const { return link; }
  template <class T>
  T* ptr() const {
    return word_ptr<T>(item);
  }
};

// A list whose every cell knows the number of cells from it to the end.
class CountedList {
 public:
  int cnt;
  ListWord item;
  CountedList* link;

  explicit CountedList(ListWord value);
  CountedList(ListWord value, CountedList* list);  // a cell in front of list

  // Links other at the end of list; returns the whole list (other when list is empty).
  static CountedList* append(CountedList* list, CountedList* other);
  static int length(const CountedList* list) { return list ? list->cnt : 0; }

  int count() const { return cnt; }
  ListWord value() const { return item; }
  CountedList* next() const { return link; }
  template <class T>
  T* ptr() const {
    return word_ptr<T>(item);
  }
};

// Walks an ItemList: next() gives each value in turn, then 0.
class ItemListIter {
 public:
  ItemList* current;
  ItemList start;  // sentinel whose link is the list's head

  ItemListIter();
  explicit ItemListIter(ItemList* list);
  ItemListIter(const ItemListIter&) = delete;
  ItemListIter& operator=(const ItemListIter&) = delete;

  void reset(ItemList* list);
  ListWord next();
};

// The owner of list cells: every cell made through it lives as long as it
// does. A network, a program interface and a reader each own theirs.
class ListCells {
 public:
  ListCells() = default;
  ListCells(const ListCells&) = delete;
  ListCells& operator=(const ListCells&) = delete;

  ItemList* item(ListWord value) { return &items_.emplace_back(value); }
  ItemList* item(ListWord value, ItemList* list) { return &items_.emplace_back(value, list); }
  CountedList* counted(ListWord value) { return &counted_.emplace_back(value); }
  CountedList* counted(ListWord value, CountedList* list) { return &counted_.emplace_back(value, list); }

 private:
  std::deque<ItemList> items_;
  std::deque<CountedList> counted_;
};
