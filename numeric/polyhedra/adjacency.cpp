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

// Calls f(c) for every index c below k whose bit is clear in s, in increasing order.
template <class F>
inline void each_clear(const word_t* s, int k, F f) {
  const int words = (k + 63) / 64;
  for (int w = 0; w < words; ++w) {
    word_t x = ~s[w] & below(k, w);
    while (x) {
      const int lead = __builtin_clzll(x);
      x &= ~((word_t{1} << 63) >> lead);
      f(64 * w + lead);
    }
  }
}

}  // namespace

void SaturationColumns::build(const satmat_t& S, int first, int last, int k) {
  sat_ = &S;
  first_ = first;
  last_ = last;
  k_ = k;
  start_.assign(k + 1, 0);
  for (int r = first; r < last; ++r) each_clear(S.p[r], k, [&](int c) { ++start_[c + 1]; });
  for (int c = 0; c < k; ++c) start_[c + 1] += start_[c];
  rays_.resize(start_[k]);
  next_.assign(start_.begin(), start_.end() - 1);
  for (int r = first; r < last; ++r) each_clear(S.p[r], k, [&](int c) { rays_[next_[c]++] = r; });
  from_ = -1;
}

void SaturationColumns::count_common(const word_t* s, int from, int* common) {
  if (from != from_) {
    for (int c = 0; c < k_; ++c)
      next_[c] = static_cast<int>(std::lower_bound(rays_.begin() + start_[c], rays_.begin() + start_[c + 1], from) -
                                  rays_.begin());
    from_ = from;
  }
  std::fill(common, common + (last_ - from), 0);
  each_clear(s, k_, [&](int c) {
    for (int i = next_[c]; i < start_[c + 1]; ++i) ++common[rays_[i] - from];
  });
}

bool SaturationColumns::saturates_all(const word_t* row, const word_t* U) const {
  const int words = (k_ + 63) / 64;
  for (int w = 0; w < words; ++w)
    if (row[w] & ~U[w] & below(k_, w)) return false;
  return true;
}

bool SaturationColumns::other_ray_saturates(const word_t* U, int a, int b, int& witness) {
  if (witness >= first_ && witness < last_ && witness != a && witness != b && saturates_all(sat_->p[witness], U))
    return true;
  // The constraint both saturate with the fewest saturating rays; a and b are in
  // every list, so a list of two rays decides at once. Every ray saturates the
  // empty set of constraints.
  int best = -1, size = 0;
  each_clear(U, k_, [&](int c) {
    const int n = start_[c + 1] - start_[c];
    if (best < 0 || n < size) {
      best = c;
      size = n;
    }
  });
  if (best < 0) {
    for (int o = first_; o < last_; ++o)
      if (o != a && o != b) {
        witness = o;
        return true;
      }
    return false;
  }
  if (size <= 2) return false;
  for (int i = start_[best]; i < start_[best + 1]; ++i) {
    const int o = rays_[i];
    if (o != a && o != b && saturates_all(sat_->p[o], U)) {
      witness = o;
      return true;
    }
  }
  return false;
}

}  // namespace numeric::polyhedra
