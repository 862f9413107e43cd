#include "numeric/polyhedra/adjacency.h"

#include <algorithm>

namespace numeric::polyhedra {

namespace {

// Bits of word w of a string that stand for indices below k.
inline word_t below(int k, int w) {
  const int n = k - 64 * w;
  if (n >= 64) return ~word_t{0};
  if (n <= 0) return 0;
  return ~(~word_t{0} >> n);
}

}  // namespace

void SaturationColumns::build(const satmat_t& S, int first, int last, int k) {
  first_ = first;
  rays_ = last - first;
  words_ = (rays_ + 63) / 64;
  k_ = k;
  cols_.assign(static_cast<size_t>(k) * words_, 0);
  count_.assign(k, 0);
  const int kwords = (k + 63) / 64;
  for (int r = 0; r < rays_; ++r) {
    const word_t* row = S.p[first + r];
    const word_t bit = word_t{1} << (r % 64);
    const int rw = r / 64;
    for (int w = 0; w < kwords; ++w) {
      word_t sat = ~row[w] & below(k, w);
      while (sat) {
        const int lead = __builtin_clzll(sat);
        const int c = 64 * w + lead;
        cols_[static_cast<size_t>(c) * words_ + rw] |= bit;
        ++count_[c];
        sat &= ~((word_t{1} << 63) >> lead);
      }
    }
  }
  acc_.resize(words_);
  live_.reserve(words_);
  shared_.assign(rays_, 0);
  hit_.assign(words_, 0);
}

bool SaturationColumns::other_ray_saturates(const word_t* U, int a, int b) {
  common_.clear();
  const int kwords = (k_ + 63) / 64;
  for (int w = 0; w < kwords; ++w) {
    word_t sat = ~U[w] & below(k_, w);
    while (sat) {
      const int lead = __builtin_clzll(sat);
      common_.push_back(64 * w + lead);
      sat &= ~((word_t{1} << 63) >> lead);
    }
  }
  // Every ray saturates the empty set of constraints.
  if (common_.empty()) return rays_ > 2;

  // Start from the column with the fewest rays: a and b are in every column, so a
  // column of two rays decides at once.
  auto smallest =
      std::min_element(common_.begin(), common_.end(), [this](int x, int y) { return count_[x] < count_[y]; });
  if (count_[*smallest] <= 2) return false;
  std::iter_swap(common_.begin(), smallest);

  a -= first_;
  b -= first_;
  const word_t* c0 = column(common_[0]);
  live_.clear();
  for (int w = 0; w < words_; ++w) {
    word_t x = c0[w];
    if (w == a / 64) x &= ~(word_t{1} << (a % 64));
    if (w == b / 64) x &= ~(word_t{1} << (b % 64));
    acc_[w] = x;
    if (x) live_.push_back(w);
  }
  for (size_t i = 1; i < common_.size() && !live_.empty(); ++i) {
    const word_t* col = column(common_[i]);
    size_t kept = 0;
    for (int w : live_) {
      acc_[w] &= col[w];
      if (acc_[w]) live_[kept++] = w;
    }
    live_.resize(kept);
  }
  return !live_.empty();
}

void SaturationColumns::partners(const word_t* Sj, int lo, int hi, int need, std::vector<int>& out) {
  out.clear();
  if (need <= 0) {
    for (int r = lo; r < hi; ++r) out.push_back(r);
    return;
  }
  lo -= first_;
  hi -= first_;
  if (lo >= hi) return;
  const int wlo = lo / 64, whi = (hi - 1) / 64;
  const word_t mlo = ~word_t{0} << (lo % 64);
  const word_t mhi = ~word_t{0} >> (63 - (hi - 1) % 64);
  const int kwords = (k_ + 63) / 64;
  for (int w = 0; w < kwords; ++w) {
    word_t sat = ~Sj[w] & below(k_, w);
    while (sat) {
      const int lead = __builtin_clzll(sat);
      sat &= ~((word_t{1} << 63) >> lead);
      const word_t* col = column(64 * w + lead);
      for (int cw = wlo; cw <= whi; ++cw) {
        word_t x = col[cw];
        if (cw == wlo) x &= mlo;
        if (cw == whi) x &= mhi;
        if (!x) continue;
        hit_[cw] |= x;
        const int base = 64 * cw;
        while (x) {
          ++shared_[base + __builtin_ctzll(x)];
          x &= x - 1;
        }
      }
    }
  }
  for (int cw = wlo; cw <= whi; ++cw) {
    word_t x = hit_[cw];
    hit_[cw] = 0;
    while (x) {
      const int r = 64 * cw + __builtin_ctzll(x);
      x &= x - 1;
      if (shared_[r] >= need) out.push_back(first_ + r);
      shared_[r] = 0;
    }
  }
}

}  // namespace numeric::polyhedra
