// The conversion against an exact reference on random systems (fixed seeds):
// frames, constraints, counts and saturation of every result are checked, in both
// directions and incrementally, with small and with very large coefficients.
#include "helpers.h"
#include "reference.h"

#include <algorithm>
#include <random>

namespace {

using namespace polytest;
using polyref::Cone;
using polyref::QVec;
using polyref::Z;

struct Case {
  std::vector<std::vector<Z>> rows;  // full rows, column 0 the kind
  int n;
};

class Gen {
 public:
  explicit Gen(std::uint64_t seed) : rng_(seed) {}
  int below(int k) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(k)); }
  // 2^64 .. 2^200, signed
  Z big() {
    int bits = 64 + below(137);
    Z z = 0;
    for (int b = 0; b < bits; b += 32) z = (z << 32) + static_cast<unsigned long>(rng_() & 0xffffffffu);
    z = (z % (Z(1) << bits)) + (Z(1) << (bits - 1));
    return below(2) ? z : Z(-z);
  }
  Z small(int r) { return Z(below(2 * r + 1) - r); }

  // Positivity rows, then random rows over dim variables; `big` mixes rows scaled by
  // huge factors and rows of huge entries into small ones.
  Case system(int dim, int extra, bool big_coeffs) {
    const bool strict = veltra_strict;
    const int d = veltra_dec, n = dim + d;
    Case c{{}, n};
    if (!strict) {
      c.rows.push_back(row(n, {{0, 1}, {1, 1}}));
    } else {
      c.rows.push_back(row(n, {{0, 1}, {2, 1}}));
      c.rows.push_back(row(n, {{0, 1}, {1, 1}, {2, -1}}));
    }
    for (int i = 0; i < extra; ++i) {
      std::vector<Z> r(n, 0);
      r[0] = below(6) == 0 ? 0 : 1;
      r[1] = small(4);
      if (strict && r[0] != 0) r[2] = below(3) == 0 ? -1 : 0;
      for (int j = d; j < n; ++j) r[j] = below(4) == 0 ? Z(0) : small(3);
      if (big_coeffs) {
        int mode = below(3);
        if (mode == 0) {
          Z f = big();
          if (r[0] != 0 && f < 0) f = -f;
          for (int j = 1; j < n; ++j) r[j] *= f;
        } else if (mode == 1) {
          for (int j = d; j < n; ++j)
            if (below(2)) r[j] = big();
          if (below(2)) r[1] = big();
        }
      }
      c.rows.push_back(r);
    }
    std::shuffle(c.rows.begin(), c.rows.end(), rng_);
    return c;
  }
  // Planes through dim of a few random points, each supporting all of them: many
  // rows touch the polyhedron in common points, the hard case for the redundancy tests.
  Case supporting(int dim, int extra) {
    Case c = system(dim, 0, false);
    const int d = veltra_dec, m = dim + 1;
    std::vector<QVec> points;
    for (int i = 0; i < dim + 3; ++i) {
      QVec pt{1};
      for (int j = 0; j < dim; ++j) pt.push_back(below(5) - 2);
      points.push_back(pt);
    }
    for (int tries = 0; tries < 40 && extra > 0; ++tries) {
      std::vector<QVec> through;
      for (int i = 0; i < dim; ++i) through.push_back(points[below(static_cast<int>(points.size()))]);
      std::vector<QVec> normal = polyref::nullspace(through, m);
      if (normal.size() != 1) continue;
      bool pos = true, neg = true;
      for (const QVec& pt : points) {
        int sg = sgn(polyref::dot(normal[0], pt));
        if (sg < 0) pos = false;
        if (sg > 0) neg = false;
      }
      if (!pos && !neg) continue;
      std::vector<Z> a = polyref::primitive(normal[0]);
      std::vector<Z> r(c.n, 0);
      r[0] = pos && neg ? 0 : 1;
      if (!pos) {
        for (Z& x : a) x = -x;
      }
      r[1] = a[0];
      for (int j = 0; j < dim; ++j) r[d + j] = a[1 + j];
      if (below(5) == 0) {
        Z f = 1 + below(4);
        for (int j = 1; j < c.n; ++j) r[j] *= f;
      }
      c.rows.push_back(r);
      --extra;
    }
    std::shuffle(c.rows.begin(), c.rows.end(), rng_);
    return c;
  }
  std::mt19937_64& rng() { return rng_; }

 private:
  static std::vector<Z> row(int n, std::initializer_list<std::pair<int, int>> set) {
    std::vector<Z> r(n, 0);
    for (auto [j, v] : set) r[j] = v;
    return r;
  }
  std::mt19937_64 rng_;
};

