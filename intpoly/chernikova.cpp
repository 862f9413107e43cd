// Chernikova's algorithm: adds constraints one by one to a cone given by lines and
// rays whose rows carry, after their f coordinates, the value of every constraint.
#include <bit>
#include <cstring>

#include "intpoly/convert.h"

namespace intpoly {

WorkMatrix::WorkMatrix(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      data_(std::make_unique_for_overwrite<std::int64_t[]>(static_cast<std::size_t>(rows) * columns)),
      row_ptr_(std::make_unique_for_overwrite<std::int64_t*[]>(rows)) {
  for (int i = 0; i < rows; ++i) row_ptr_[i] = data_.get() + static_cast<std::size_t>(i) * columns;
}

namespace {

__int128 abs128(__int128 v) { return v < 0 ? -v : v; }

__int128 gcd128(__int128 a, __int128 b) {
  a = abs128(a);
  b = abs128(b);
  while (b != 0) {
    __int128 r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// Negates row[0 .. n-1] in place.
void negate(std::int64_t* row, int n) {
  for (int i = 0; i < n; ++i) {
    if (row[i] == INT64_MIN) overflow();
    row[i] = -row[i];
  }
}

// Puts the rays with value 0 in column p first, then the positive ones, then the
// negative ones; returns the first positive (z) and the first negative (q) position.
void sort_rays(WorkMatrix& rays, int nb_rays, int p, int& z, int& q) {
  int lo = 0, mid = 0, hi = nb_rays;
  while (mid < hi) {
    const std::int64_t v = rays[mid][p];
    if (v == 0)
      rays.swap_rows(lo++, mid++);
    else if (v > 0)
      ++mid;
    else
      rays.swap_rows(mid, --hi);
  }
  z = lo;
  q = hi;
}

// The saturation bits of the rays over the columns f .. p-1: bit c - f set when the
// ray has 0 in column c. Row i of the result starts at bits[i * words].
void saturation_bits(const WorkMatrix& rays, int nb_rays, int f, int p, int words, std::vector<std::uint64_t>& bits) {
  bits.assign(static_cast<std::size_t>(nb_rays) * words, 0);
  for (int i = 0; i < nb_rays; ++i) {
    const std::int64_t* r = rays[i];
    std::uint64_t* b = bits.data() + static_cast<std::size_t>(i) * words;
    for (int c = f; c < p; ++c)
      if (r[c] == 0) b[(c - f) >> 6] |= std::uint64_t{1} << ((c - f) & 63);
  }
}

}  // namespace

void work_row_combine(const std::int64_t* r1, const std::int64_t* r2, std::int64_t* out, int k, int a, int b) {
  __int128 g = gcd128(r1[k], r2[k]);
  if (g == 0) g = 1;
  const __int128 f1 = r1[k] / g, f2 = r2[k] / g;
  // |f| < 2^63 and |r| <= 2^63: each product below 2^126, their difference below 2^127.
  // Entry i reads only r1[i] and r2[i], so out may be r1 or r2.
  auto value = [&](int i) { return f2 * r1[i] - f1 * r2[i]; };
  __int128 h = 0;
  for (int i = 0; i < b && h != 1; ++i)
    if (__int128 s = value(i); s != 0) h = h == 0 ? abs128(s) : gcd128(h, s);
  for (int i = 0; i < a; ++i) {
    const __int128 s = value(i);
    const __int128 v = h >= 2 ? s / h : s;
    if (v > INT64_MAX || v < INT64_MIN) overflow();
    out[i] = static_cast<std::int64_t>(v);
  }
}

// One constraint at a time (column p), the cone is cut by its half-space or
// hyperplane: a line the constraint cuts is turned into a ray after the other
// generators are moved onto the hyperplane along it; otherwise the rays are
// sorted by sign, and each positive ray is combined with each negative ray it
// is adjacent to. Adjacency is decided combinatorially, on the sets of
// constraints the rays saturate (the columns f .. p-1 that are zero): a pair
// must share enough of them (the dimension bound), and no third ray may
// saturate all that they share; only adjacent pairs give extreme rays, so the
// generators stay minimal without any rank computation. The rows carry the
// constraint values after the coordinates, so the products are read, not
// computed, and every combination is done in 128 bits and divided by the gcd
// of its coordinates: a value that still does not fit in 64 bits is an
// overflow error, never a wrong cone. Returns true when the rays exceed the capacity.
bool chernikova(WorkMatrix& lines, WorkMatrix& rays, int f, int& nb_lines, int& nb_rays, const IntVector& kinds) {
  const int width = lines.columns();
  const int capacity = rays.rows();
  std::vector<std::uint64_t> bits;
  std::vector<std::uint64_t> common;
  for (int p = f; p < width; ++p) {
    int found = -1;
    for (int i = 0; i < nb_lines; ++i)
      if (lines[i][p] != 0) {
        found = i;
        break;
      }
    if (found >= 0) {
      // A line that the constraint cuts: the other lines and the rays are moved onto
      // the hyperplane along it, and its positive half becomes a ray (inequality) or
      // it disappears (equality).
      --nb_lines;
      lines.swap_rows(found, nb_lines);
      const std::int64_t* pivot = lines[nb_lines];
      for (int i = 0; i < nb_lines; ++i)
        if (lines[i][p] != 0) work_row_combine(lines[i], pivot, lines[i], p, width, f);
      if (nb_rays == capacity) return true;
      std::int64_t* ray = rays[nb_rays];
      std::memcpy(ray, pivot, sizeof(std::int64_t) * width);
      if (ray[p] < 0) negate(ray, width);
      for (int j = 0; j < nb_rays; ++j)
        if (rays[j][p] != 0) work_row_combine(rays[j], ray, rays[j], p, width, f);
      if (kinds[p] != 0) ++nb_rays;
      continue;
    }

    int z, q;
    sort_rays(rays, nb_rays, p, z, q);
    int count = nb_rays;
    if (z < q && q < nb_rays) {
      // New rays: positive combinations of adjacent pairs (one on each side).
      const int words = (p - f + 63) / 64;
      saturation_bits(rays, nb_rays, f, p, words, bits);
      common.assign(words > 0 ? words : 1, 0);
      for (int P = z; P < q; ++P) {
        const std::uint64_t* bp = bits.data() + static_cast<std::size_t>(P) * words;
        for (int N = q; N < nb_rays; ++N) {
          const std::uint64_t* bn = bits.data() + static_cast<std::size_t>(N) * words;
          int s = 0;
          for (int w = 0; w < words; ++w) {
            common[w] = bp[w] & bn[w];
            s += std::popcount(common[w]);
          }
          if (s + nb_lines < f - 2) continue;
          bool adjacent = true;
          for (int o = 0; o < nb_rays && adjacent; ++o) {
            if (o == P || o == N) continue;
            const std::uint64_t* bo = bits.data() + static_cast<std::size_t>(o) * words;
            bool covers = true;
            for (int w = 0; w < words; ++w)
              if (common[w] & ~bo[w]) {
                covers = false;
                break;
              }
            if (covers) adjacent = false;
          }
          if (!adjacent) continue;
          if (count == capacity) return true;
          work_row_combine(rays[N], rays[P], rays[count], p, width, f);
          ++count;
        }
      }
    }
    // Keep the rays that satisfy the constraint, and fill the places of the others
    // with the new rays, the last one first.
    const int kept = kinds[p] != 0 ? q : z;
    int slot = kept;
    for (int a = count - 1; slot < nb_rays && a >= nb_rays; --a) rays.swap_rows(slot++, a);
    nb_rays = kept + (count - nb_rays);
  }
  return false;
}

}  // namespace intpoly
