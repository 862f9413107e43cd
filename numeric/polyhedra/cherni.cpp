#include "numeric/polyhedra/cherni.h"

#include "numeric/polyhedra/adjacency.h"
#include "numeric/polyhedra/params.h"
#include "numeric/polyhedra/small.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>
#include <vector>

namespace numeric::polyhedra {

namespace {

const char* const kCreation =
    "poly: cannot create polyhedron with null, negative dimension, or dimension greater than "
    "veltra_maxcolumns-veltra_dec\n";
const char* const kTableSpace = "? chernikova: out of table space\n";
// Above this many rays, the common-constraint counts and the adjacency test work on
// saturation columns (a ray saturates few of the processed constraints); below it,
// scanning the rays' own rows is cheaper.
constexpr int kColumnsFrom = 2048;

// Bits of word w of a string that stand for indices below k.
inline word_t prefix_mask(int k, int w) {
  int below = k - 64 * w;
  if (below >= 64) return ~word_t{0};
  if (below <= 0) return 0;
  return ~(~word_t{0} >> below);
}

// Set bits of a saturation row among the bits below k.
inline int count_ones(const word_t* row, const bitindex_t& k) {
  int ones = 0;
  for (int w = 0; w < k.word; ++w) ones += __builtin_popcountll(row[w]);
  return ones + __builtin_popcountll(row[k.word] & prefix_mask(k.index, k.word));
}

// The saturation words 0 .. K-1 of the rays first .. last-1, packed one ray after
// the other, so that the tests over all rays of a step read memory in order.
void pack_rows(const satmat_t& S, int first, int last, int K, std::vector<word_t>& packed) {
  const size_t size = static_cast<size_t>(last - first) * K;
  if (packed.size() < size) packed.resize(size);
  word_t* d = packed.data();
  for (int o = first; o < last; ++o, d += K) std::copy_n(S.p[o], K, d);
}

// Words of a packed row outside U, for K words (K = 0: kw + 1 words, given at run time).
template <int K>
inline word_t outside(const word_t* d, const word_t* notU, int kw1) {
  const int words = K ? K : kw1;
  word_t x = 0;
  for (int w = 0; w < words; ++w) x |= d[w] & notU[w];
  return x;
}

// The adjacency test ray by ray: whether a ray of first .. last-1 other than a and b
// has no bit outside U (notU its complement) in the words 0 .. kw. D holds the packed rows of these rays.
// The ray found last is tried first: one ray often makes a positive ray non-adjacent
// to many negative ones. Rays are tested eight at a time, the rare block holding a
// candidate again one by one.
template <int K>
bool other_ray_saturates_by_rows(const word_t* D, int first, int last, const word_t* notU, int kw, int a, int b,
                                 int& witness) {
  const int kw1 = kw + 1;
  auto row = [&](int o) { return D + static_cast<size_t>(o - first) * kw1; };
  if (witness >= first && witness < last && witness != a && witness != b && outside<K>(row(witness), notU, kw1) == 0)
    return true;
  constexpr int kBlock = 8;
  int o = first;
  for (; o + kBlock <= last; o += kBlock) {
    const word_t* d = row(o);
    bool any = false;
    for (int t = 0; t < kBlock; ++t) any |= outside<K>(d + t * kw1, notU, kw1) == 0;
    if (!any) continue;
    for (int t = 0; t < kBlock; ++t)
      if (o + t != a && o + t != b && outside<K>(d + t * kw1, notU, kw1) == 0) {
        witness = o + t;
        return true;
      }
  }
  for (; o < last; ++o)
    if (o != a && o != b && outside<K>(row(o), notU, kw1) == 0) {
      witness = o;
      return true;
    }
  return false;
}

// The negative rays of negs[0 .. m-1] that saturate at least need of the processed
// constraints (the bits below k) that ray j saturates, in order, into out; returns
// their number. D holds the packed rows of the rays from first on.
template <int K>
int enough_common(const word_t* D, int first, int j, const int* negs, int m, int kw, word_t last, int k, int need,
                  int* out) {
  const int kw1 = kw + 1;
  const word_t* sj = D + static_cast<size_t>(j - first) * kw1;
  const word_t sj_last = sj[kw] & last;
  int found = 0;
  for (int t = 0; t < m; ++t) {
    const int neg = negs[t];
    const word_t* d = D + static_cast<size_t>(neg - first) * kw1;
    int ones = __builtin_popcountll(sj_last | (d[kw] & last));
    for (int w = 0; w < (K ? K - 1 : kw); ++w) ones += __builtin_popcountll(sj[w] | d[w]);
    if (k - ones >= need) out[found++] = neg;
  }
  return found;
}

void negate_row(Coeff* q, int n) {
  for (int j = 0; j < n; ++j) mpz_neg(q + j, q + j);
}

inline void exch_both(matrix_t& R, satmat_t& S, int i, int j) {
  matrix_exch_rows(R, i, j);
  satmat_exch_rows(S, i, j);
}

// Room for at least rows rays in R and S, doubling their capacity up to the row
// limit; beyond it the conversion stops.
void reserve_rays(matrix_t& R, satmat_t& S, int rows) {
  if (rows > veltra_maxrows) poly_exit(1, kTableSpace);
  const int have = std::min(R.maxrows, static_cast<int>(S.p.size()));
  if (rows <= have) return;
  rows = std::max(rows, static_cast<int>(std::min<long>(2L * have, veltra_maxrows)));
  matrix_reserve(R, rows);
  satmat_reserve(S, rows);
}

// Rows of at least n coefficients in the ray matrix. Its rows are as wide as the
// widest conversion so far (doubling, up to the column limit); a wider one replaces
// the matrix, whose rows hold nothing from one conversion to the next, by one of
// at most kRaysCoefficients coefficients, which reserve_rays grows.
void widen_rays(WorkAreas& w, int n) {
  if (n <= w.rays->stride) return;
  const int width = std::max(n, static_cast<int>(std::min<long>(2L * w.rays->stride, veltra_maxcolumns)));
  const int rows = std::max(1, std::min(w.rays->maxrows, kRaysCoefficients / width));
  matrix_t* wider = new matrix_t(rows, width, false);
  delete w.rays;
  w.rays = wider;
}

// The work matrices set up to hold nrows rays of n columns, with saturation rows of
// w16 16-bit words; the rows are not cleared.
void prepare_work(int nrows, int n, int w16) {
  WorkAreas& w = work();
  widen_rays(w, n);
  satmat_reshape(*w.sat, w16);
  reserve_rays(*w.rays, *w.sat, nrows);
  w.rays->nbcolumns = n;
  w.rays->nbrows = nrows;
  w.sat->nbrows = nrows;
  if (static_cast<int>(w.combo.size()) < words64(w16)) w.combo.resize(words64(w16));
}

bool has_vertex(const matrix_t& R, int nbline) {
  int col = veltra_dec - 1;
  for (int r = nbline; r < R.nbrows; ++r)
    if (mpz_sgn(R.p[r] + col) > 0) return true;
  return false;
}

}  // namespace

void cherni_check_columns(int n) {
  if (n < veltra_dec || n > veltra_maxcolumns) poly_exit(255, kCreation);
}

void cherni_check_extension(int n) {
  if (n < 1) poly_invariant_failure("cherni_add_dimensions : inconsistent dimension = " + std::to_string(n));
}

// The double description step, one constraint at a time, so that adding rows to
// a minimal pair costs only the new rows. Each ray's product with the
// constraint is kept in its column 0, which needs no scratch row. A line the
// constraint cuts is a pivot: the other generators are moved onto the
// hyperplane along it, and it becomes a ray (or goes, for an equality); no
// pair is combined. Otherwise the rays are sorted by the sign of their
// product; an inequality that no ray violates is redundant and leaves A at
// once, and the new rays are the combinations of a positive and a negative
// ray that are adjacent. Adjacency is decided on the saturation rows alone,
// never by a rank over GMP: a pair must share at least `need` saturated
// constraints, and no third ray may saturate all that the pair shares (which
// needs no search when either ray of the pair is non-degenerate). That
// keeps the rays extreme, hence the frames minimal, and S exact for the
// minimisation that follows. The third-ray test is the inner loop of the whole
// library: over packed rows for few rays (instantiated for one to four words,
// the last witness tried first), over saturation columns beyond kColumnsFrom
// rays. Running out of rows is the "out of table space" failure, never a
// truncated cone.
int cherni_conversion(matrix_t& A, int start, matrix_t& R, satmat_t& S, int nbline) {
  const int n = A.nbcolumns;
  const int W = S.words();
  WorkAreas& wa = work();
  if (static_cast<int>(wa.combo.size()) < W) wa.combo.resize(W);
  if (wa.complement.size() < wa.combo.size()) wa.complement.resize(wa.combo.size());
  word_t* U = wa.combo.data();
  word_t* notU = wa.complement.data();
  SaturationColumns& columns = *wa.columns;
  std::vector<int>& saturated = wa.saturated;
  std::vector<int>& common = wa.common;
  int nbrows = R.nbrows;
  bitindex_t k = bitindex_init(start);
  while (k.index < A.nbrows) {
    const Coeff* c = A.p[k.index];
    const bool equality = mpz_sgn(c) == 0;

    int first = nbrows;
    const bool small = small_columns(c, n, wa.small_row);
    const std::int64_t* c64 = wa.small_row.data();
    for (int m = 0; m < nbrows; ++m) {
      __int128 acc;
      if (small && product_with_small(R.p[m], c64, n, acc))
        set_i128(R.p[m], acc);
      else
        vector_product(R.p[m], R.p[m], c, n);
      if (first == nbrows && mpz_sgn(R.p[m])) first = m;
    }

    if (first < nbline) {
      // A line cuts the constraint: it becomes the ray (or is dropped, for an
      // equality) after the other lines and rays are made to saturate it.
      --nbline;
      if (first != nbline) matrix_exch_rows(R, first, nbline);
      Coeff* pivot = R.p[nbline];
      for (int l = first; l < nbline; ++l)
        if (mpz_sgn(R.p[l])) vector_combine(R.p[l], pivot, R.p[l], 0, n);
      if (mpz_sgn(pivot) < 0) negate_row(pivot, n);
      for (int r = nbline + 1; r < nbrows; ++r)
        if (mpz_sgn(R.p[r])) vector_combine(R.p[r], pivot, R.p[r], 0, n);
      if (!equality) {
        satmat_set(S, nbline, k);
      } else {
        --nbrows;
        exch_both(R, S, nbline, nbrows);
      }
      R.nbrows = S.nbrows = nbrows;
      bitindex_inc(k);
      continue;
    }

    // Rays by the sign of their product: zero [nbline, z), positive [z, s), negative [s, N).
    const int N = nbrows;
    int i = nbline, z = nbline, s = N;
    while (i < s) {
      int sg = mpz_sgn(R.p[i]);
      if (sg == 0) {
        exch_both(R, S, i, z);
        ++z;
        ++i;
      } else if (sg < 0) {
        --s;
        exch_both(R, S, i, s);
      } else {
        ++i;
      }
    }

    if (!equality && s == N) {
      // Every ray satisfies the inequality: it is redundant.
      --A.nbrows;
      matrix_exch_rows(A, k.index, A.nbrows);
      A.sorted = false;
      continue;
    }
    if (s == nbline) {
      nbrows = nbline;
      R.nbrows = S.nbrows = nbrows;
      bitindex_inc(k);
      continue;
    }

    // New rays from the adjacent pairs of a positive and a negative ray. A ray
    // saturating fewer processed constraints than a pair needs in common pairs with
    // none.
    const int need = n - 3 - nbline;
    const int kw = k.word;
    const word_t last = prefix_mask(k.index, kw);
    if (static_cast<int>(saturated.size()) < N) saturated.resize(N);
    for (int r = z; r < N; ++r) saturated[r] = k.index - count_ones(S.p[r], k);
    const bool column_test = N - nbline > kColumnsFrom;
    int created = N;
    const word_t* D = nullptr;
    // The negative rays that saturate enough processed constraints to pair with any.
    std::vector<int>& negs = wa.negatives;
    negs.clear();
    if (z < s)
      for (int neg = s; neg < N; ++neg)
        if (saturated[neg] >= need) negs.push_back(neg);
    const int m = static_cast<int>(negs.size());
    const bool pairs = m > 0;
    if (pairs) {
      if (static_cast<int>(common.size()) < N - s) common.resize(N - s);
      if (column_test) {
        columns.build(S, nbline, N, k.index);
      } else {
        pack_rows(S, nbline, N, kw + 1, wa.packed);
        D = wa.packed.data();
      }
    }
    for (int j = z; pairs && j < s; ++j) {
      if (saturated[j] < need) continue;
      const word_t* Sj = S.p[j];
      int witness = -1;
      // The negative rays sharing enough constraints with j, in increasing order.
      int* const close = common.data();
      int nclose = 0;
      if (column_test) {
        // common[neg - s] is read before position neg - s >= nclose can be written.
        columns.count_common(Sj, s, common.data());
        for (const int neg : negs)
          if (common[neg - s] >= need) close[nclose++] = neg;
      } else {
        switch (kw) {
          case 0:
            nclose = enough_common<1>(D, nbline, j, negs.data(), m, kw, last, k.index, need, close);
            break;
          case 1:
            nclose = enough_common<2>(D, nbline, j, negs.data(), m, kw, last, k.index, need, close);
            break;
          case 2:
            nclose = enough_common<3>(D, nbline, j, negs.data(), m, kw, last, k.index, need, close);
            break;
          case 3:
            nclose = enough_common<4>(D, nbline, j, negs.data(), m, kw, last, k.index, need, close);
            break;
          default:
            nclose = enough_common<0>(D, nbline, j, negs.data(), m, kw, last, k.index, need, close);
        }
      }
      // A ray saturating exactly need + 1 processed constraints is non-degenerate:
      // those constraints are independent (the ray is extreme), so the need it
      // shares with a partner define a face of dimension two, whose only extreme
      // rays are the pair. The third-ray test would find none.
      const bool simple_j = saturated[j] == need + 1;
      auto third_ray = [&](int neg) {
        if (column_test) return columns.other_ray_saturates(U, neg, j, witness);
        switch (kw) {
          case 0:
            return other_ray_saturates_by_rows<1>(D, nbline, N, notU, kw, neg, j, witness);
          case 1:
            return other_ray_saturates_by_rows<2>(D, nbline, N, notU, kw, neg, j, witness);
          case 2:
            return other_ray_saturates_by_rows<3>(D, nbline, N, notU, kw, neg, j, witness);
          case 3:
            return other_ray_saturates_by_rows<4>(D, nbline, N, notU, kw, neg, j, witness);
          default:
            return other_ray_saturates_by_rows<0>(D, nbline, N, notU, kw, neg, j, witness);
        }
      };
      for (int c = 0; c < nclose; ++c) {
        const int neg = close[c];
        const word_t* Si = S.p[neg];
        for (int w = 0; w <= kw; ++w) {
          U[w] = Sj[w] | Si[w];
          notU[w] = ~U[w];
        }
        const bool simple = simple_j || saturated[neg] == need + 1;
        assert(!simple || !third_ray(neg));
        if (!simple && third_ray(neg)) continue;
        reserve_rays(R, S, created + 1);
        vector_combine(R.p[neg], R.p[j], R.p[created], 0, n);
        word_t* Sn = S.p[created];
        for (int w = 0; w <= kw; ++w) Sn[w] = U[w];
        for (int w = kw + 1; w < W; ++w) Sn[w] = 0;
        ++created;
        R.nbrows = S.nbrows = created;
      }
    }

    if (!equality) {
      for (int j = z; j < s; ++j) satmat_set(S, j, k);
    } else {
      s = z;
    }
    while (s < N && created > N) {
      --created;
      exch_both(R, S, created, s);
      ++s;
    }
    nbrows = (s == N) ? created : s;
    R.nbrows = S.nbrows = nbrows;
    bitindex_inc(k);
  }
  for (int l = 0; l < nbrows; ++l) mpz_set_ui(R.p[l], l < nbline ? 0 : 1);
  R.nbrows = S.nbrows = nbrows;
  return nbline;
}

int cherni_gauss(matrix_t& A, int nbeq) {
  const int n = A.nbcolumns;
  std::vector<int>& pivots = work().pivots;
  if (static_cast<int>(pivots.size()) < n) pivots.resize(n);
  int rank = 0;
  for (int j = n - 1; j >= 1 && rank < nbeq; --j) {
    int i = rank;
    while (i < nbeq && mpz_sgn(A.p[i] + j) == 0) ++i;
    if (i == nbeq) continue;
    if (i != rank) matrix_exch_rows(A, i, rank);
    Coeff* pivot = A.p[rank];
    if (mpz_sgn(pivot + j) < 0)
      for (int c = 1; c < n; ++c) mpz_neg(pivot + c, pivot + c);
    mpz_set_ui(pivot, 0);
    for (int r = rank + 1; r < nbeq; ++r)
      if (mpz_sgn(A.p[r] + j)) vector_combine(A.p[r], pivot, A.p[r], j, n);
    pivots[rank] = j;
    ++rank;
  }
  return rank;
}

void cherni_resubstitute(matrix_t& A, int rank) {
  const int n = A.nbcolumns;
  const std::vector<int>& pivots = work().pivots;
  for (int r = rank - 1; r >= 0; --r) {
    const int j = pivots[r];
    const Coeff* pivot = A.p[r];
    for (int i = 0; i < A.nbrows; ++i)
      if (i != r && mpz_sgn(A.p[i] + j)) vector_combine(A.p[i], pivot, A.p[i], j, n);
  }
}

// Minimises the input system once its minimal frames R are known, again without
// ranks over GMP, from the saturation rows: an inequality saturated by every
// frame is an implicit equality; Gaussian elimination drops the dependent
// equalities; an inequality saturated by fewer frames than a facet needs
// (the cone's dimension less one), or by a subset of the frames saturating
// another inequality, is not a facet and goes (of two with the same set, one
// stays). Column 0 holds the saturation counts meanwhile, so that the subset
// test skips the pairs whose counts exclude an inclusion. The equalities are
// last resubstituted into every other row: each equality's pivot variable then
// appears in no other row, which makes the equalities canonical.
int cherni_simplify(matrix_t& A, const matrix_t& R, satmat_t& satA) {
  const int n = A.nbcolumns;
  const int W = satA.words();
  int nbrows = A.nbrows;
  A.sorted = false;

  int nbeq = 0;
  while (nbeq < nbrows && mpz_sgn(A.p[nbeq]) == 0) ++nbeq;
  for (int i = nbeq; i < nbrows; ++i) {
    int ones = 0;
    for (int w = 0; w < W; ++w) ones += __builtin_popcountll(satA.p[i][w]);
    if (mpz_sgn(A.p[i]) != 0 && ones > 0) {
      mpz_set_si(A.p[i], R.nbrows - ones);
    } else {
      mpz_set_ui(A.p[i], 0);
      matrix_exch_rows(A, i, nbeq);
      satmat_exch_rows(satA, i, nbeq);
      ++nbeq;
    }
  }

  const int rank = cherni_gauss(A, nbeq);
  if (rank < nbeq) {
    int i = rank, last = nbrows - 1;
    while (i < nbeq && last >= nbeq) {
      matrix_exch_rows(A, i, last);
      satmat_exch_rows(satA, i, last);
      ++i;
      --last;
    }
    nbrows -= nbeq - rank;
    nbeq = rank;
  }

  // The saturation counts of the inequalities (column 0), as machine integers that
  // follow their rows; a removed row is exchanged with the last one.
  std::vector<int>& count = work().counts;
  if (static_cast<int>(count.size()) < nbrows) count.resize(nbrows);
  for (int i = nbeq; i < nbrows; ++i) count[i] = static_cast<int>(mpz_get_si(A.p[i]));
  auto remove = [&](int i) {
    --nbrows;
    matrix_exch_rows(A, i, nbrows);
    satmat_exch_rows(satA, i, nbrows);
    std::swap(count[i], count[nbrows]);
  };

  // Inequalities saturated by too few rays to be facets.
  const long threshold = static_cast<long>(n) - nbeq - 2;
  for (int i = nbeq; i < nbrows;) {
    if (count[i] < threshold)
      remove(i);
    else
      ++i;
  }

  // Inequalities whose saturating rays are a subset of another's.
  for (int j = nbeq; j < nbrows;) {
    bool removed = false;
    const int cj = count[j];
    for (int k = nbeq; k < nbrows;) {
      const int ck = count[k];
      if (ck < cj || k == j) {
        ++k;
        continue;
      }
      const word_t* a = satA.p[k];
      const word_t* b = satA.p[j];
      if (ck == cj) {
        int w = 0;
        while (w < W && a[w] == b[w]) ++w;
        if (w == W) {
          remove(k);
          if (j == nbrows) j = k;
        } else {
          ++k;
        }
        continue;
      }
      int w = 0;
      while (w < W && (a[w] & ~b[w]) == 0) ++w;
      if (w == W) {
        remove(j);
        removed = true;
        break;
      }
      ++k;
    }
    if (!removed) ++j;
  }
  for (int i = nbeq; i < nbrows; ++i) mpz_set_ui(A.p[i], 1);

  A.nbrows = nbrows;
  satA.nbrows = nbrows;
  cherni_resubstitute(A, nbeq);
  return nbeq;
}

void cherni_minimize(Direction dir, std::unique_ptr<matrix_t>& A, std::unique_ptr<matrix_t>& B,
                     std::unique_ptr<satmat_t>& satA, int& countA, int& countB) {
  matrix_t& a = *A;
  const int n = a.nbcolumns;
  cherni_check_columns(n);
  matrix_sort_rows(a);
  if (a.nbrows > veltra_maxrows) poly_exit(1, kTableSpace);
  WorkAreas& w = work();
  prepare_work(n - 1, n, bitindex_size(a.nbrows));
  matrix_t& R = *w.rays;
  satmat_t& S = *w.sat;
  const int W = S.words();
  for (int i = 0; i < n - 1; ++i) {
    vector_clear(R.p[i], n);
    mpz_set_ui(R.p[i] + i + 1, 1);
    std::fill_n(S.p[i], W, word_t{0});
  }
  countB = cherni_conversion(a, 0, R, S, n - 1);
  if (!has_vertex(R, countB)) {
    if (dir == Direction::ray_to_con)
      poly_invariant_failure("cherni: cherni_minimize ray_to_con: matrix of rays was not valid");
    A.reset();
    B.reset();
    satA.reset();
    countA = countB = 0;
    return;
  }
  satA = satmat_transpose(S, a.nbrows);
  countA = cherni_simplify(a, R, *satA);
  B = matrix_copy(R);
}

void cherni_add_and_minimize(Direction dir, const matrix_t& A, const matrix_t& B, const satmat_t& satB, int linesB,
                             const matrix_t& Anew, std::unique_ptr<matrix_t>& outA, std::unique_ptr<matrix_t>& outB,
                             std::unique_ptr<satmat_t>& outSatA, int& outCountA, int& outCountB) {
  if (static_cast<long>(A.nbrows) + Anew.nbrows + 1 >= veltra_maxrows)
    poly_exit(254, "too much constraints in cherni_add_and_minimize\n");
  const int n = A.nbcolumns;
  cherni_check_columns(n);

  auto a2 = matrix_alloc(A.nbrows + Anew.nbrows, n, false);
  int rows = 0;
  for (int i = 0; i < A.nbrows; ++i) vector_copy(a2->p[rows++], A.p[i], n);
  for (int i = 0, j = 0; j < Anew.nbrows;) {
    int c = i < A.nbrows ? vector_compare(A.p[i], Anew.p[j], n) : 1;
    if (c < 0) {
      ++i;
    } else if (c == 0) {
      ++i;
      ++j;
    } else {
      vector_copy(a2->p[rows++], Anew.p[j++], n);
    }
  }
  a2->nbrows = rows;

  WorkAreas& w = work();
  prepare_work(B.nbrows, n, bitindex_size(rows));
  matrix_t& R = *w.rays;
  satmat_t& S = *w.sat;
  const int W = S.words(), Wold = satB.words();
  for (int i = 0; i < B.nbrows; ++i) {
    vector_copy(R.p[i], B.p[i], n);
    std::copy_n(satB.p[i], Wold, S.p[i]);
    std::fill_n(S.p[i] + Wold, W - Wold, word_t{0});
  }
  const int lines = cherni_conversion(*a2, A.nbrows, R, S, linesB);
  if (!has_vertex(R, lines)) {
    if (dir == Direction::ray_to_con)
      poly_invariant_failure("cherni: cherni_add_and_minimize ray_to_con: matrix of rays was not valid");
    outA.reset();
    outB.reset();
    outSatA.reset();
    outCountA = outCountB = 0;
    return;
  }
  outSatA = satmat_transpose(S, a2->nbrows);
  outCountA = cherni_simplify(*a2, R, *outSatA);
  outA = std::move(a2);
  outB = matrix_copy(R);
  outCountB = lines;
}

void cherni_add_dimensions(const matrix_t* A, const matrix_t* B, std::unique_ptr<satmat_t>& satB, const satmat_t* satA,
                           int n, std::unique_ptr<matrix_t>& outA, std::unique_ptr<matrix_t>& outB,
                           std::unique_ptr<satmat_t>& outSatB) {
  cherni_check_extension(n);
  const matrix_t* any = A ? A : B;
  if (any) cherni_check_columns(any->nbcolumns + n);
  if (B && static_cast<long>(B->nbrows) + n > veltra_maxrows) poly_exit(1, kTableSpace);
  if (A) {
    outA = matrix_alloc(A->nbrows, A->nbcolumns + n, A->sorted);
    for (int i = 0; i < A->nbrows; ++i) vector_copy(outA->p[i], A->p[i], A->nbcolumns);
  }
  if (B) {
    const int cols = B->nbcolumns + n;
    outB = matrix_alloc(n + B->nbrows, cols, false);
    for (int i = 0; i < n; ++i) mpz_set_ui(outB->p[i] + cols - 1 - i, 1);
    for (int i = 0; i < B->nbrows; ++i) vector_copy(outB->p[n + i], B->p[i], B->nbcolumns);
    outB->sorted = B->sorted && (B->nbrows == 0 || vector_compare(outB->p[n - 1], outB->p[n], cols) <= 0);
  }
  if (!satB && satA && B) satB = satmat_transpose(*satA, B->nbrows);
  if (satB) {
    outSatB = satmat_alloc(n + satB->nbrows, satB->nbcolumns);
    const int W = satB->words();
    for (int i = 0; i < satB->nbrows; ++i) std::copy_n(satB->p[i], W, outSatB->p[n + i]);
  } else {
    outSatB.reset();
  }
}

void cherni_saturation_row(const matrix_t& F, const Coeff* c, word_t* s) {
  bitindex_t b = bitindex_init(0);
  for (int i = 0; i < F.nbrows; ++i, bitindex_inc(b))
    if (vector_product_sign(F.p[i], c, F.nbcolumns)) bitstring_set(s, b);
}

}  // namespace numeric::polyhedra