std::unique_ptr<matrix_t> to_matrix(const std::vector<std::vector<Z>>& rows, int n) {
  auto m = matrix_alloc(static_cast<int>(rows.size()), n, false);
  for (size_t i = 0; i < rows.size(); ++i)
    for (int j = 0; j < n; ++j) mpz_set(m->p[i] + j, rows[i][j].get_mpz_t());
  return m;
}

std::vector<polyref::Row> ref_rows(const matrix_t& m) {
  std::vector<polyref::Row> r;
  for (int i = 0; i < m.nbrows; ++i) {
    polyref::Row row{mpz_sgn(m.p[i]) == 0, {}};
    for (int j = 1; j < m.nbcolumns; ++j) row.a.push_back(Z(m.p[i] + j));
    r.push_back(row);
  }
  return r;
}

std::vector<polyref::Row> ref_rows(const Case& c) {
  std::vector<polyref::Row> r;
  for (const auto& full : c.rows) r.push_back({full[0] == 0, std::vector<Z>(full.begin() + 1, full.end())});
  return r;
}

QVec homogeneous(const Coeff* q, int n) {
  QVec v;
  for (int j = 1; j < n; ++j) v.push_back(polyref::Q(Z(q + j)));
  return v;
}

bool ref_empty(const Cone& k) {
  const int col = veltra_dec - 2;  // the constant, or epsilon in strict mode
  for (const auto& r : k.rays)
    if (r[col] > 0) return false;
  return true;
}

// The frames are the reference's: lines spanning the lineality space, rays its
// extreme rays, each once.
void expect_frames(const matrix_t& F, int nbline, const Cone& ref, const std::string& what) {
  ASSERT_EQ(nbline, ref.lineality_dim()) << what;
  std::vector<QVec> lines;
  std::set<std::vector<Z>> rays;
  for (int i = 0; i < F.nbrows; ++i) {
    QVec v = homogeneous(F.p[i], F.nbcolumns);
    ASSERT_EQ(mpz_sgn(F.p[i]) == 0, i < nbline) << what << " frame " << i;
    if (i < nbline) {
      ASSERT_TRUE(ref.in_lineality(v)) << what << " line " << i;
      lines.push_back(v);
    } else {
      ASSERT_GE(mpz_sgn(F.p[i] + 1), 0) << what;
      rays.insert(ref.canonical(v));
    }
  }
  ASSERT_EQ(polyref::rank(lines, ref.m), nbline) << what;
  ASSERT_EQ(static_cast<int>(rays.size()), F.nbrows - nbline) << what << ": a ray twice";
  ASSERT_TRUE(rays == ref.rays) << what << ": rays differ from the reference";
}

// The constraints describe the reference cone, minimally: equalities first in
// reduced echelon form with positive pivots, and no inequality can be dropped.
void expect_constraints(const matrix_t& C, int nbeq, const Cone& ref, const std::string& what) {
  ASSERT_TRUE(polyref::cone_of(ref_rows(C), ref.m) == ref) << what << ": not the same polyhedron";
  std::vector<QVec> span;
  for (const auto& l : ref.lineality) span.push_back(l);
  for (const auto& r : ref.rays) span.push_back(polyref::to_q(r));
  ASSERT_EQ(nbeq, ref.m - polyref::rank(span, ref.m)) << what << ": equalities";
  for (int i = 0; i < C.nbrows; ++i) ASSERT_EQ(mpz_sgn(C.p[i]) == 0, i < nbeq) << what << " row " << i;
  auto all = ref_rows(C);
  for (int i = nbeq; i < C.nbrows; ++i) {
    auto fewer = all;
    fewer.erase(fewer.begin() + i);
    ASSERT_FALSE(polyref::cone_of(fewer, ref.m) == ref) << what << ": redundant row " << i;
  }
}

