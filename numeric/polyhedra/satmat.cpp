/*
 * Implements the bit strings and saturation matrices. Each row is a pointer into one shared zeroed
 * block, or into a chunk added later, so exchanging or sorting rows moves pointers only. Storage
 * per row is stride 64-bit words, while nbcolumns counts 16-bit words; copies, comparisons and
 * printing read only the words nbcolumns needs. satmat_index_in_sorted_rows relies on rows already
 * put in order by satmat_sort_rows.
 */
#include "numeric/polyhedra/satmat.h"

#include <algorithm>

namespace numeric::polyhedra {

std::vector<word_t> bitstring_alloc(int w16) { return std::vector<word_t>(words64(w16), 0); }

void bitstring_clear(word_t* s, int w16) {
  for (int w = 0; w < words64(w16); ++w) s[w] = 0;
}

int bitstring_compare(const word_t* s1, const word_t* s2, int w16) {
  for (int w = 0; w < words64(w16); ++w) {
    if (s1[w] != s2[w]) return s1[w] < s2[w] ? -1 : 1;
  }
  return 0;
}

unsigned bitstring_word16(const word_t* s, int w) {
  // For w = 5 this reads s[1] shifted right by 32, the second 16-bit group from the top, matching
  // the most-significant-first bit order.
  return static_cast<unsigned>((s[w / 4] >> (16 * (3 - w % 4))) & 0xffffu);
}

void bitstring_print(const word_t* s, int w16, std::FILE* out) {
  for (int w = 0; w < w16; ++w) {
    unsigned x = bitstring_word16(s, w);
    for (int b = 0; b < 16; ++b) {
      std::fputc((x & (0x8000u >> b)) ? '1' : '0', out);
      // Groups of four bits: commas after bits 3 and 11, spaces after 7 and 15, e.g. "1000,0000
      // 0000,0001 ".
      if (b == 3 || b == 11) std::fputc(',', out);
      if (b == 7 || b == 15) std::fputc(' ', out);
    }
  }
}

// A negative row count allocates no rows; every row pointer starts in the single zeroed block.
satmat_t::satmat_t(int rows, int columns) : p(rows > 0 ? rows : 0), nbrows(rows), nbcolumns(columns) {
  stride = words64(columns);
  block.assign(static_cast<size_t>(p.size()) * stride, 0);
  for (size_t i = 0; i < p.size(); ++i) p[i] = block.data() + i * stride;
}

std::unique_ptr<satmat_t> satmat_alloc(int nbrows, int nbcolumns) {
  return std::make_unique<satmat_t>(nbrows, nbcolumns);
}

std::unique_ptr<satmat_t> satmat_copy(const satmat_t& s) {
  auto r = satmat_alloc(s.nbrows, s.nbcolumns);
  int w = s.words();
  // Only words() words per row are copied, not the source stride, so the copy is as narrow as its
  // columns need.
  for (int i = 0; i < s.nbrows; ++i) std::copy_n(s.p[i], w, r->p[i]);
  return r;
}

void satmat_reshape(satmat_t& s, int nbcolumns) {
  int w = words64(nbcolumns);
  // Growing at least doubles the stride, e.g. stride 2 and 9 16-bit words (3 words) gives stride
  // 4. All rows are repointed in order into a new zeroed block, dropping the chunks in `more` and
  // any earlier row exchange.
  if (w > s.stride) {
    s.stride = std::max(w, 2 * s.stride);
    s.more.clear();
    s.block.assign(s.p.size() * static_cast<size_t>(s.stride), 0);
    for (size_t i = 0; i < s.p.size(); ++i) s.p[i] = s.block.data() + i * s.stride;
  }
  s.nbcolumns = nbcolumns;
}

void satmat_reserve(satmat_t& s, int rows) {
  const size_t have = s.p.size();
  if (rows <= static_cast<int>(have)) return;
  // A stride of at least 1 gives rows reserved on a zero-width matrix distinct storage.
  const size_t stride = static_cast<size_t>(std::max(s.stride, 1));
  // The new rows live in a separate value-initialised (zeroed) chunk kept alive by `more`, so
  // existing row pointers stay valid.
  auto words = std::make_unique<word_t[]>((rows - have) * stride);
  s.p.resize(rows);
  for (size_t i = have; i < s.p.size(); ++i) s.p[i] = words.get() + (i - have) * stride;
  s.more.push_back(std::move(words));
}

std::unique_ptr<satmat_t> satmat_transpose(const satmat_t& s, int n) {
  // The result has n rows, one per column bit of s, each with one bit per row of s.
  auto r = satmat_alloc(n, bitindex_size(s.nbrows));
  bitindex_t row = bitindex_init(0);
  for (int i = 0; i < s.nbrows; ++i, bitindex_inc(row)) {
    const word_t* src = s.p[i];
    for (int w = 0; w * 64 < n; ++w) {
      word_t x = src[w];
      while (x) {
        // The leading zero count is the lowest set bit index in this word, since bit 0 is the most
        // significant.
        int b = __builtin_clzll(x);
        int j = w * 64 + b;
        // Bits at or beyond n in the last word are ignored.
        if (j >= n) break;
        r->p[j][row.word] |= row.mask;
        x &= ~((word_t{1} << 63) >> b);
      }
    }
  }
  return r;
}

void satmat_sort_rows(satmat_t& s) {
  int w16 = s.nbcolumns;
  // Only pointers move; equal rows keep their relative order.
  std::stable_sort(s.p.begin(), s.p.begin() + s.nbrows,
                   [w16](const word_t* a, const word_t* b) { return bitstring_compare(a, b, w16) < 0; });
}

bool satmat_index_in_sorted_rows(const word_t* b, const satmat_t& s) {
  for (int i = 0; i < s.nbrows; ++i) {
    int c = bitstring_compare(s.p[i], b, s.nbcolumns);
    if (c == 0) return true;
    // Rows are ascending, so the first row greater than b ends the search.
    if (c > 0) return false;
  }
  return false;
}

void satmat_print(const satmat_t& s, std::FILE* out) {
  std::fprintf(out, "%d %d\n", s.nbrows, s.nbcolumns);
  for (int i = 0; i < s.nbrows; ++i) {
    bitstring_print(s.p[i], s.nbcolumns, out);
    std::fputc('\n', out);
  }
}

}  // namespace numeric::polyhedra
