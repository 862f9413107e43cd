// Conversion between constraints and frames, and the translation of a frame that
// puts one of its vertices at the origin.
#include <cstring>

#include "intpoly/convert.h"

namespace intpoly {

namespace {

// Divides row[1 .. n] by their gcd (a positive factor: the row keeps its meaning).
void normalise_tail(int* row, int n) {
  int g = vector_gcd(row + 1, n);
  if (g >= 2)
    for (int i = 1; i <= n; ++i) row[i] /= g;
}

// True when some generator before the sentinel is a vertex (kind 1, t != 0).
bool has_vertex(const IntMatrix& m) {
  const int t = m.columns() - 1;
  for (int i = 0; i + 1 < m.rows(); ++i)
    if (m[i][0] != 0 && m[i][t] != 0) return true;
  return false;
}

}  // namespace

// A frame's sentinel row, read as a generator, is the origin. When the frame has a
// vertex, its cone is the same without the sentinel, so the sentinel is left out
// (moving a vertex to the origin instead would multiply the homogenising coordinates
// of every other vertex and overflow on ordinary systems); a frame without vertex
// keeps it, which puts the origin in.
void polyhedron_convert(const IntMatrix& input, IntMatrix& result, int from_frame) {
  const IntMatrix* m = &input;
  const int nrows = from_frame && has_vertex(input) ? m->rows() - 1 : m->rows();
  const int c = m->columns();
  const int f = c - 1;
  const int width = f + nrows;

  WorkMatrix lines(f, width);
  for (int k = 0; k < f; ++k) {
    std::int64_t* l = lines[k];
    for (int j = 0; j < f; ++j) l[j] = 0;
    l[k] = 1;
    for (int r = 0; r < nrows; ++r) l[f + r] = (*m)[r][k + 1];
  }
  WorkMatrix rays(kMaxRays, width);
  IntVector kinds(width);
  for (int p = 0; p < width; ++p) kinds[p] = p < f ? 1 : (*m)[p - f][0];

  int nb_lines = f, nb_rays = 0;
  if (chernikova(lines, rays, f, nb_lines, nb_rays, kinds)) fail("not enough rays available\n");

  // The stored rows must fit 32 bits (the working rows are reduced by their gcd).
  IntMatrix out(nb_lines + nb_rays + 1, c);
  for (int i = 0; i < nb_lines; ++i) {
    out[i][0] = 0;
    for (int j = 0; j < f; ++j) out[i][j + 1] = to_int(lines[i][j]);
  }
  for (int i = 0; i < nb_rays; ++i) {
    out[nb_lines + i][0] = 1;
    for (int j = 0; j < f; ++j) out[nb_lines + i][j + 1] = to_int(rays[i][j]);
  }
  out.set_sentinel(nb_lines + nb_rays);
  result = std::move(out);
}

bool frame_translate(const IntMatrix& m, IntMatrix& out, IntVector& translation) {
  const int c = m.columns();
  const int n = c - 2;
  const int s = m.rows() - 1;
  translation = IntVector(c);
  for (int j = 0; j < c; ++j) translation[j] = 0;
  translation[0] = 1;
  translation[c - 1] = 1;
  if (s <= 0) return false;
  bool any_point = false;
  for (int i = 0; i < s; ++i) {
    const int* g = m[i];
    if (g[c - 1] == 0) continue;
    any_point = true;
    bool at_origin = true;
    for (int j = 1; j <= n && at_origin; ++j) at_origin = g[j] == 0;
    if (at_origin) return false;
  }
  if (!any_point) return false;

  int a = -1;
  for (int i = 0; i < s && a < 0; ++i)
    if (m[i][0] != 0 && m[i][c - 1] != 0) a = i;
  if (a < 0) fail("Error: no vertices\n");

  for (int j = 0; j < c; ++j) translation[j] = m[a][j];
  const std::int64_t ta = m[a][c - 1];
  out = m;
  out.set_sentinel(a);
  for (int i = a + 1; i < s; ++i) {
    const int* v = m[i];
    const std::int64_t tv = v[c - 1];
    if (v[0] == 0 || tv == 0) continue;
    std::vector<std::int64_t> row(c);
    for (int j = 1; j <= n; ++j) {
      std::int64_t x, y;
      if (__builtin_mul_overflow(ta, static_cast<std::int64_t>(v[j]), &x) ||
          __builtin_mul_overflow(tv, static_cast<std::int64_t>(m[a][j]), &y) || __builtin_sub_overflow(x, y, &row[j]))
        overflow();
    }
    row[c - 1] = ta * tv;
    std::int64_t g = 0;
    for (int j = 1; j < c; ++j) g = gcd64(g, row[j]);
    if (g < 1) g = 1;
    out[i][0] = 1;
    for (int j = 1; j < c; ++j) out[i][j] = to_int(row[j] / g);
  }
  return true;
}

void constraints_translate(IntMatrix& cm, IntVector a) {
  const int c = cm.columns();
  const int n = c - 2;
  normalise_tail(a.data(), c - 1);
  if (a[c - 1] == 0) fail("bad translation vector\n");
  if (a[c - 1] < 0)
    for (int j = 1; j < c; ++j) {
      if (a[j] == INT32_MIN) overflow();
      a[j] = -a[j];
    }
  const std::int64_t ta = a[c - 1];
  const int s = cm.rows() - 1;
  int kept = 0;
  std::vector<std::int64_t> row(c);
  for (int i = 0; i < s; ++i) {
    const int* k = cm[i];
    bool no_variable = true;
    for (int j = 1; j <= n && no_variable; ++j) no_variable = k[j] == 0;
    if (no_variable) continue;
    // sigma = k . a over the variables, summed exactly and checked to fit 64 bits.
    __int128 sigma128 = dot(k, a.data(), 1, n + 1);
    if (sigma128 > INT64_MAX || sigma128 < INT64_MIN) overflow();
    const std::int64_t sigma = static_cast<std::int64_t>(sigma128);
    const std::int64_t g = gcd64(ta, sigma);
    const std::int64_t phi = ta / g;
    row[0] = k[0];
    for (int j = 1; j <= n; ++j)
      if (__builtin_mul_overflow(phi, static_cast<std::int64_t>(k[j]), &row[j])) overflow();
    std::int64_t kb;
    if (__builtin_mul_overflow(phi, static_cast<std::int64_t>(k[c - 1]), &kb) ||
        __builtin_sub_overflow(kb, sigma / g, &row[c - 1]))
      overflow();
    std::int64_t h = 0;
    for (int j = 1; j < c; ++j) h = gcd64(h, row[j]);
    if (h < 1) h = 1;
    int* dst = cm[kept];
    dst[0] = static_cast<int>(row[0]);
    for (int j = 1; j < c; ++j) dst[j] = to_int(row[j] / h);
    ++kept;
  }
  if (kept < s) {
    cm.set_sentinel(kept);
    cm.truncate(kept + 1);
  }
}

}  // namespace intpoly
