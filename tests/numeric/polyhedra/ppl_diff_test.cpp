// Random operation sequences run side by side with the Parma Polyhedra Library;
// results are compared by mutual inclusion. In strict mode a polyhedron of the
// library stands for the points x with (x, eps) inside for some eps > 0.
#include "helpers.h"

#include "bench/poly_loop.h"

#include <ppl.hh>

#include <random>

namespace {

using namespace polytest;
namespace P = Parma_Polyhedra_Library;

struct RandomRow {
  std::vector<long> a;  // variable coefficients
  long b;               // constant
  bool strict;
  bool equality;
};

P::Coefficient coeff(mpz_srcptr z) { return P::Coefficient(mpz_class(z)); }

P::Linear_Expression linear(const Coeff* q, int from, int n, int dims) {
  P::Linear_Expression e;
  for (int j = from; j < n && j - from < dims; ++j)
    if (mpz_sgn(q + j)) e += coeff(q + j) * P::Variable(j - from);
  e += coeff(q + 1);
  return e;
}

// The points of a polyhedron of the library, as an NNC polyhedron of PPL.
P::NNC_Polyhedron to_ppl(const Poly& p) {
  const int n = p.dim();
  if (p.is_empty()) return P::NNC_Polyhedron(n, P::EMPTY);
  p.minimize();
  const matrix_t& C = *p.rep().C;
  const int d = veltra_dec;
  if (!veltra_strict) {
    P::C_Polyhedron c(n, P::UNIVERSE);
    for (int i = 0; i < C.nbrows; ++i) {
      P::Linear_Expression e = linear(C.p[i], d, C.nbcolumns, n);
      if (mpz_sgn(C.p[i]) == 0)
        c.add_constraint(e == 0);
      else
        c.add_constraint(e >= 0);
    }
    return P::NNC_Polyhedron(c);
  }
  // Epsilon is PPL's variable n, cut to eps > 0 and projected away.
  P::C_Polyhedron c(n + 1, P::UNIVERSE);
  for (int i = 0; i < C.nbrows; ++i) {
    P::Linear_Expression e = linear(C.p[i], d, C.nbcolumns, n);
    if (mpz_sgn(C.p[i] + 2)) e += coeff(C.p[i] + 2) * P::Variable(n);
    if (mpz_sgn(C.p[i]) == 0)
      c.add_constraint(e == 0);
    else
      c.add_constraint(e >= 0);
  }
  P::NNC_Polyhedron r(c);
  r.add_constraint(P::Variable(n) > 0);
  r.remove_higher_space_dimensions(n);
  return r;
}

// Whether the minimised constraints hold a row without variables.
bool keeps_positivity(const Poly& p) {
  p.minimize();
  if (!p.rep().C) return false;
  const matrix_t& C = *p.rep().C;
  for (int i = 0; i < C.nbrows; ++i) {
    bool none = true;
    for (int j = veltra_dec; j < C.nbcolumns; ++j) none = none && mpz_sgn(C.p[i] + j) == 0;
    if (none) return true;
  }
  return false;
}

bool same(const Poly& ours, const P::NNC_Polyhedron& theirs) {
  P::NNC_Polyhedron mine = to_ppl(ours);
  return mine.contains(theirs) && theirs.contains(mine);
}

class Differential {
 public:
  Differential(bool strict, unsigned seed) : strict_(strict), rng_(seed) {}

  long pick(long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng_); }

  RandomRow row(int n) {
    RandomRow r;
    do {
      r.a.assign(n, 0);
      for (long& x : r.a) x = pick(0, 2) ? pick(-3, 3) : 0;
    } while (std::all_of(r.a.begin(), r.a.end(), [](long x) { return x == 0; }));
    r.b = pick(-6, 6);
    r.strict = strict_ && pick(0, 2) == 0;
    r.equality = !r.strict && pick(0, 7) == 0;
    return r;
  }

