// Interning of strings: a hash table that stores each distinct text once,
// and the symbol table that numbers names from 1.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

struct StringHashEntry {
  const char* string;     // the stored copy of the text
  int index;              // 1-based insertion number
  StringHashEntry* next;  // next entry of the bucket's chain
};

class StringHashTable {
 public:
  static const int BLOCK_SIZE = 16384;  // texts are copied into blocks of this size

  std::vector<StringHashEntry*> buckets;  // chain heads
  int size;                               // number of buckets
  int nb_strings;
  int occupied;       // buckets holding at least one entry
  int longest_chain;  // statistics only
  char* block;        // current string block; its first word links to the previous one
  int free_bytes;     // bytes left in the current block
  char* next_free;

  explicit StringHashTable(int size);
  StringHashTable(const StringHashTable&) = delete;
  StringHashTable& operator=(const StringHashTable&) = delete;

  unsigned hash(const char* text) const;
  StringHashEntry* insert(const char* text);      // the entry, created when absent
  StringHashEntry* find(const char* text) const;  // the entry or null

 private:
  std::deque<StringHashEntry> entries_;               // every entry, in insertion order
  std::vector<std::unique_ptr<char[]>> block_store_;  // every string block

  const char* store(const char* text, size_t len);
};

// A growable array of pointers made of chained chunks of equal size.
class ChunkArray {
 public:
  std::unique_ptr<void*[]> slots;
  int chunk_size;
  std::unique_ptr<ChunkArray> next;  // the next chunk, created on demand
  int highest;                       // highest index used in this chunk, -1 when none
  int base;                          // index of this chunk's first slot
  // The chain, this chunk first, so that an index reaches its chunk in one
  // step however long the array grows (get and set are asked of the first
  // chunk only).
  std::vector<ChunkArray*> chunks;

  explicit ChunkArray(int chunk_size, int base = 0);
  ChunkArray(const ChunkArray&) = delete;
  ChunkArray& operator=(const ChunkArray&) = delete;
  ~ChunkArray();

  void set(int i, void* value);  // creates chunks up to i when needed
  void* get(int i) const;        // null when never set
};

class SymbolTable {
 public:
  static const int HASH_SIZE = 5041;
  static const int CHUNK_SIZE = 1000;
  static const int NAME_BUFFER = 1024;

  int nb_symbols;
  StringHashTable strings;
  ChunkArray names;  // slot i holds the text of symbol i + 1

  SymbolTable();
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;

  // The symbol of the formatted name, a new one (nb_symbols + 1) when absent.
  // Outside text is interned as intern("%s", text), never as a format.
  int intern(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The symbol of the formatted name, 0 when it was never interned.
  int lookup(const char* format, ...) __attribute__((format(printf, 2, 3)));
  const char* name(int symbol) const;  // symbol is 1-based
  int size() const { return nb_symbols; }
};
