#pragma once
// The combinatorial adjacency test of the conversion, by columns: for each processed
// constraint, the list of rays that saturate it. Two rays are adjacent when no third
// ray saturates every constraint both saturate; such a third ray lies in the list of
// each of those constraints, so only the shortest of these lists is searched.
#include "numeric/polyhedra/satmat.h"

#include <vector>

namespace numeric::polyhedra {

class SaturationColumns {
 public:
  // The columns of the constraints 0 .. k-1 over the rays first .. last-1 of S.
  void build(const satmat_t& S, int first, int last, int k);
  // Whether a ray other than a and b (both among the rays the columns were built
  // over) saturates every constraint below k that both saturate; U is the union of
  // their saturation rows over the words holding bits 0 .. k-1. The ray witness, when
  // it is one of them, is tried first, and it is set to the ray found.
  bool other_ray_saturates(const word_t* U, int a, int b, int& witness);
  // For every ray o of from .. last-1: common[o - from] = the number of constraints
  // below k that o and the saturation row s both saturate.
  void count_common(const word_t* s, int from, int* common);

 private:
  // Whether the saturation row saturates every constraint below k that U leaves clear.
  bool saturates_all(const word_t* row, const word_t* U) const;

  const satmat_t* sat_ = nullptr;  // the saturation rows the columns were built from (it may grow)
  int first_ = 0, last_ = 0, k_ = 0;
  std::vector<int> start_;  // the rays saturating constraint c are rays_[start_[c] .. start_[c+1]-1]
  std::vector<int> rays_;   // increasing within each constraint
  std::vector<int> next_;   // where the next ray of each constraint goes, while building; then
                            // where the rays from count_common's from on start
  int from_ = -1;           // the ray next_ holds the starts of
};

}  // namespace numeric::polyhedra
