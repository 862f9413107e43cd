/*
 * Keeps sets of the integers 1..size packed 32 to a word, and a table that stores distinct
 * fixed-width bit vectors numbered in first-insertion order. A caller clears the table's current
 * vector, sets bits, then inserts it, getting the number of an equal stored vector or of a new
 * copy. Copies sit in blocks that are never reallocated, hash chains find them, and
 * next_unexplored hands numbers out in order, so vectors inserted during that walk are reached
 * later.
 */
#include "verifier/bitset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Rounds up: 32 bits need one word and 33 need two; zero or negative sizes give no words.
int word_count(int bits) { return bits <= 0 ? 0 : bits / 32 + (bits % 32 != 0 ? 1 : 0); }

// Element k sits at bit (k - 1) mod 32, so k = 33 is bit 0 of word 1; k must be at least 1.
uint32_t mask(int k) { return uint32_t(1) << ((k - 1) % 32); }

}  // namespace

// ---------------------------------------------------------------- BitSet

BitSet::BitSet(int size) : size_(size), nb_words_(word_count(size)), words_(nb_words_, 0) {}

bool BitSet::contains(int k) const {
  // Out-of-range elements answer false without touching words_.
  if (k < 1 || k > size_) return false;
  return (words_[(k - 1) / 32] & mask(k)) != 0;
}

void BitSet::add(int k) { words_[(k - 1) / 32] |= mask(k); }

// Only the words both sets have are merged; elements of the other set past this set's size are
// dropped.
void BitSet::unite(const BitSet& other) {
  int n = other.nb_words_ < nb_words_ ? other.nb_words_ : nb_words_;
  for (int i = 0; i < n; i++) words_[i] |= other.words_[i];
}

bool BitSet::intersects(const BitSet& other) const {
  int n = other.nb_words_ < nb_words_ ? other.nb_words_ : nb_words_;
  for (int i = 0; i < n; i++)
    if (words_[i] & other.words_[i]) return true;
  return false;
}

// Words past the end of the other set count as empty, so any element above its size makes this
// false.
bool BitSet::is_subset(const BitSet& other) const {
  for (int i = 0; i < nb_words_; i++) {
    uint32_t o = i < other.nb_words_ ? other.words_[i] : 0;
    if (words_[i] & ~o) return false;
  }
  return true;
}

// Tests one element at a time; once exhausted the cursor rests at size + 1, so each later call
// returns 0 until rewind.
int BitSet::next() {
  while (cursor_ < size_) {
    cursor_++;
    if (words_[(cursor_ - 1) / 32] & mask(cursor_)) return cursor_;
  }
  cursor_ = size_ + 1;
  return 0;
}

void BitSet::print() const {
  const char* sep = "";
  std::printf("{");
  for (int k = 1; k <= size_; k++) {
    if (contains(k)) {
      std::printf("%s%d", sep, k);
      sep = ",";
    }
  }
  std::printf("}\n");
}

// -------------------------------------------------------- BitVectorTable

BitVectorTable::BitVectorTable(int width, int capacity)
    : width_(width),
      capacity_(capacity < 0 ? 0 : capacity),
      words_(word_count(width)),
      current_(words_ > 0 ? words_ : 1, 0),
      heads_(1024, -1) {}

// set_current only ORs bits in, so this must run before each new vector is built.
void BitVectorTable::clear_current() { std::fill(current_.begin(), current_.end(), 0); }

void BitVectorTable::set_current(int k) { current_[(k - 1) / 32] |= mask(k); }

uint32_t BitVectorTable::hash(const uint32_t* v) const {
  uint64_t h = 0x9e3779b97f4a7c15ull;
  for (int i = 0; i < words_; i++) {
    h ^= v[i];
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 29;
  }
  return uint32_t(h ^ (h >> 32));
}

// Vector n lives in block n / 4096 at offset (n mod 4096) times the stride; the stride is at least
// 1, so a zero-width table still gets nonzero blocks.
uint32_t* BitVectorTable::slot(int number) const {
  int stride = words_ > 0 ? words_ : 1;
  return blocks_[number / kBlockVectors].get() + size_t(number % kBlockVectors) * stride;
}

// The bucket count is a power of two (1024, then doubled), so masking picks the bucket; the stored
// hash is compared before the words.
int BitVectorTable::find(const uint32_t* v, uint32_t h) const {
  size_t mask = heads_.size() - 1;
  for (int n = heads_[h & mask]; n >= 0; n = chain_[n])
    if (hashes_[n] == h && std::memcmp(slot(n), v, sizeof(uint32_t) * words_) == 0) return n;
  return -1;
}

void BitVectorTable::grow_buckets() {
  std::vector<int> heads(heads_.size() * 2, -1);
  size_t mask = heads.size() - 1;
  for (int n = 0; n < count_; n++) {
    size_t b = hashes_[n] & mask;
    chain_[n] = heads[b];
    heads[b] = n;
  }
  heads_.swap(heads);
}

// An equal stored vector returns its number even when the table is full; -1 comes only for a new
// vector past capacity. Growth rebuilds every chain, the new vector included, so it is linked by
// hand only otherwise: with 1024 buckets the 2049th vector doubles them.
int BitVectorTable::insert() {
  uint32_t h = hash(current_.data());
  int found = find(current_.data(), h);
  if (found >= 0) return found;
  if (count_ >= capacity_) return -1;
  int n = count_;
  if (n % kBlockVectors == 0) {
    int stride = words_ > 0 ? words_ : 1;
    blocks_.push_back(std::make_unique<uint32_t[]>(size_t(kBlockVectors) * stride));
  }
  std::memcpy(slot(n), current_.data(), sizeof(uint32_t) * words_);
  hashes_.push_back(h);
  chain_.push_back(-1);
  count_++;
  if (size_t(count_) > heads_.size() * 2) {
    grow_buckets();
  } else {
    size_t b = h & (heads_.size() - 1);
    chain_[n] = heads_[b];
    heads_[b] = n;
  }
  return n;
}

bool BitVectorTable::contains_current() const { return find(current_.data(), hash(current_.data())) >= 0; }

bool BitVectorTable::next_unexplored(int& number, const uint32_t*& vector) {
  number = cursor_;
  if (cursor_ >= count_) return false;
  vector = slot(cursor_);
  cursor_++;
  return true;
}

const uint32_t* BitVectorTable::vector(int number) const { return slot(number); }

bool BitVectorTable::test(const uint32_t* vector, int k) { return (vector[(k - 1) / 32] & mask(k)) != 0; }
