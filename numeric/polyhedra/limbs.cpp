/*
 * Serves GMP's small limb arrays from four fixed-size block classes. Each class bump-allocates
 * from its own slice of one reserved address range and keeps returned blocks on an intrusive free
 * list. A block's class follows from its offset in the range, so freeing needs no header. Larger
 * sizes, spent slices and pointers outside the range go to the functions GMP had before.
 */
#include "numeric/polyhedra/limbs.h"

#include <gmp.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define ECTOOLS_LIMBS_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define ECTOOLS_LIMBS_OFF 1
#endif
#endif

namespace numeric::polyhedra {

namespace {

// One size class per multiple of 8 bytes up to kLimbsLargest; each class owns one
// slice of the reserved range, made usable a step at a time.
constexpr int kClasses = static_cast<int>(kLimbsLargest / 8);
// Each class reserves 256 MiB of addresses and commits 1 MiB per step; one step always holds a
// whole block, since no class exceeds 32 bytes.
constexpr std::size_t kSlice = std::size_t{256} << 20;
constexpr std::size_t kStep = std::size_t{1} << 20;

struct FreeBlock {
  FreeBlock* next;
};

struct Class {
  char* next = nullptr;       // first block never handed out
  char* committed = nullptr;  // end of the usable part of the slice
  char* end = nullptr;        // end of the slice
  FreeBlock* free = nullptr;
};

struct Pool {
  char* base = nullptr;
  char* limit = nullptr;
  Class classes[kClasses];
  void* (*prev_alloc)(std::size_t) = nullptr;
  void* (*prev_realloc)(void*, std::size_t, std::size_t) = nullptr;
  void (*prev_free)(void*, std::size_t) = nullptr;
  bool tried = false;
};

Pool pool;

inline std::size_t block_size(int c) { return 8 * static_cast<std::size_t>(c + 1); }

inline bool ours(const void* p) {
  const char* q = static_cast<const char*>(p);
  return q >= pool.base && q < pool.limit;
}

inline int class_of(const void* p) {
  return static_cast<int>(static_cast<std::size_t>(static_cast<const char*>(p) - pool.base) / kSlice);
}

// Reuses a returned block first, else bumps next, committing one more step when the block would
// pass committed; returns nullptr when the slice is spent or mprotect fails.
void* take(int c) {
  Class& k = pool.classes[c];
  if (FreeBlock* b = k.free) {
    k.free = b->next;
    return b;
  }
  const std::size_t size = block_size(c);
  if (k.next + size > k.committed) {
    if (k.committed + kStep > k.end || mprotect(k.committed, kStep, PROT_READ | PROT_WRITE) != 0) return nullptr;
    k.committed += kStep;
  }
  void* p = k.next;
  k.next += size;
  return p;
}

void give_back(void* p) {
  Class& k = pool.classes[class_of(p)];
  FreeBlock* b = static_cast<FreeBlock*>(p);
  b->next = k.free;
  k.free = b;
}

void* limbs_alloc(std::size_t n) {
  // The unsigned subtraction sends n = 0 past the limit, so only sizes 1 to 32 use the classes: n
  // = 16 takes class 1 (16-byte blocks), n = 17 takes class 2.
  if (n - 1 < kLimbsLargest)
    if (void* p = take(static_cast<int>((n - 1) / 8))) return p;
  return pool.prev_alloc(n);
}

void* limbs_realloc(void* p, std::size_t old_size, std::size_t new_size) {
  if (!ours(p)) return pool.prev_realloc(p, old_size, new_size);
  const int c = class_of(p);
  // A new size in the same class keeps the block; otherwise at most the old block's size is copied
  // before the block goes back to its list.
  if (new_size - 1 < kLimbsLargest && static_cast<int>((new_size - 1) / 8) == c) return p;
  void* q = limbs_alloc(new_size);
  const std::size_t keep = new_size < block_size(c) ? new_size : block_size(c);
  std::memcpy(q, p, keep);
  give_back(p);
  return q;
}

void limbs_free(void* p, std::size_t size) {
  if (ours(p))
    give_back(p);
  else
    pool.prev_free(p, size);
}

}  // namespace

void limbs_install() {
#ifndef ECTOOLS_LIMBS_OFF
  // tried is set first, so a failed reservation is not attempted again.
  if (pool.tried) return;
  pool.tried = true;
  const std::size_t total = kSlice * kClasses;
  // Address space only: pages are made usable, and counted, as the slices fill.
  void* range = mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (range == MAP_FAILED) return;
  pool.base = static_cast<char*>(range);
  pool.limit = pool.base + total;
  for (int c = 0; c < kClasses; ++c) {
    Class& k = pool.classes[c];
    k.next = k.committed = pool.base + c * kSlice;
    k.end = k.next + kSlice;
  }
  // The previous functions are saved before ours are set, so every fallback reaches them and not
  // these functions.
  mp_get_memory_functions(&pool.prev_alloc, &pool.prev_realloc, &pool.prev_free);
  mp_set_memory_functions(limbs_alloc, limbs_realloc, limbs_free);
#endif
}

bool limbs_installed() { return pool.base != nullptr; }

}  // namespace numeric::polyhedra