  // A random polyhedron in both libraries.
  std::pair<Poly, P::NNC_Polyhedron> make(int n) {
    const int d = veltra_dec;
    const int k = static_cast<int>(pick(1, n + 3));
    Rows rows;
    if (strict_) {
      rows.push_back(std::vector<long>(n + d, 0));
      rows.back()[0] = 1;
      rows.back()[2] = 1;
      rows.push_back(std::vector<long>(n + d, 0));
      rows.back()[0] = 1;
      rows.back()[1] = 1;
      rows.back()[2] = -1;
    } else {
      rows.push_back(std::vector<long>(n + d, 0));
      rows.back()[0] = 1;
      rows.back()[1] = 1;
    }
    P::NNC_Polyhedron theirs(n, P::UNIVERSE);
    for (int i = 0; i < k; ++i) {
      RandomRow r = row(n);
      std::vector<long> q(n + d, 0);
      q[0] = r.equality ? 0 : 1;
      q[1] = r.b;
      if (r.strict) q[2] = -1;
      P::Linear_Expression e(r.b);
      for (int j = 0; j < n; ++j) {
        q[d + j] = r.a[j];
        if (r.a[j]) e += r.a[j] * P::Variable(j);
      }
      rows.push_back(q);
      if (r.equality)
        theirs.add_constraint(e == 0);
      else if (r.strict)
        theirs.add_constraint(e > 0);
      else
        theirs.add_constraint(e >= 0);
    }
    return {Poly::of_constraints(mat(rows)), theirs};
  }

  // A random expression: its vector for the library (denominator possibly negative)
  // and PPL's expression and positive denominator.
  struct Expr {
    Vector ours;
    P::Linear_Expression theirs;
    long den;
  };
  Expr expression(int n, int v, bool invertible) {
    const int d = veltra_dec;
    Vector e = Vector::make(n + d);
    long den = pick(1, 3);
    long b = pick(-4, 4);
    P::Linear_Expression le(b);
    std::vector<long> a(n);
    for (int j = 0; j < n; ++j) a[j] = pick(0, 1) ? pick(-2, 2) : 0;
    if (invertible && a[v - d] == 0) a[v - d] = pick(0, 1) ? 1 : -2;
    if (!invertible) a[v - d] = 0;
    const long sign = pick(0, 3) == 0 ? -1 : 1;
    e.set(0, sign * den);
    e.set(1, sign * b);
    for (int j = 0; j < n; ++j) {
      e.set(d + j, sign * a[j]);
      if (a[j]) le += a[j] * P::Variable(j);
    }
    return {e, le, den};
  }

