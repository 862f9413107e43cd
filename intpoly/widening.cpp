// The standard widening, the limited widening and the widening bounded by the
// vertices of the first operand.
#include <cstring>
#include <set>

#include "intpoly/polyhedron.h"

namespace intpoly {

namespace {

// Bit i: the product of c with generator i of the frame is not 0 (the generator
// does not saturate c).
std::vector<bool> saturation_vector(const int* c, const IntMatrix& frame) {
  std::vector<bool> v(frame.rows() - 1);
  // There is one entry per generator, sentinel excluded, and the kind column does not take part in
  // the product.
  for (int i = 0; i + 1 < frame.rows(); ++i) v[i] = dot(c, frame[i], 1, frame.columns()) != 0;
  return v;
}

bool has_variable(const int* c, int columns) {
  for (int j = 1; j < columns - 1; ++j)
    if (c[j] != 0) return true;
  return false;
}

// The saturation vectors of the constraints that have a variable, in a sorted set.
std::set<std::vector<bool>> saturation_matrix(const IntMatrix& c, const IntMatrix& f) {
  if (c.columns() != f.columns()) fail("Error: illegal matrix product\n");
  std::set<std::vector<bool>> s;
  // Rows with no variable, such as the sentinel, never enter the set. Equal patterns collapse, and
  // whole patterns are looked up.
  for (int k = 0; k + 1 < c.rows(); ++k)
    if (has_variable(c[k], c.columns())) s.insert(saturation_vector(c[k], f));
  return s;
}

bool satisfied_by_all(const int* c, const IntMatrix& frame) {
  // Uses satisfies, so for an equality or a line only a zero product passes.
  for (int i = 0; i + 1 < frame.rows(); ++i)
    if (!satisfies(c, frame[i], frame.columns())) return false;
  return true;
}

IntMatrix rows_with_sentinel(const std::vector<const int*>& rows, int columns) {
  IntMatrix m(static_cast<int>(rows.size()) + 1, columns);
  for (std::size_t i = 0; i < rows.size(); ++i) std::memcpy(m[static_cast<int>(i)], rows[i], sizeof(int) * columns);
  m.set_sentinel(static_cast<int>(rows.size()));
  return m;
}

void warn(const char* text) {
  // stdout is flushed first so that, when both streams share a destination, the warning follows
  // the earlier output. The text goes to both streams.
  std::fflush(stdout);
  std::fputs(text, stderr);
  std::fputs(text, stdout);
}

// p2 := hull (p2, p1) when p1 is not included in p2.
void enlarge(Polyhedron& p1, Polyhedron& p2, const char* warning) {
  // is_included has already made p1's frame valid. p2 is changed in place, so the caller sees the
  // enlarged operand.
  if (p1.is_included(p2)) return;
  warn(warning);
  p2.hull(p1.frame());
}

}  // namespace

Polyhedron Polyhedron::widening(Polyhedron& p1, Polyhedron& p2) {
  // For an empty p1 the result is a copy of p2.
  if (p1.is_empty()) return p2;
  enlarge(p1, p2, "Warning: the first operand of the widenning is not included in the second one\n");
  const IntMatrix& c1 = p1.constraints();
  const IntMatrix& f1 = p1.frame();
  const IntMatrix& f2 = p2.frame();
  const IntMatrix& c2 = p2.constraints();
  std::vector<const int*> kept;
  // A constraint of p1 is kept when every generator of p2 satisfies it.
  for (int k = 0; k + 1 < c1.rows(); ++k)
    if (satisfied_by_all(c1[k], f2)) kept.push_back(c1[k]);
  const std::set<std::vector<bool>> s = saturation_matrix(c1, f1);
  // A constraint of p2 is added when its saturation pattern on p1's frame equals the pattern of
  // some constraint of p1 that has a variable.
  for (int k = 0; k + 1 < c2.rows(); ++k)
    if (s.count(saturation_vector(c2[k], f1))) kept.push_back(c2[k]);
  return Polyhedron(rows_with_sentinel(kept, p1.dimension()), true);
}

Polyhedron Polyhedron::limited_widening(Polyhedron& p1, Polyhedron& p2, const IntMatrix& m) {
  if (p1.is_empty()) return p2;
  if (m.columns() != p1.dimension()) fail("Error: inconsistent intersection\n");
  enlarge(p1, p2, "Warning: the first operand of the limited widenning is not included in the second one\n");
  Polyhedron w = widening(p1, p2);
  const IntMatrix& f2 = p2.frame();
  std::vector<const int*> kept;
  // Every row of m, its last row included, is tested against all of p2's generators. intersect
  // then drops the sentinel that rows_with_sentinel appends.
  for (int k = 0; k < m.rows(); ++k)
    if (satisfied_by_all(m[k], f2)) kept.push_back(m[k]);
  w.intersect(rows_with_sentinel(kept, m.columns()));
  return w;
}

Polyhedron Polyhedron::bounded_widening(Polyhedron& p1, Polyhedron& p2, const IntMatrix& m) {
  if (p1.is_empty()) return p2;
  const int c = p1.dimension();
  if (m.columns() != c || m.rows() < 1) fail("Error: inconsistent intersection\n");
  const int t = c - 1;
  const IntMatrix& f = p1.frame();
  const int s = f.rows() - 1;
  int first = -1;
  // The first vertex (kind 1, t ≠ 0) is looked for only to require that one exists.
  for (int i = 0; i < s && first < 0; ++i)
    if (f[i][0] != 0 && f[i][t] != 0) first = i;
  if (first < 0) fail("Error: widenned has no vertex\n");

  // Bound rows are built in owned storage; `rows` points into m and into them.
  std::vector<std::vector<int>> bounds;
  for (int j = 1; j < t; ++j) {
    // Least and greatest x_j / t over the vertices, as num / den with den > 0.
    std::int64_t lo_num = 0, lo_den = 0, hi_num = 0, hi_den = 0;
    bool lower = true, upper = true;
    for (int i = 0; i < s; ++i) {
      const int* g = f[i];
      // A line with g[j] ≠ 0 removes both bounds on x_j. A ray with g[j] < 0 removes the lower
      // bound, and one with g[j] > 0 removes the upper bound.
      if (g[0] == 0) {
        if (g[j] != 0) lower = upper = false;
        continue;
      }
      if (g[t] == 0) {
        if (g[j] < 0) lower = false;
        if (g[j] > 0) upper = false;
        continue;
      }
      std::int64_t num = g[j], den = g[t];
      if (den < 0) num = -num, den = -den;
      // Fractions are compared by cross-multiplication with positive denominators. For vertices
      // 1/2 and 2/3, 1·3 < 2·2, so 1/2 stays the least.
      if (lo_den == 0 || num * lo_den < lo_num * den) lo_num = num, lo_den = den;
      if (hi_den == 0 || num * hi_den > hi_num * den) hi_num = num, hi_den = den;
    }
    // lo_num / lo_den <= x_j / t becomes lo_den x_j - lo_num t >= 0. For example, a least value of
    // 1/2 gives 2 in column j and -1 in column t.
    if (lower) {
      std::vector<int> r(c, 0);
      r[0] = 1;
      r[j] = to_int(lo_den);
      r[t] = to_int(-lo_num);
      bounds.push_back(std::move(r));
    }
    // x_j / t <= hi_num / hi_den becomes hi_num t - hi_den x_j >= 0.
    if (upper) {
      std::vector<int> r(c, 0);
      r[0] = 1;
      r[j] = to_int(-hi_den);
      r[t] = to_int(hi_num);
      bounds.push_back(std::move(r));
    }
  }
  const int nm = m.rows() - 1;
  IntMatrix list(nm + static_cast<int>(bounds.size()) + 1, c);
  // The rows of m before its last row come first, then the bounds, and the last row of m closes
  // the list.
  for (int i = 0; i < nm; ++i) std::memcpy(list[i], m[i], sizeof(int) * c);
  for (std::size_t b = 0; b < bounds.size(); ++b)
    std::memcpy(list[nm + static_cast<int>(b)], bounds[b].data(), sizeof(int) * c);
  std::memcpy(list[list.rows() - 1], m[nm], sizeof(int) * c);
  return limited_widening(p1, p2, list);
}

}  // namespace intpoly
