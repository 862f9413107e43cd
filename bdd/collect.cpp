// Garbage collection: mark from the live handles, the edges of operations in
// progress and the slot-1 memos; then sweep the pages, rebuilding the unique
// table and the free list.
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bdd/core.h"

namespace gbdd {

namespace {

void push_mark(Node* n, std::size_t& top) {
  if (top == M.mark_capacity) {
    std::size_t capacity = M.mark_capacity ? 2 * M.mark_capacity : 4096;
    Node** stack = static_cast<Node**>(std::realloc(M.mark_stack, capacity * sizeof(Node*)));
    if (!stack) fatal_memory_error();
    M.mark_stack = stack;
    M.mark_capacity = capacity;
  }
  __builtin_prefetch(n);
  M.mark_stack[top++] = n;
}

// Marks everything below e with an explicit stack: slot-1 memos may point
// anywhere, so the depth of the walk has no bound.
void mark_from(Edge e, std::int32_t stamp) {
  if (e == 0) return;
  std::size_t top = 0;
  push_mark(node_of(e), top);
  while (top != 0) {
    Node* n = M.mark_stack[--top];
    if (n->gc == stamp) continue;
    n->gc = stamp;
    if (n->var == kLeafVar) continue;
    if (M.slot1_used) {
      const NodeCold* c = cold_of(n);
      for (int p = 0; p < 2; ++p)
        if (c->slot_result[1][p] != 0) push_mark(node_of(c->slot_result[1][p]), top);
    }
    push_mark(node_of(n->hi), top);
    push_mark(node_of(n->lo), top);
  }
}

// Visit stamps need no reset: every walk takes a fresh stamp.
void clear_caches(Node* n, bool slot0) {
  for (int p = 0; p < 2; ++p) {
    n->operand[p] = 0;
    n->result[p] = 0;
  }
  if (slot0) {
    NodeCold* c = cold_of(n);
    for (int p = 0; p < 2; ++p) {
      c->slot_stamp[0][p] = -1;
      c->slot_result[0][p] = 0;
    }
  }
}

// After a sweep: every reachable node sits once in the chain of its own bucket,
// with reachable children, and the chains hold nothing else.
[[maybe_unused]] bool unique_table_ok(std::int32_t stamp) {
  std::int64_t chained = 0, reachable = 0;
  for (std::size_t b = 0; b <= M.bucket_mask; ++b)
    for (Node* n = M.buckets[b]; n; n = n->next) {
      ++chained;
      if (n->gc != stamp || node_hash(n->var, n->hi, n->lo) != b) return false;
      if (n->var != kLeafVar && (node_of(n->hi)->gc != stamp || node_of(n->lo)->gc != stamp)) return false;
      for (Node* m = n->next; m; m = m->next)
        if (m->var == n->var && m->hi == n->hi && m->lo == n->lo) return false;
    }
  for (Node* page = M.pages; page; page = *reinterpret_cast<Node**>(page))
    for (std::int32_t i = M.page_size; i >= 1; --i) reachable += page[i].gc == stamp;
  return chained == reachable;
}

}  // namespace

int collect() {
  const std::int64_t slots = slot_count();
  if (slots == 0 || M.collecting) return 0;
  M.collecting = true;
  GBdd::verbose_printf("GBdd garbage collect ... ");
  ++M.collections;
  const std::int32_t stamp = M.collections;

  GBdd* sentinel = GBddAccess::sentinel();
  for (GBdd* h = GBddAccess::next(sentinel); h != sentinel; h = GBddAccess::next(h))
    mark_from(GBddAccess::edge(*h), stamp);
  for (std::size_t i = 0; i < M.root_count; ++i) mark_from(M.roots[i], stamp);

  // One pass over the pages, in address order: unreachable nodes go to the
  // free list, reachable ones are put back into freshly emptied buckets.
  std::int64_t freed = 0;
  const bool slot0 = M.slot0_used;
  M.slot0_used = false;
  std::memset(M.buckets, 0, (M.bucket_mask + 1) * sizeof(Node*));
  Node* free_list = nullptr;
  for (Node* page = M.pages; page; page = *reinterpret_cast<Node**>(page)) {
    for (std::int32_t i = M.page_size; i >= 1; --i) {
      Node* n = &page[i];
      if (n->gc == stamp) {
        clear_caches(n, slot0);
        Node*& head =
            M.buckets[n->var == kLeafVar ? node_hash(kLeafVar, datum_of(n), 0) : node_hash(n->var, n->hi, n->lo)];
        n->next = head;
        head = n;
      } else {
        if (n->gc != kFreeGc) ++freed;
        n->gc = kFreeGc;
        n->next = free_list;
        free_list = n;
      }
    }
  }
  M.free_list = free_list;
  ++M.epoch;
  assert(unique_table_ok(stamp));

  const int percent = static_cast<int>(freed * 100 / slots);
  GBdd::verbose_printf("done : %d%% (%lld on %lld)\n", percent, static_cast<long long>(freed),
                       static_cast<long long>(slots));
  M.collecting = false;
  return percent;
}

}  // namespace gbdd

using namespace gbdd;

int GBdd::garbage_collect() { return collect(); }

std::int64_t GBdd::total_size() {
  if (M.init_count == 0) return 0;
  const std::int32_t stamp = new_stamp();
  std::int64_t count = 0;
  std::vector<Node*> stack;
  GBdd* sentinel = GBddAccess::sentinel();
  for (GBdd* h = GBddAccess::next(sentinel); h != sentinel; h = GBddAccess::next(h)) {
    if (h->edge_ == 0) continue;
    stack.push_back(node_of(h->edge_));
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      NodeCold* c = cold_of(n);
      if (c->visit == stamp) continue;
      c->visit = stamp;
      ++count;
      if (n->var == kLeafVar) continue;
      stack.push_back(node_of(n->lo));
      stack.push_back(node_of(n->hi));
    }
  }
  return count;
}
