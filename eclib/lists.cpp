/*
 * Cell operations for the two list kinds and a sentinel-based iterator. An ItemList reaches its
 * final cell through a chain of last pointers, which find_last shortens on each call. A
 * CountedList stores on every cell the count from that cell to the end, so appending updates each
 * cell of the first list. Cells come from a ListCells owner.
 */
#include "eclib/lists.h"

ItemList::ItemList(ListWord value) : item(value), link(nullptr), last(this) {}

// The new head takes over list's last pointer, so its chain still leads to the final cell and
// append stays cheap.
ItemList::ItemList(ListWord value, ItemList* list) : item(value), link(list), last(list ? list->last : this) {}

ItemList* ItemList::find_last() {
  ItemList* c = last;
  while (c->last != c) c = c->last;
  last = c;
  return c;
}

ItemList* ItemList::append(ItemList* list, ItemList* other) {
  if (!other) return list;
  if (!list) return other;
  ItemList* final = list->find_last();
  ItemList* other_final = other->find_last();
  // The old final cell's last is pointed at the new end too, so other heads whose chains pass
  // through it still find the true end.
  final->link = other;
  final->last = other_final;
  list->last = other_final;
  return list;
}

void ItemList::add(ItemList*& head, ListWord value, ListCells& cells) { head = append(head, cells.item(value)); }

int ItemList::length(const ItemList* list) {
  int n = 0;
  for (; list; list = list->link) ++n;
  return n;
}

bool ItemList::equal(const ItemList* a, const ItemList* b) {
  for (; a && b; a = a->link, b = b->link)
    if (a->item != b->item) return false;
  return a == b;
}

ItemList* ItemList::from_array(const ListWord* values, int n, ListCells& cells) {
  ItemList* list = nullptr;
  for (int i = n - 1; i >= 0; --i) list = cells.item(values[i], list);
  return list;
}

CountedList::CountedList(ListWord value) : cnt(1), item(value), link(nullptr) {}

CountedList::CountedList(ListWord value, CountedList* list) : cnt(list ? list->cnt + 1 : 1), item(value), link(list) {}

CountedList* CountedList::append(CountedList* list, CountedList* other) {
  if (!other) return list;
  if (!list) return other;
  CountedList* c = list;
  for (;;) {
    // Each cell of list gains other's count: appending a 2-cell list to counts 3, 2, 1 gives 5, 4,
    // 3.
    c->cnt += other->cnt;
    if (!c->link) break;
    c = c->link;
  }
  c->link = other;
  return list;
}

ItemListIter::ItemListIter() : current(&start), start(0) {}

ItemListIter::ItemListIter(ItemList* list) : current(&start), start(0, list) {}

void ItemListIter::reset(ItemList* list) {
  start.link = list;
  current = &start;
}

ListWord ItemListIter::next() {
  // 0 is never a list value, so returning it marks the end; the sentinel start lets the first call
  // step onto the head.
  if (!current || !current->link) return 0;
  current = current->link;
  return current->item;
}