// The first count rows of the minimised input system are in reduced echelon form:
// each has a positive pivot in its last non-zero column, zero in every other row.
void expect_echelon(const matrix_t& M, int count, const std::string& what) {
  for (int r = 0; r < count; ++r) {
    int j = M.nbcolumns - 1;
    while (mpz_sgn(M.p[r] + j) == 0) --j;
    ASSERT_GT(mpz_sgn(M.p[r] + j), 0) << what;
    for (int i = 0; i < M.nbrows; ++i) {
      if (i != r) {
        ASSERT_EQ(mpz_sgn(M.p[i] + j), 0) << what << ": pivot column " << j << " in row " << i;
      }
    }
  }
}

// sat has rows = items of A, bits = items of B; a bit is set exactly where the
// product is non-zero.
void expect_saturation(const matrix_t& A, const matrix_t& B, const satmat_t& sat, const std::string& what) {
  ASSERT_EQ(sat.nbrows, A.nbrows) << what;
  for (int i = 0; i < A.nbrows; ++i)
    for (int j = 0; j < B.nbrows; ++j)
      ASSERT_EQ(satmat_get(sat, i, bitindex_init(j)), vector_product_sign(A.p[i], B.p[j], A.nbcolumns) != 0)
          << what << " bit " << i << "," << j;
}

struct Converted {
  std::unique_ptr<matrix_t> C, F;
  std::unique_ptr<satmat_t> satF;
  int nbeq = 0, nbline = 0;
};

Converted convert(const Case& c) {
  Converted r;
  r.C = to_matrix(c.rows, c.n);
  cherni_minimize(Direction::con_to_ray, r.C, r.F, r.satF, r.nbeq, r.nbline);
  return r;
}

void run_cases(std::uint64_t seed, int count, bool big, int max_dim, bool through_points = false) {
  Gen g(seed);
  int empties = 0;
  for (int t = 0; t < count; ++t) {
    const int dim = 1 + g.below(max_dim);
    const Case c =
        through_points ? g.supporting(1 + dim, 5 + g.below(4)) : g.system(dim, 1 + g.below(veltra_strict ? 6 : 7), big);
    const std::string what = "seed " + std::to_string(seed) + " case " + std::to_string(t);
    const Cone ref = polyref::cone_of(ref_rows(c), c.n - 1);
    Converted r = convert(c);
    if (ref_empty(ref)) {
      ++empties;
      ASSERT_FALSE(r.C) << what << ": the reference is empty";
      ASSERT_FALSE(r.F) << what;
      continue;
    }
    ASSERT_TRUE(r.C && r.F) << what << ": found empty";
    expect_frames(*r.F, r.nbline, ref, what);
    expect_constraints(*r.C, r.nbeq, ref, what);
    expect_echelon(*r.C, r.nbeq, what);
    expect_saturation(*r.C, *r.F, *r.satF, what + " satF");

    // Back from the frames, given redundantly: the minimal frames, positive
    // combinations of pairs of them and repeated rows, in a random order.
    std::vector<std::vector<Z>> frames;
    for (int i = 0; i < r.F->nbrows; ++i) {
      std::vector<Z> f;
      for (int j = 0; j < c.n; ++j) f.push_back(Z(r.F->p[i] + j));
      frames.push_back(f);
    }
    const int nf = static_cast<int>(frames.size());
    for (int extra = g.below(4); extra > 0; --extra) {
      const auto& a = frames[r.nbline + g.below(nf - r.nbline)];
      const auto& b = frames[r.nbline + g.below(nf - r.nbline)];
      std::vector<Z> s(c.n);
      s[0] = 1;
      Z fa = 1 + g.below(3), fb = 1 + g.below(3);
      for (int j = 1; j < c.n; ++j) s[j] = fa * a[j] + fb * b[j];
      frames.push_back(s);
    }
    frames.push_back(frames[g.below(nf)]);
    std::shuffle(frames.begin(), frames.end(), g.rng());
    std::unique_ptr<matrix_t> F2 = to_matrix(frames, c.n), C2;
    std::unique_ptr<satmat_t> satC2;
    int nbline2 = -1, nbeq2 = -1;
    cherni_minimize(Direction::ray_to_con, F2, C2, satC2, nbline2, nbeq2);
    ASSERT_TRUE(F2 && C2) << what;
    ASSERT_EQ(nbline2, r.nbline) << what;
    ASSERT_EQ(nbeq2, r.nbeq) << what;
    expect_constraints(*C2, nbeq2, ref, what + " from frames");
    expect_frames(*F2, nbline2, ref, what + " frames minimised");
    expect_echelon(*F2, nbline2, what + " frames minimised");
    expect_saturation(*F2, *C2, *satC2, what + " satC");
  }
  // The random systems yield both outcomes.
  if (!through_points) {
    EXPECT_GT(empties, 0);
  }
  EXPECT_LT(empties, count);
}

