// Constraints-to-generators conversion of the rational polyhedra library next to
// the Parma Polyhedra Library (C_Polyhedron) and cddlib in exact GMP arithmetic,
// on the same inputs. One line per case:
//   poly FAMILY N rows=R gens=G ectools=T ms ppl=T ms cdd=T ms ppl/ectools=X cdd/ectools=Y check=ok
// The results are checked equal by mutual inclusion and by their minimal generators.
//
// usage: poly_bench {hypercube|cross|simplices|tangent} N [nocdd]
// (nocdd leaves cddlib out, for the sizes where it takes hours; its figures print as -)
#include "numeric/polyhedra/poly_rep.h"

#define GMPRATIONAL
#include <cdd/setoper.h>
#include <cdd/cdd.h>
#include <gmpxx.h>
#include <ppl.hh>

#include <ctime>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace poly = numeric::polyhedra;
namespace PPL = Parma_Polyhedra_Library;

using Row = std::vector<mpz_class>;  // [kind, constant, x1 .. xd] (constraint) or [kind, denominator, x1 .. xd] (frame)

struct System {
  int dim;
  std::vector<Row> rows;  // inequalities b + a.x >= 0, without the positivity row
};

Row ineq(int dim, long b) {
  Row r(dim + 2, 0);
  r[0] = 1;
  r[1] = b;
  return r;
}

// 0 <= x_i <= 1
System hypercube(int d) {
  System s{d, {}};
  for (int i = 0; i < d; ++i) {
    Row lo = ineq(d, 0), hi = ineq(d, 1);
    lo[2 + i] = 1;
    hi[2 + i] = -1;
    s.rows.push_back(lo);
    s.rows.push_back(hi);
  }
  return s;
}

// sum of +-x_i <= 1, every sign pattern
System cross(int d) {
  System s{d, {}};
  for (long mask = 0; mask < (1L << d); ++mask) {
    Row r = ineq(d, 1);
    for (int i = 0; i < d; ++i) r[2 + i] = (mask >> i) & 1 ? -1 : 1;
    s.rows.push_back(r);
  }
  return s;
}

// The product of two simplices of dimension k: x >= 0, sum x <= 1 on each block.
System simplices(int k) {
  const int d = 2 * k;
  System s{d, {}};
  for (int block = 0; block < 2; ++block) {
    Row sum = ineq(d, 1);
    for (int i = 0; i < k; ++i) {
      Row r = ineq(d, 0);
      r[2 + block * k + i] = 1;
      s.rows.push_back(r);
      sum[2 + block * k + i] = -1;
    }
    s.rows.push_back(sum);
  }
  return s;
}

// 4d random half-spaces a.x <= round(1000 |a|), tangent (up to rounding) to the ball
// of radius 1000: a generic simple polytope with large coefficients.
System tangent(int d) {
  std::mt19937_64 rng(1234 + d);
  System s{d, {}};
  for (int i = 0; i < 4 * d; ++i) {
    Row r = ineq(d, 0);
    double norm = 0;
    for (int j = 0; j < d; ++j) {
      long a = static_cast<long>(rng() % 2001) - 1000;
      r[2 + j] = -a;
      norm += static_cast<double>(a) * a;
    }
    r[1] = static_cast<long>(std::llround(1000.0 * std::sqrt(norm)));
    s.rows.push_back(r);
  }
  return s;
}

// s = sum over columns 1.. of g*c: frames satisfy constraints when s >= 0, and s = 0
// for a line or an equality.
bool satisfies(const Row& g, const Row& c) {
  mpz_class s = 0;
  for (size_t j = 1; j < g.size(); ++j) s += g[j] * c[j];
  if (g[0] == 0 || c[0] == 0) return s == 0;
  return s >= 0;
}

// The generators with columns 1.. divided by their gcd, as a sorted list: pointed
// polyhedra have exactly one minimal generator system.
std::vector<Row> canonical(std::vector<Row> gens) {
  for (Row& g : gens) {
    mpz_class d = 0;
    for (size_t j = 1; j < g.size(); ++j) d = gcd(d, g[j]);
    if (d > 1)
      for (size_t j = 1; j < g.size(); ++j) g[j] /= d;
  }
  std::sort(gens.begin(), gens.end());
  return gens;
}

