/*
 * Exact rational reference for the polyhedron tests: matrix rows become Rows of coefficients,
 * constant and relation, feasibility is decided by Fourier-Motzkin elimination, and inclusion by
 * asking whether the inner rows plus a violated outer row are infeasible. Vertices and extreme
 * rays are enumerated by making every d-subset (or d - 1 subset) of rows tight, solving exactly
 * and keeping the solutions that satisfy all rows. frame_points reads a generator matrix the same
 * way. Results come from std::set, so they are sorted and free of duplicates and can be compared
 * directly.
 */
#include "tests/intpoly/reference.h"

#include <algorithm>
#include <set>

namespace reftest {

// Every row is converted, the closing row included; it becomes 0 . y + 1 >= 0, which always holds.
std::vector<Row> rows_of(const intpoly::IntMatrix& m) {
  std::vector<Row> rows;
  const int c = m.columns();
  for (int i = 0; i < m.rows(); ++i) {
    Row r;
    for (int j = 1; j < c - 1; ++j) r.a.push_back(m[i][j]);
    r.b = m[i][c - 1];
    r.rel = m[i][0] == 0 ? Rel::Eq : Rel::Ge;
    rows.push_back(std::move(r));
  }
  return rows;
}

namespace {

// Dividing by the gcd of all entries keeps the relation, since the gcd is positive; a gcd of 0 or
// 1 leaves the row as is.
void normalise(Row& r) {
  mpz_class g = 0;
  for (const auto& x : r.a) g = gcd(g, x);
  g = gcd(g, r.b);
  if (g > 1) {
    for (auto& x : r.a) x /= g;
    r.b /= g;
  }
}

// Gives rows a strict order so the set in feasible merges rows that are equal after normalise.
struct RowLess {
  bool operator()(const Row& x, const Row& y) const {
    if (x.rel != y.rel) return x.rel < y.rel;
    if (x.b != y.b) return x.b < y.b;
    return x.a < y.a;
  }
};

}  // namespace

// Each equality a.y + b = 0 becomes a.y + b >= 0 and -a.y - b >= 0.
bool feasible(std::vector<Row> rows) {
  // Equalities become two inequalities.
  std::vector<Row> work;
  for (auto& r : rows) {
    if (r.rel == Rel::Eq) {
      Row n = r;
      for (auto& x : n.a) x = -x;
      n.b = -n.b;
      n.rel = Rel::Ge;
      r.rel = Rel::Ge;
      work.push_back(std::move(n));
    }
    work.push_back(r);
  }
  // The first row's length fixes the variable count; with no rows the system holds.
  const int d = work.empty() ? 0 : static_cast<int>(work[0].a.size());
  for (int k = 0; k < d; ++k) {
    std::set<Row, RowLess> next;
    std::vector<const Row*> pos, neg;
    // Rows without y_k pass on unchanged; rows with y_k of one sign only, with no partner, are
    // dropped, since y_k can always be chosen to satisfy them.
    for (const auto& r : work) {
      if (r.a[k] > 0)
        pos.push_back(&r);
      else if (r.a[k] < 0)
        neg.push_back(&r);
      else
        next.insert(r);
    }
    for (const Row* p : pos)
      for (const Row* n : neg) {
        Row c;
        // Both multipliers are positive and cancel y_k: fp * p.a[k] + fn * n.a[k] = 0. For x - 1
        // >= 0 and -x >= 0 this gives -1 >= 0, which fails.
        mpz_class fp = -n->a[k], fn = p->a[k];
        c.a.resize(d);
        for (int j = 0; j < d; ++j) c.a[j] = fp * p->a[j] + fn * n->a[j];
        c.b = fp * p->b + fn * n->b;
        c.rel = (p->rel == Rel::Gt || n->rel == Rel::Gt) ? Rel::Gt : Rel::Ge;
        normalise(c);
        next.insert(std::move(c));
      }
    work.assign(next.begin(), next.end());
  }
  // With every variable gone only constants remain, tested against > 0 or >= 0.
  for (const auto& r : work)
    if (r.rel == Rel::Gt ? !(r.b > 0) : !(r.b >= 0)) return false;
  return true;
}

// Row o holds on inner exactly when inner plus its negation -a.y - b > 0 is infeasible; an
// equality also needs a.y + b > 0 infeasible. An infeasible inner implies everything.
bool implies(const std::vector<Row>& inner, const std::vector<Row>& outer) {
  for (const auto& o : outer) {
    // inner and (o violated) must be infeasible.
    std::vector<Row> test = inner;
    Row v;
    v.a = o.a;
    for (auto& x : v.a) x = -x;
    v.b = -o.b;
    v.rel = Rel::Gt;
    test.push_back(v);
    if (feasible(test)) return false;
    if (o.rel == Rel::Eq) {
      test = inner;
      Row w = o;
      w.rel = Rel::Gt;
      test.push_back(w);
      if (feasible(test)) return false;
    }
  }
  return true;
}

namespace {

// Solves the square system rows (a . y = rhs) when it has a unique solution.
bool solve(std::vector<std::vector<mpq_class>> m, std::vector<mpq_class> rhs, Point& out) {
  const int d = static_cast<int>(m.size());
  for (int c = 0; c < d; ++c) {
    int piv = -1;
    for (int r = c; r < d; ++r)
      if (m[r][c] != 0) {
        piv = r;
        break;
      }
    if (piv < 0) return false;
    std::swap(m[c], m[piv]);
    std::swap(rhs[c], rhs[piv]);
    for (int r = 0; r < d; ++r) {
      if (r == c || m[r][c] == 0) continue;
      mpq_class f = m[r][c] / m[c][c];
      for (int j = c; j < d; ++j) m[r][j] -= f * m[c][j];
      rhs[r] -= f * rhs[c];
    }
  }
  out.resize(d);
  for (int c = 0; c < d; ++c) out[c] = rhs[c] / m[c][c];
  return true;
}

mpq_class value(const Row& r, const Point& y, bool with_constant) {
  mpq_class s = with_constant ? mpq_class(r.b) : mpq_class(0);
  for (std::size_t j = 0; j < y.size(); ++j) s += r.a[j] * y[j];
  return s;
}

// For directions the constant is left out, and a strict row only needs >= 0, the condition a ray
// of its closure must meet.
bool holds(const Row& r, const Point& y, bool with_constant) {
  mpq_class s = value(r, y, with_constant);
  switch (r.rel) {
    case Rel::Eq:
      return s == 0;
    case Rel::Ge:
      return s >= 0;
    case Rel::Gt:
      return with_constant ? s > 0 : s >= 0;
  }
  return false;
}

// Calls f on every subset of k indices out of n.
template <class F>
void subsets(int n, int k, F f) {
  std::vector<int> idx(k);
  for (int i = 0; i < k; ++i) idx[i] = i;
  if (k > n) return;
  while (true) {
    f(idx);
    int i = k - 1;
    while (i >= 0 && idx[i] == n - k + i) --i;
    if (i < 0) return;
    ++idx[i];
    for (int j = i + 1; j < k; ++j) idx[j] = idx[j - 1] + 1;
  }
}

// Divides by the absolute value of the first nonzero entry, keeping the sign: (0, -4, 2) becomes
// (0, -1, 1/2); a zero vector is left unchanged.
void scale_direction(Point& r) {
  for (const auto& x : r)
    if (x != 0) {
      mpq_class f = abs(x);
      for (auto& y : r) y /= f;
      return;
    }
}

}  // namespace

// Each d-subset of rows is made tight; a unique solution that satisfies every row, strict ones
// included, is a vertex, and the set merges vertices reached from several subsets.
std::vector<Point> vertices(const std::vector<Row>& rows, int d) {
  std::set<Point> found;
  const int m = static_cast<int>(rows.size());
  subsets(m, d, [&](const std::vector<int>& idx) {
    std::vector<std::vector<mpq_class>> a;
    std::vector<mpq_class> rhs;
    for (int i : idx) {
      a.emplace_back(rows[i].a.begin(), rows[i].a.end());
      rhs.emplace_back(-rows[i].b);
    }
    Point y;
    if (!solve(a, rhs, y)) return;
    for (const auto& r : rows)
      if (!holds(r, y, true)) return;
    found.insert(y);
  });
  return {found.begin(), found.end()};
}

std::vector<Point> extreme_rays(const std::vector<Row>& rows, int d) {
  std::set<Point> found;
  const int m = static_cast<int>(rows.size());
  // A direction saturating d - 1 independent rows: fix one coordinate to 1 and solve.
  subsets(m, d - 1, [&](const std::vector<int>& idx) {
    for (int fixed = 0; fixed < d; ++fixed) {
      std::vector<std::vector<mpq_class>> a;
      std::vector<mpq_class> rhs;
      for (int i : idx) {
        a.emplace_back(rows[i].a.begin(), rows[i].a.end());
        rhs.emplace_back(0);
      }
      std::vector<mpq_class> unit(d, 0);
      unit[fixed] = 1;
      a.push_back(unit);
      rhs.emplace_back(1);
      Point r;
      if (!solve(a, rhs, r)) continue;
      for (int sign : {1, -1}) {
        Point s = r;
        if (sign < 0)
          for (auto& x : s) x = -x;
        bool ok = true;
        for (const auto& row : rows)
          if (!holds(row, s, false)) ok = false;
        if (ok) {
          scale_direction(s);
          found.insert(s);
        }
      }
      break;
    }
  });
  return {found.begin(), found.end()};
}

// The last row is skipped as the closing row, and each kind-0 generator is counted as a line. A
// nonzero last entry makes a vertex divided by it, zero makes a ray scaled by scale_direction;
// `repeated` counts generators equal after this scaling.
void frame_points(const intpoly::IntMatrix& frame, std::vector<Point>& vertices, std::vector<Point>& rays, int& lines,
                  int& repeated) {
  const int c = frame.columns();
  std::set<Point> v, r;
  lines = 0;
  repeated = 0;
  for (int i = 0; i + 1 < frame.rows(); ++i) {
    const int* g = frame[i];
    if (g[0] == 0) {
      ++lines;
      continue;
    }
    Point p;
    for (int j = 1; j < c - 1; ++j) p.emplace_back(g[j]);
    if (g[c - 1] != 0) {
      for (auto& x : p) x /= g[c - 1];
      if (!v.insert(p).second) ++repeated;
    } else {
      scale_direction(p);
      if (!r.insert(p).second) ++repeated;
    }
  }
  vertices.assign(v.begin(), v.end());
  rays.assign(r.begin(), r.end());
}

}  // namespace reftest