class PolyConversionDiff : public ::testing::Test {
 protected:
  void TearDown() override { init(false); }
};

TEST_F(PolyConversionDiff, SmallCoefficients) {
  init(false);
  run_cases(101, 300, false, 4);
}

TEST_F(PolyConversionDiff, HugeCoefficients) {
  init(false);
  run_cases(202, 120, true, 4);
}

TEST_F(PolyConversionDiff, PlanesThroughCommonPoints) {
  init(false);
  run_cases(505, 150, false, 3, true);
  init(true);
  run_cases(506, 60, false, 2, true);
}

TEST_F(PolyConversionDiff, StrictMode) {
  init(true);
  run_cases(303, 150, false, 3);
  run_cases(304, 60, true, 3);
}

// Adding rows to a minimal pair gives what converting all of them at once gives.
TEST_F(PolyConversionDiff, IncrementalAdditionMatchesFullConversion) {
  for (bool strict : {false, true}) {
    init(strict);
    Gen g(404 + strict);
    for (int t = 0; t < 150; ++t) {
      const int dim = 1 + g.below(3);
      const bool big = t % 3 == 0;
      const Case whole = g.system(dim, 2 + g.below(5), big);
      const std::string what = "case " + std::to_string(t) + (strict ? " strict" : "");
      // the base keeps the positivity rows and some of the others
      Case base{{}, whole.n}, added{{}, whole.n};
      for (const auto& r : whole.rows) {
        bool positivity = r[0] != 0 &&
                          std::all_of(r.begin() + veltra_dec, r.end(), [](const Z& x) { return x == 0; }) &&
                          ((!strict && r[1] > 0) || (strict && r[2] != 0));
        (positivity || g.below(2) ? base : added).rows.push_back(r);
      }
      if (g.below(4) == 0) added.rows.push_back(base.rows[0]);  // a row already held
      Converted b = convert(base);
      if (!b.C) continue;
      matrix_sort_rows_with_sat(*b.C, *b.satF);
      auto satC = satmat_transpose(*b.satF, b.F->nbrows);
      auto anew = to_matrix(added.rows, whole.n);
      matrix_sort_rows(*anew);
      std::unique_ptr<matrix_t> C, F;
      std::unique_ptr<satmat_t> satF;
      int nbeq = -1, nbline = -1;
      cherni_add_and_minimize(Direction::con_to_ray, *b.C, *b.F, *satC, b.nbline, *anew, C, F, satF, nbeq, nbline);
      const Cone ref = polyref::cone_of(ref_rows(whole), whole.n - 1);
      if (ref_empty(ref)) {
        ASSERT_FALSE(C) << what;
        continue;
      }
      ASSERT_TRUE(C && F) << what;
      expect_frames(*F, nbline, ref, what);
      expect_constraints(*C, nbeq, ref, what);
      expect_echelon(*C, nbeq, what);
      expect_saturation(*C, *F, *satF, what);
    }
  }
}

}  // namespace