bool included(const std::vector<Row>& gens, const std::vector<Row>& cons) {
  for (const Row& g : gens)
    for (const Row& c : cons)
      if (!satisfies(g, c)) return false;
  return true;
}

struct Result {
  std::vector<Row> gens, cons;
};

std::vector<Row> rows_of(const poly::matrix_t& m) {
  std::vector<Row> out;
  for (int i = 0; i < m.nbrows; ++i) {
    Row r;
    for (int j = 0; j < m.nbcolumns; ++j) r.push_back(mpz_class(m.p[i] + j));
    out.push_back(r);
  }
  return out;
}

double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Mean processor time of one call in milliseconds (the machine may be shared),
// after one call that warms the caches and work areas up: repeated until 0.3 s
// have passed.
double time_ms(const std::function<void()>& f) {
  f();
  int reps = 0;
  const double start = cpu_seconds();
  double elapsed;
  do {
    f();
    ++reps;
    elapsed = cpu_seconds() - start;
  } while (elapsed < 0.3 && reps < 10000);
  return 1000.0 * elapsed / reps;
}

// ectools: the constraints (with the positivity row) converted to a minimal pair.
double run_ectools(const System& s, Result& out) {
  const int n = s.dim + 2;
  poly::Matrix m = poly::Matrix::make(static_cast<int>(s.rows.size()) + 1, n);
  m.set(0, 0, 1);
  m.set(0, 1, 1);
  for (size_t i = 0; i < s.rows.size(); ++i)
    for (int j = 0; j < n; ++j) m.set_coeff(static_cast<int>(i) + 1, j, s.rows[i][j].get_mpz_t());
  poly::Poly last = poly::Poly::empty(s.dim);
  double ms = time_ms([&] {
    last = poly::Poly::of_constraints(m);
    last.minimize();
  });
  out.gens = rows_of(*last.rep().F);
  out.cons = rows_of(*last.rep().C);
  return ms;
}

PPL::Linear_Expression ppl_expression(const Row& r, int dim) {
  PPL::Linear_Expression e;
  for (int j = 0; j < dim; ++j)
    if (r[2 + j] != 0) e += PPL::Coefficient(r[2 + j]) * PPL::Variable(j);
  return e;
}

PPL::Constraint_System ppl_constraints(const System& s) {
  PPL::Constraint_System cs;
  for (const Row& r : s.rows) {
    PPL::Linear_Expression e = ppl_expression(r, s.dim);
    e += PPL::Coefficient(r[1]);
    if (r[0] == 0)
      cs.insert(e == 0);
    else
      cs.insert(e >= 0);
  }
  return cs;
}

double run_ppl(const System& s, Result& out) {
  const PPL::Constraint_System cs = ppl_constraints(s);
  out = Result{};
  double ms = time_ms([&] {
    PPL::C_Polyhedron ph(cs);
    ph.minimized_generators();
  });
  PPL::C_Polyhedron ph(cs);
  for (const PPL::Generator& g : ph.minimized_generators()) {
    Row r(s.dim + 2, 0);
    r[0] = g.is_line() ? 0 : 1;
    r[1] = g.is_point() ? mpz_class(g.divisor()) : mpz_class(0);
    for (int j = 0; j < s.dim; ++j) r[2 + j] = g.coefficient(PPL::Variable(j));
    out.gens.push_back(r);
  }
  for (const PPL::Constraint& c : ph.minimized_constraints()) {
    Row r(s.dim + 2, 0);
    r[0] = c.is_equality() ? 0 : 1;
    r[1] = c.inhomogeneous_term();
    for (int j = 0; j < s.dim; ++j) r[2 + j] = c.coefficient(PPL::Variable(j));
    out.cons.push_back(r);
  }
  return ms;
}

dd_MatrixPtr cdd_matrix(const System& s) {
  dd_MatrixPtr M = dd_CreateMatrix(static_cast<dd_rowrange>(s.rows.size()), s.dim + 1);
  M->representation = dd_Inequality;
  M->numbtype = dd_Rational;
  for (size_t i = 0; i < s.rows.size(); ++i)
    for (int j = 0; j <= s.dim; ++j) mpq_set_z(M->matrix[i][j], s.rows[i][1 + j].get_mpz_t());
  return M;
}

