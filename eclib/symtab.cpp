/*
 * Interns strings: StringHashTable chains entries per bucket and copies each new text into char
 * blocks it owns, while SymbolTable formats a name printf-style, inserts it, and records the
 * stored copy in a ChunkArray so that a symbol number leads back to its text. Symbol n is the
 * table's 1-based insertion index and sits in slot n - 1. Entries live in a deque and texts in
 * separately allocated blocks, so the pointers handed out stay put while the table lives.
 */
#include "eclib/symtab.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

StringHashTable::StringHashTable(int size)
    : buckets(static_cast<size_t>(size), nullptr),
      size(size),
      nb_strings(0),
      occupied(0),
      longest_chain(0),
      block(nullptr),
      free_bytes(0),
      next_free(nullptr) {}

// The low four bits of each character: the first word takes 7 of them, every
// later word 8; the words are summed.
unsigned StringHashTable::hash(const char* text) const {
  // A word holds at most 8 nibbles, so it fits 32 bits, and a wrapping sum is defined for unsigned
  // arithmetic. Example: "ab" gives nibbles 1 and 2, word 16 * 1 + 2 = 18, hash 18 with 5041
  // buckets; the empty text hashes to 0.
  uint32_t sum = 0;
  uint32_t word = 0;
  int room = 7;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (room == 0) {
      sum += word;
      word = 0;
      room = 8;
    }
    word = 16 * word + (*p & 0xF);
    --room;
  }
  return (sum + word) % static_cast<uint32_t>(size);
}

StringHashEntry* StringHashTable::find(const char* text) const {
  for (StringHashEntry* e = buckets[hash(text)]; e; e = e->next)
    if (std::strcmp(e->string, text) == 0) return e;
  return nullptr;
}

// Copies the text into the string blocks. The first word of a block links
// to the previous block; a text longer than a block gets a block of its own.
const char* StringHashTable::store(const char* text, size_t len) {
  // need counts the terminator, which memcpy copies from the text. When it does not fit, the rest
  // of the current block stays unused; a 20000-character text gets a block of sizeof(char*) +
  // 20001 bytes.
  size_t need = len + 1;
  if (block == nullptr || need > static_cast<size_t>(free_bytes)) {
    size_t bytes = sizeof(char*) + need > BLOCK_SIZE ? sizeof(char*) + need : BLOCK_SIZE;
    char* fresh = block_store_.emplace_back(std::make_unique<char[]>(bytes)).get();
    std::memcpy(fresh, &block, sizeof block);
    block = fresh;
    next_free = fresh + sizeof(char*);
    free_bytes = static_cast<int>(bytes - sizeof(char*));
  }
  char* copy = next_free;
  std::memcpy(copy, text, need);
  next_free += need;
  free_bytes -= static_cast<int>(need);
  return copy;
}

StringHashEntry* StringHashTable::insert(const char* text) {
  StringHashEntry*& head = buckets[hash(text)];
  // An empty bucket cannot hold the text, so counting before the search is exact.
  if (!head) ++occupied;
  int length = 0;
  for (StringHashEntry* e = head; e; e = e->next, ++length)
    if (std::strcmp(e->string, text) == 0) return e;
  if (length > longest_chain) longest_chain = length + 1;
  // A deque leaves earlier elements in place on emplace_back, so chain links and returned pointers
  // stay valid; the new entry becomes the chain head.
  StringHashEntry* e = &entries_.emplace_back(StringHashEntry{store(text, std::strlen(text)), nb_strings + 1, head});
  ++nb_strings;
  head = e;
  return e;
}

// The array form of make_unique value-initialises the slots to null, which get reports for an
// unset index.
ChunkArray::ChunkArray(int chunk_size, int base)
    : slots(std::make_unique<void*[]>(static_cast<size_t>(chunk_size))),
      chunk_size(chunk_size),
      highest(-1),
      base(base),
      chunks{this} {}

ChunkArray::~ChunkArray() {
  // the chain is released iteratively so that long arrays do not recurse deeply
  std::unique_ptr<ChunkArray> c = std::move(next);
  while (c) c = std::move(c->next);
}

void ChunkArray::set(int i, void* value) {
  size_t k = static_cast<size_t>(i / chunk_size);
  // Chunks are appended until chunk k exists, each based chunk_size past the last; with 1000
  // slots, i = 2500 adds chunks based 1000 and 2000 and stores into slot 500 of the third.
  while (chunks.size() <= k) {
    ChunkArray* last = chunks.back();
    last->next = std::make_unique<ChunkArray>(chunk_size, last->base + chunk_size);
    chunks.push_back(last->next.get());
  }
  ChunkArray* c = chunks[k];
  i %= chunk_size;
  c->slots[i] = value;
  if (i > c->highest) c->highest = i;
}

void* ChunkArray::get(int i) const {
  if (i < 0) return nullptr;
  size_t k = static_cast<size_t>(i / chunk_size);
  return k < chunks.size() ? chunks[k]->slots[i % chunk_size] : nullptr;
}

namespace {

// Formats into a buffer of `small` bytes, or into `large` when the text is longer.
const char* format_name(char* small, size_t size, std::vector<char>& large, const char* format, va_list args) {
  // vsnprintf consumes args, so a copy is kept for the second pass; n is the full length without
  // terminator, so n >= size means truncation, and n < 0 yields an empty name.
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, size, format, args);
  if (n >= 0 && static_cast<size_t>(n) >= size) {
    large.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    va_end(again);
    return large.data();
  }
  va_end(again);
  if (n < 0) small[0] = '\0';
  return small;
}

}  // namespace

SymbolTable::SymbolTable() : nb_symbols(0), strings(HASH_SIZE), names(CHUNK_SIZE) {}

int SymbolTable::intern(const char* format, ...) {
  char buffer[NAME_BUFFER];
  std::vector<char> large;
  va_list args;
  va_start(args, format);
  const char* text = format_name(buffer, sizeof buffer, large, format, args);
  va_end(args);
  StringHashEntry* e = strings.insert(text);
  // Only a freshly inserted entry has an index above nb_symbols, as long as names enter strings
  // through here.
  if (e->index > nb_symbols) {
    nb_symbols = e->index;
    names.set(nb_symbols - 1, const_cast<char*>(e->string));
  }
  return e->index;
}

int SymbolTable::lookup(const char* format, ...) {
  char buffer[NAME_BUFFER];
  std::vector<char> large;
  va_list args;
  va_start(args, format);
  const char* text = format_name(buffer, sizeof buffer, large, format, args);
  va_end(args);
  StringHashEntry* e = strings.find(text);
  return e ? e->index : 0;
}

// Symbol 0, which lookup returns for an unknown name, reads index -1 and so yields null.
const char* SymbolTable::name(int symbol) const { return static_cast<const char*>(names.get(symbol - 1)); }