  // Runs one sequence of random operations, stopping at the first mismatch.
  void run(int n, int steps) {
    std::vector<std::pair<Poly, P::NNC_Polyhedron>> pool;
    for (int i = 0; i < 3; ++i) pool.push_back(make(n));
    for (int s = 0; s < steps; ++s) {
      auto& [p1, t1] = pool[pick(0, pool.size() - 1)];
      auto& [p2, t2] = pool[pick(0, pool.size() - 1)];
      const int op = static_cast<int>(pick(0, 7));
      const int v = veltra_dec + static_cast<int>(pick(0, n - 1));
      std::string what;
      std::pair<Poly, P::NNC_Polyhedron> out{p1, t1};
      switch (op) {
        case 0: {
          what = "intersection";
          P::NNC_Polyhedron t = t1;
          t.intersection_assign(t2);
          out = {Poly::intersection(p1, p2), t};
          break;
        }
        case 1: {
          what = "convex_hull";
          P::NNC_Polyhedron t = t1;
          t.poly_hull_assign(t2);
          out = {Poly::convex_hull(p1, p2), t};
          break;
        }
        case 2: {
          what = "is_included_in";
          const bool ours = Poly::is_included_in(p1, p2), theirs = t2.contains(t1);
          // In strict mode inclusion of the epsilon forms implies inclusion of the points.
          if (strict_ ? (ours && !theirs) : ours != theirs) {
            ADD_FAILURE() << "is_included_in differs, dim " << n;
          }
          if (!strict_) {
            EXPECT_EQ(Poly::is_equal(p1, p2), t1 == t2);
          }
          continue;
        }
        case 3:
        case 4: {
          const bool invertible = pick(0, 3) != 0;
          Expr e = expression(n, v, invertible);
          P::NNC_Polyhedron t = t1;
          if (op == 3) {
            what = "assign_variable";
            t.affine_image(P::Variable(v - veltra_dec), e.theirs, e.den);
            out = {Poly::assign_variable(p1, v, e.ours), t};
          } else {
            what = "substitute_variable";
            t.affine_preimage(P::Variable(v - veltra_dec), e.theirs, e.den);
            out = {Poly::substitute_variable(p1, v, e.ours), t};
          }
          break;
        }
        case 5:
        case 6: {
          // Widening of p1 by a larger polyhedron: its hull with p2.
          Poly q = Poly::convex_hull(p1, p2);
          P::NNC_Polyhedron tq = t1;
          tq.poly_hull_assign(t2);
          Poly w = Poly::empty(n);
          if (op == 5) {
            what = "widening";
            w = Poly::widening(p1, q);
            if (!strict_) tq.H79_widening_assign(t1);
          } else {
            what = "limited_widening";
            Rows cand;
            P::Constraint_System cs;
            for (int i = 0; i < 3; ++i) {
              RandomRow r = row(n);
              std::vector<long> c(n + veltra_dec, 0);
              c[0] = 1;
              c[1] = r.b;
              P::Linear_Expression le(r.b);
              for (int j = 0; j < n; ++j) {
                c[veltra_dec + j] = r.a[j];
                if (r.a[j]) le += r.a[j] * P::Variable(j);
              }
              cand.push_back(c);
              cs.insert(le >= 0);
            }
            Matrix m = mat(cand);
            w = Poly::limited_widening(p1, q, m);
            if (!strict_) tq.limited_H79_extrapolation_assign(t1, cs);
          }
          // Always an upper bound of both arguments.
          P::NNC_Polyhedron tw = to_ppl(w);
          if (!tw.contains(t1) || !tw.contains(to_ppl(q))) ADD_FAILURE() << what << " is not an upper bound, dim " << n;
          // The widening matches saturation patterns against every constraint of p1,
          // the positivity constraint included when p1 keeps it (p1 lower-dimensional
          // or with a face at infinity): then it may keep more constraints than PPL's.
          if (strict_) {
            out = {q, to_ppl(q)};
          } else if (keeps_positivity(p1)) {
            if (!tq.contains(tw)) ADD_FAILURE() << what << " is larger than PPL's, dim " << n;
            out = {w, tw};
          } else {
            out = {w, tq};
          }
          break;
        }
        default: {
          what = "remove and add dimensions";
          if (n < 2) continue;
          Poly r = Poly::add_dims_and_embed(Poly::remove_dims(p1, 1), 1);
          P::NNC_Polyhedron t = t1;
          t.remove_higher_space_dimensions(n - 1);
          t.add_space_dimensions_and_embed(1);
          out = {r, t};
          break;
        }
      }
      if (!same(out.first, out.second)) {
        ADD_FAILURE() << what << " differs from PPL, dim " << n << (strict_ ? " (strict)" : "");
        return;
      }
      // Keep the pool's polyhedra small enough to stay interesting.
      const size_t slot = static_cast<size_t>(pick(0, pool.size() - 1));
      if (out.first.is_empty() || pick(0, 3) == 0)
        pool[slot] = make(n);
      else
        pool[slot] = out;
    }
  }

 private:
  bool strict_;
  std::mt19937 rng_;
};

// The closed half-space of a row's variables and constant (its epsilon dropped).
P::Constraint closed_half_space(const Coeff* q, int n) { return linear(q, veltra_dec, n + veltra_dec, n) >= 0; }

// In strict mode a candidate of the limited widening that turns a strict
// constraint around (a positive epsilon coefficient) stands for its closure. The
// widening of p by q (p inside q) with the candidates m, then its meet with r, time
// elapsing from there along variable k (direction sign) and the join with r again,
// all against PPL.
void check_widening_and_after(const Poly& p, const Poly& q, const Matrix& m, const Poly& r, int k, long sign,
                              const std::string& label) {
  const int n = p.dim(), d = veltra_dec;
  const P::NNC_Polyhedron tq = to_ppl(q), tr = to_ppl(r);
  Poly w = Poly::limited_widening(p, q, m);
  P::NNC_Polyhedron expected = to_ppl(Poly::widening(p, q));
  for (int i = 0; i < m.nbrows(); ++i)
    if (tq.relation_with(closed_half_space(m.rep().p[i], n)).implies(P::Poly_Con_Relation::is_included()))
      expected.add_constraint(closed_half_space(m.rep().p[i], n));
  EXPECT_TRUE(same(w, expected)) << "limited_widening, " << label;

  Poly met = Poly::intersection(w, r);
  expected.intersection_assign(tr);
  EXPECT_TRUE(same(met, expected)) << "intersection, " << label;
  if (expected.is_empty()) return;
  std::vector<long> ray(n + d, 0);
  ray[0] = 1;
  ray[d + k] = sign;
  Poly elapsed = Poly::add_frames(met, mat({ray}));
  expected.add_generator(P::ray(sign * P::Variable(k)));
  EXPECT_TRUE(same(elapsed, expected)) << "add_frames, " << label;
  Poly joined = Poly::convex_hull(elapsed, r);
  expected.poly_hull_assign(tr);
  EXPECT_TRUE(same(joined, expected)) << "convex_hull, " << label;
}

