// Sets of small positive integers and the table of visited states.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// A fixed-size set of the integers 1..size. Element k is bit (k - 1) mod 32 of
// word (k - 1) div 32.
class BitSet {
 public:
  explicit BitSet(int size);

  bool contains(int k) const;
  void add(int k);  // 1 <= k <= size, not checked
  void unite(const BitSet& other);
  bool intersects(const BitSet& other) const;
  bool is_subset(const BitSet& other) const;
  int next();  // next element after the cursor, 0 past the end
  void rewind() { cursor_ = 0; }
  void print() const;  // "{1,3,40}\n" on standard output

  int size() const { return size_; }
  int nb_words() const { return nb_words_; }
  const uint32_t* words() const { return words_.data(); }

 private:
  int cursor_ = 0;
  int size_;
  int nb_words_;
  std::vector<uint32_t> words_;
};

// Fixed-width bit vectors numbered 0, 1, 2 ... in the order of their first
// insertion. Callers build a vector in the current vector, then insert it or
// test it. Stored vectors never move, so the pointers handed out stay valid
// while the table grows.
class BitVectorTable {
 public:
  BitVectorTable(int width, int capacity);

  void clear_current();
  void set_current(int k);  // 1 <= k <= width, not checked
  int insert();             // number of the vector, -1 when full
  bool contains_current() const;
  // The next vector not handed out yet and its number; false when none is left.
  bool next_unexplored(int& number, const uint32_t*& vector);
  const uint32_t* vector(int number) const;
  static bool test(const uint32_t* vector, int k);
  uint32_t* current() { return current_.data(); }

  int width() const { return width_; }
  int capacity() const { return capacity_; }
  int count() const { return count_; }
  int words_per_vector() const { return words_; }

 private:
  static constexpr int kBlockVectors = 4096;

  uint32_t hash(const uint32_t* v) const;
  int find(const uint32_t* v, uint32_t h) const;
  uint32_t* slot(int number) const;
  void grow_buckets();

  int width_;
  int capacity_;
  int words_;
  int count_ = 0;
  int cursor_ = 0;
  std::vector<uint32_t> current_;
  std::vector<std::unique_ptr<uint32_t[]>> blocks_;
  std::vector<int> heads_;        // chain heads, -1 = empty
  std::vector<int> chain_;        // next vector in the same chain
  std::vector<uint32_t> hashes_;  // full hash of each vector
};
