// The column form of the adjacency test against a brute-force scan of the rows, on
// random saturation matrices of various densities and widths.
#include "numeric/polyhedra/adjacency.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace numeric::polyhedra;

// Whether constraint c (below k) is saturated by the row: its bit is clear.
bool saturates(const word_t* row, int c) { return !bitstring_get(row, bitindex_init(c)); }

struct Case {
  int rays, k, first;
  double density;  // probability that a ray does not saturate a constraint
};

TEST(PolyAdjacency, ColumnsAgreeWithRowScan) {
  std::mt19937 rng(7);
  const Case cases[] = {{5, 3, 0, 0.5},    {70, 20, 2, 0.7},  {130, 64, 0, 0.9}, {200, 150, 3, 0.95},
                        {300, 70, 1, 0.6}, {64, 128, 0, 0.3}, {3, 0, 0, 0.5}};
  for (const Case& c : cases) {
    satmat_t S(c.rays, bitindex_size(c.k + 5));
    std::bernoulli_distribution bit(c.density);
    for (int r = c.first; r < c.rays; ++r)
      for (int b = 0; b < c.k; ++b)
        if (bit(rng)) satmat_set(S, r, bitindex_init(b));
    SaturationColumns columns;
    columns.build(S, c.first, c.rays, c.k);
    const int words = S.words();
    std::vector<word_t> U(words);
    for (int a = c.first; a < c.rays; ++a) {
      for (int b = c.first; b < c.rays; ++b) {
        if (a == b) continue;
        int common = 0;
        for (int w = 0; w < words; ++w) U[w] = S.p[a][w] | S.p[b][w];
        for (int x = 0; x < c.k; ++x) common += saturates(U.data(), x);
        bool expected = false;
        for (int o = c.first; o < c.rays && !expected; ++o) {
          if (o == a || o == b) continue;
          bool all = true;
          for (int x = 0; x < c.k && all; ++x)
            if (saturates(U.data(), x) && !saturates(S.p[o], x)) all = false;
          expected = all;
        }
        int witness = -1;
        ASSERT_EQ(columns.other_ray_saturates(U.data(), a, b, witness), expected)
            << "rays " << c.rays << " k " << c.k << " pair " << a << "," << b << " common " << common;
        // A stale witness changes nothing.
        for (int stale : {a, b, c.first, c.rays - 1}) {
          witness = stale;
          ASSERT_EQ(columns.other_ray_saturates(U.data(), a, b, witness), expected);
        }
      }
    }
  }
}

}  // namespace
