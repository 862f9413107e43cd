#pragma once
// An exact, independent reference for the double description: the extreme rays
// and the lineality space of a homogeneous cone { y : a.y >= 0 (inequalities),
// a.y = 0 (equalities) }, found by enumerating the subsets of tight constraints
// with rational Gaussian elimination. Exponential, for small systems only.
#include <gmpxx.h>

#include <algorithm>
#include <set>
#include <vector>

namespace polyref {

using Q = mpq_class;
using Z = mpz_class;
using QVec = std::vector<Q>;
using ZVec = std::vector<Z>;

struct Row {
  bool equality;
  ZVec a;  // homogeneous coefficients (the columns after the kind)
};

// Reduced row echelon form in place; returns the pivot column of each kept row.
inline std::vector<int> rref(std::vector<QVec>& m, int cols) {
  std::vector<int> pivots;
  size_t r = 0;
  for (int c = 0; c < cols && r < m.size(); ++c) {
    size_t p = r;
    while (p < m.size() && sgn(m[p][c]) == 0) ++p;
    if (p == m.size()) continue;
    std::swap(m[p], m[r]);
    Q inv = 1 / m[r][c];
    for (int j = 0; j < cols; ++j) m[r][j] *= inv;
    for (size_t i = 0; i < m.size(); ++i) {
      if (i == r || sgn(m[i][c]) == 0) continue;
      Q f = m[i][c];
      for (int j = 0; j < cols; ++j) m[i][j] -= f * m[r][j];
    }
    pivots.push_back(c);
    ++r;
  }
  m.resize(r);
  return pivots;
}

inline int rank(std::vector<QVec> m, int cols) { return static_cast<int>(rref(m, cols).size()); }

inline std::vector<QVec> nullspace(std::vector<QVec> m, int cols) {
  std::vector<int> piv = rref(m, cols);
  std::vector<bool> is_pivot(cols, false);
  for (int p : piv) is_pivot[p] = true;
  std::vector<QVec> basis;
  for (int f = 0; f < cols; ++f) {
    if (is_pivot[f]) continue;
    QVec v(cols, 0);
    v[f] = 1;
    for (size_t r = 0; r < piv.size(); ++r) v[piv[r]] = -m[r][f];
    basis.push_back(v);
  }
  return basis;
}

inline QVec to_q(const ZVec& z) { return QVec(z.begin(), z.end()); }

inline Q dot(const QVec& a, const QVec& b) {
  Q s = 0;
  for (size_t j = 0; j < a.size(); ++j) s += a[j] * b[j];
  return s;
}

// The integer vector of the same direction with coprime entries.
inline ZVec primitive(const QVec& v) {
  Z l = 1;
  for (const Q& x : v) l = lcm(l, x.get_den());
  ZVec z(v.size());
  Z g = 0;
  for (size_t j = 0; j < v.size(); ++j) {
    Q t = v[j] * l;
    z[j] = t.get_num();
    g = gcd(g, z[j]);
  }
  if (g > 1)
    for (Z& x : z) x /= g;
  return z;
}

struct Cone {
  int m = 0;
  std::vector<QVec> lineality;  // orthogonal basis
  std::set<ZVec> rays;          // extreme rays, in the orthogonal complement of the lineality
  int lineality_dim() const { return static_cast<int>(lineality.size()); }
  bool operator==(const Cone& o) const { return lineality_dim() == o.lineality_dim() && rays == o.rays; }

  // y projected on the complement of the lineality, as a primitive vector.
  ZVec canonical(const QVec& y) const {
    QVec p = y;
    for (const QVec& u : lineality) {
      Q f = dot(p, u) / dot(u, u);
      for (size_t j = 0; j < p.size(); ++j) p[j] -= f * u[j];
    }
    return primitive(p);
  }
  bool in_lineality(const QVec& y) const {
    ZVec c = canonical(y);
    return std::all_of(c.begin(), c.end(), [](const Z& x) { return sgn(x) == 0; });
  }
};

inline Cone cone_of(const std::vector<Row>& rows, int m) {
  Cone k;
  k.m = m;
  std::vector<QVec> all, base;
  for (const Row& r : rows) all.push_back(to_q(r.a));
  std::vector<QVec> L = nullspace(all, m);
  // Gram-Schmidt on the lineality basis.
  for (QVec v : L) {
    for (const QVec& u : k.lineality) {
      Q f = dot(v, u) / dot(u, u);
      for (int j = 0; j < m; ++j) v[j] -= f * u[j];
    }
    k.lineality.push_back(v);
  }
  base = L;
  std::vector<QVec> ineq;
  for (const Row& r : rows) (r.equality ? base : ineq).push_back(to_q(r.a));
  const int r0 = rank(base, m);
  const int need = m - 1 - r0;
  if (need < 0 || need > static_cast<int>(ineq.size())) return k;
  std::vector<int> pick(need);
  for (int i = 0; i < need; ++i) pick[i] = i;
  const int total = static_cast<int>(ineq.size());
  while (true) {
    std::vector<QVec> sys = base;
    for (int i : pick) sys.push_back(ineq[i]);
    if (rank(sys, m) == m - 1) {
      QVec y = nullspace(sys, m).at(0);
      bool pos = true, neg = true;
      for (const QVec& a : ineq) {
        int s = sgn(dot(a, y));
        if (s < 0) pos = false;
        if (s > 0) neg = false;
      }
      if (pos || neg) {
        if (!pos)
          for (Q& x : y) x = -x;
        k.rays.insert(primitive(y));
      }
    }
    int i = need - 1;
    while (i >= 0 && pick[i] == total - need + i) --i;
    if (i < 0) break;
    ++pick[i];
    for (int j = i + 1; j < need; ++j) pick[j] = pick[j - 1] + 1;
  }
  return k;
}

}  // namespace polyref