TEST(PolyhedraAgainstPPL, StrictLimitedWideningByTurnedConstraints) {
  init(true);
  // Over x (columns kind, constant, epsilon, x): 0 <= x <= 1 widened by 0 <= x <= 2
  // with the candidate x > 5 turned around (5 - x + eps >= 0), met with x >= 6 (no
  // point once the candidate is closed; the point 6 with epsilon 1 only, else) and
  // with x >= 5 and x = 5.
  const Rows strict_box = {{1, 0, 1, 0}, {1, 1, -1, 0}};
  auto box = [&](Rows rows) {
    rows.insert(rows.end(), strict_box.begin(), strict_box.end());
    return Poly::of_constraints(mat(rows));
  };
  const Poly unit = box({{1, 0, 0, 1}, {1, 1, 0, -1}}), two = box({{1, 0, 0, 1}, {1, 2, 0, -1}});
  const Matrix turned = mat({{1, 5, 1, -1}, {1, -5, 0, 1}});
  check_widening_and_after(unit, two, turned.copy(), box({{1, -6, 0, 1}}), 0, 1, "x >= 6");
  check_widening_and_after(unit, two, turned.copy(), box({{1, -5, 0, 1}}), 0, -1, "x >= 5");
  check_widening_and_after(unit, two, turned.copy(), box({{0, -5, 0, 1}}), 0, 1, "x = 5");

  // Random constraints and their complements, turned around.
  Differential diff(true, 777u);
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 1 + trial % 3, d = veltra_dec;
    auto p1 = diff.make(n).first, p2 = diff.make(n).first, r = diff.make(n).first;
    Rows cand;
    for (int i = 0; i < 3; ++i) {
      RandomRow c = diff.row(n);
      std::vector<long> pos(n + d, 0), neg(n + d, 0);
      pos[0] = neg[0] = 1;
      pos[1] = -c.b;
      pos[2] = c.strict ? 1 : 0;
      neg[1] = c.b;
      neg[2] = c.strict ? 0 : 1;
      for (int j = 0; j < n; ++j) {
        pos[d + j] = -c.a[j];
        neg[d + j] = c.a[j];
      }
      cand.push_back(pos);
      cand.push_back(neg);
    }
    const int k = static_cast<int>(diff.pick(0, n - 1));
    const long sign = diff.pick(0, 1) ? 1 : -1;
    check_widening_and_after(p1, Poly::convex_hull(p1, p2), mat(cand), r, k, sign, "trial " + std::to_string(trial));
  }
  init(false);
}

TEST(PolyhedraAgainstPPL, RandomSequences) {
  for (bool strict : {false, true}) {
    init(strict);
    Differential diff(strict, strict ? 4321u : 1234u);
    for (int trial = 0; trial < 150; ++trial) diff.run(1 + trial % 5, 12);
  }
  init(false);
}

// The join-and-widen loop: every iterate equal to PPL's, and the same number of steps.
TEST(PolyhedraAgainstPPL, JoinAndWidenLoop) {
  init(false);
  for (int n : {2, 3, 4})
    for (int b : {0, 1, 2}) {
      std::vector<P::C_Polyhedron> mine, theirs;
      const int steps = poly_loop::ours(n, b, [&](const Poly& x) { mine.push_back(poly_loop::as_ppl(x)); });
      EXPECT_EQ(steps, poly_loop::ppl(n, b, [&](const P::C_Polyhedron& x) { theirs.push_back(x); }));
      ASSERT_EQ(mine.size(), theirs.size());
      EXPECT_GE(mine.size(), 4u) << "the loop widens";
      for (size_t i = 0; i < mine.size(); ++i)
        EXPECT_TRUE(mine[i] == theirs[i]) << "n " << n << " box " << b << " iterate " << i;
    }
}

}  // namespace
