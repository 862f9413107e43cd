#pragma once
// Bit strings and saturation matrices.
//
// Bit k of a string is bit 63 - k % 64 of 64-bit word k / 64: the most significant bit
// comes first, so comparing strings word by word orders them exactly as comparing
// their 16-bit words would. Sizes are counted in 16-bit words, as printed.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace numeric::polyhedra {

using word_t = std::uint64_t;

struct bitindex_t {
  int index;
  int word;  // 64-bit word
  word_t mask;
};

inline bitindex_t bitindex_init(int k) { return {k, k / 64, (word_t{1} << 63) >> (k % 64)}; }
inline void bitindex_inc(bitindex_t& b) {
  ++b.index;
  b.mask >>= 1;
  if (!b.mask) {
    ++b.word;
    b.mask = word_t{1} << 63;
  }
}
// 16-bit words needed for n bits.
inline int bitindex_size(int n) { return n <= 0 ? 0 : (n + 15) / 16; }
// 64-bit words holding w16 16-bit words.
inline int words64(int w16) { return (w16 + 3) / 4; }

// A bit string of w16 16-bit words, zeroed.
std::vector<word_t> bitstring_alloc(int w16);
void bitstring_clear(word_t* s, int w16);
inline bool bitstring_get(const word_t* s, const bitindex_t& b) { return (s[b.word] & b.mask) != 0; }
inline void bitstring_set(word_t* s, const bitindex_t& b) { s[b.word] |= b.mask; }
int bitstring_compare(const word_t* s1, const word_t* s2, int w16);
// The 16-bit word w of a string.
unsigned bitstring_word16(const word_t* s, int w);
void bitstring_print(const word_t* s, int w16, std::FILE* out = stdout);

struct satmat_t {
  std::vector<word_t*> p;  // row references
  int nbrows = 0;
  int nbcolumns = 0;  // 16-bit words per row
  int stride = 0;     // 64-bit words reserved per row
  std::vector<word_t> block;
  std::vector<std::unique_ptr<word_t[]>> more;  // rows added by satmat_reserve

  satmat_t(int nbrows, int nbcolumns);
  satmat_t(const satmat_t&) = delete;
  satmat_t& operator=(const satmat_t&) = delete;
  int words() const { return words64(nbcolumns); }
  word_t* operator[](int i) { return p[i]; }
  const word_t* operator[](int i) const { return p[i]; }
};

std::unique_ptr<satmat_t> satmat_alloc(int nbrows, int nbcolumns);
std::unique_ptr<satmat_t> satmat_copy(const satmat_t& s);
inline bool satmat_get(const satmat_t& s, int i, const bitindex_t& b) { return bitstring_get(s.p[i], b); }
inline void satmat_set(satmat_t& s, int i, const bitindex_t& b) { bitstring_set(s.p[i], b); }
inline void satmat_exch_rows(satmat_t& s, int i, int j) { std::swap(s.p[i], s.p[j]); }
// Gives every row room for nbcolumns 16-bit words (contents are lost when the rows
// grow) and sets the word count; the row count is kept.
void satmat_reshape(satmat_t& s, int nbcolumns);
// Gives s room for at least rows rows; the rows held keep their place and contents.
void satmat_reserve(satmat_t& s, int rows);
std::unique_ptr<satmat_t> satmat_transpose(const satmat_t& s, int n);
void satmat_sort_rows(satmat_t& s);
bool satmat_index_in_sorted_rows(const word_t* b, const satmat_t& s);
void satmat_print(const satmat_t& s, std::FILE* out = stdout);

}  // namespace numeric::polyhedra
