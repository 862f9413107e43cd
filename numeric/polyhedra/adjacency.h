#pragma once
// The combinatorial adjacency test of the conversion, by columns: for each processed
// constraint, the set of rays that saturate it. Two rays are adjacent when no third
// ray saturates every constraint both saturate; that third ray must lie in the
// intersection of the columns of those constraints, which a few word-wise ANDs find.
#include "numeric/polyhedra/satmat.h"

#include <vector>

namespace numeric::polyhedra {

class SaturationColumns {
 public:
  // The columns of the constraints 0 .. k-1 over the rays first .. last-1 of S.
  void build(const satmat_t& S, int first, int last, int k);
  // Whether a ray other than a and b (both among the rays the columns were built
  // over) saturates every constraint below k that both saturate; U is the union of
  // their saturation rows over the words holding bits 0 .. k-1.
  bool other_ray_saturates(const word_t* U, int a, int b);
  // The rays of lo .. hi-1 (among those the columns were built over) that share at
  // least need saturated constraints below k with the ray whose saturation row is
  // Sj, in increasing order: the pairs that pass the count of the adjacency test.
  void partners(const word_t* Sj, int lo, int hi, int need, std::vector<int>& out);

 private:
  const word_t* column(int c) const { return cols_.data() + static_cast<size_t>(c) * words_; }

  int first_ = 0, rays_ = 0, words_ = 0, k_ = 0;
  std::vector<word_t> cols_;  // k_ columns of words_ words; bit r % 64 of word r / 64 is ray first_ + r
  std::vector<int> count_;    // rays in each column
  std::vector<int> common_;   // constraints both rays saturate
  std::vector<word_t> acc_;   // intersection of columns so far
  std::vector<int> live_;     // words of acc_ that are not zero
  std::vector<int> shared_;   // constraints shared with one ray, per ray
  std::vector<word_t> hit_;   // rays sharing some constraint with one ray
};

}  // namespace numeric::polyhedra