// A cdd row [t, x1 .. xd] of rationals as an integer row of the library's layout.
Row from_cdd(mytype* row, int dim, int kind) {
  mpz_class den = 1;
  for (int j = 0; j <= dim; ++j) mpz_lcm(den.get_mpz_t(), den.get_mpz_t(), mpq_denref(row[j]));
  Row r(dim + 2, 0);
  r[0] = kind;
  for (int j = 0; j <= dim; ++j) {
    mpq_class q(row[j]);
    q *= den;
    r[1 + j] = q.get_num();
  }
  return r;
}

double run_cdd(const System& s, Result& out) {
  dd_MatrixPtr M = cdd_matrix(s);
  dd_ErrorType err = dd_NoError;
  double ms = time_ms([&] {
    dd_PolyhedraPtr P = dd_DDMatrix2Poly(M, &err);
    dd_FreePolyhedra(P);
  });
  dd_PolyhedraPtr P = dd_DDMatrix2Poly(M, &err);
  dd_MatrixPtr G = dd_CopyGenerators(P);
  dd_MatrixPtr H = dd_CopyInequalities(P);
  out = Result{};
  for (dd_rowrange i = 0; i < G->rowsize; ++i) {
    bool line = set_member(i + 1, G->linset);
    out.gens.push_back(from_cdd(G->matrix[i], s.dim, line ? 0 : 1));
  }
  for (dd_rowrange i = 0; i < H->rowsize; ++i) {
    bool eq = set_member(i + 1, H->linset);
    out.cons.push_back(from_cdd(H->matrix[i], s.dim, eq ? 0 : 1));
  }
  dd_FreeMatrix(G);
  dd_FreeMatrix(H);
  dd_FreePolyhedra(P);
  dd_FreeMatrix(M);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const bool with_cdd = !(argc == 4 && std::string(argv[3]) == "nocdd");
  if (argc != 3 && with_cdd) {
    std::fprintf(stderr, "usage: poly_bench {hypercube|cross|simplices|tangent} N [nocdd]\n");
    return 2;
  }
  const std::string family = argv[1];
  const int n = std::atoi(argv[2]);
  System s;
  if (family == "hypercube")
    s = hypercube(n);
  else if (family == "cross")
    s = cross(n);
  else if (family == "simplices")
    s = simplices(n);
  else if (family == "tangent")
    s = tangent(n);
  else {
    std::fprintf(stderr, "poly_bench: unknown family %s\n", family.c_str());
    return 2;
  }
  poly::Polycommon::initialize(false, 200000, s.dim + 2, 6);
  dd_set_global_constants();

  Result mine, ppl, cdd;
  const double t_mine = run_ectools(s, mine);
  const double t_ppl = run_ppl(s, ppl);
  const double t_cdd = with_cdd ? run_cdd(s, cdd) : 0;
  // Each result lies in the other (the generators of one satisfy the constraints of
  // the other), and the minimal generator systems are the same.
  const std::vector<Row> g = canonical(mine.gens);
  const bool ok =
      included(mine.gens, ppl.cons) && included(ppl.gens, mine.cons) && g == canonical(ppl.gens) &&
      (!with_cdd || (included(mine.gens, cdd.cons) && included(cdd.gens, mine.cons) && g == canonical(cdd.gens)));
  char cdd_ms[32] = "-", cdd_ratio[32] = "-";
  if (with_cdd) {
    std::snprintf(cdd_ms, sizeof cdd_ms, "%.3f ms", t_cdd);
    std::snprintf(cdd_ratio, sizeof cdd_ratio, "%.2f", t_cdd / t_mine);
  }
  std::printf(
      "poly %s %d rows=%zu gens=%zu ectools=%.3f ms ppl=%.3f ms cdd=%s ppl/ectools=%.2f cdd/ectools=%s check=%s\n",
      family.c_str(), n, s.rows.size(), mine.gens.size(), t_mine, t_ppl, cdd_ms, t_ppl / t_mine, cdd_ratio,
      ok ? "ok" : "MISMATCH");
  dd_free_global_constants();
  return ok ? 0 : 1;
}
