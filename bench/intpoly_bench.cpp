// Conversion from constraints to frame: the intpoly package next to the Parma
// Polyhedra Library and cddlib (exact GMP arithmetic) on the same integer systems:
// hypercubes, cross-polytopes and random systems shaped like the verifier's (epsilon
// in [0, 1], one row per linear literal). One line per case: microseconds per
// conversion for each library and the ratios to intpoly. A case where intpoly
// fails prints its error and makes the exit status 1.
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gmp.h>
#include <ppl.hh>
#define GMPRATIONAL
extern "C" {
#include <setoper.h>
#include <cdd.h>
}

#include "intpoly/intpoly.h"

namespace {

using Rows = std::vector<std::vector<int>>;  // kind, coefficients..., constant

struct System {
  int columns;
  std::vector<Rows> instances;  // the sentinel last in each
};

Rows with_sentinel(Rows rows, int c) {
  std::vector<int> s(c, 0);
  s[0] = s[c - 1] = 1;
  rows.push_back(s);
  return rows;
}

Rows hypercube(int d) {
  Rows rows;
  for (int i = 0; i < d; ++i) {
    std::vector<int> r(d + 2, 0);
    r[0] = 1;
    r[1 + i] = 1;
    rows.push_back(r);
    r[1 + i] = -1;
    r[d + 1] = 1;
    rows.push_back(r);
  }
  return with_sentinel(rows, d + 2);
}

Rows cross_polytope(int d) {
  Rows rows;
  for (int mask = 0; mask < (1 << d); ++mask) {
    std::vector<int> r(d + 2, 0);
    r[0] = 1;
    for (int i = 0; i < d; ++i) r[1 + i] = (mask >> i) & 1 ? -1 : 1;
    r[d + 1] = 1;
    rows.push_back(r);
  }
  return with_sentinel(rows, d + 2);
}

// n linear variables after epsilon; `count` literals over 1 to 3 variables with
// coefficients in [-10, 10]: L = 0, L >= 0 or L - epsilon >= 0 (L > 0); then
// 1 - epsilon >= 0 and epsilon >= 0.
Rows verifier_system(std::mt19937& rng, int n, int count) {
  const int c = n + 3;
  Rows rows;
  for (int k = 0; k < count; ++k) {
    std::vector<int> r(c, 0);
    const int rel = static_cast<int>(rng() % 3);
    r[0] = rel == 0 ? 0 : 1;
    r[1] = rel == 2 ? -1 : 0;
    const int terms = 1 + static_cast<int>(rng() % 3);
    for (int t = 0; t < terms; ++t) r[2 + rng() % n] = static_cast<int>(rng() % 21) - 10;
    r[c - 1] = static_cast<int>(rng() % 21) - 10;
    rows.push_back(r);
  }
  std::vector<int> a(c, 0), b(c, 0);
  a[0] = 1, a[1] = -1, a[c - 1] = 1;
  b[0] = 1, b[1] = 1;
  rows.push_back(a);
  rows.push_back(b);
  return with_sentinel(rows, c);
}

// ---- one conversion per library ----------------------------------------------------

int run_intpoly(const Rows& rows) {
  const int c = static_cast<int>(rows[0].size());
  intpoly::IntMatrix m(static_cast<int>(rows.size()), c);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (int j = 0; j < c; ++j) m[static_cast<int>(i)][j] = rows[i][j];
  intpoly::Polyhedron p(std::move(m), true);
  return p.is_empty() ? 0 : p.frame().rows() - 1;
}

int run_ppl(const Rows& rows) {
  namespace PPL = Parma_Polyhedra_Library;
  const int c = static_cast<int>(rows[0].size());
  PPL::Constraint_System cs;
  for (const auto& r : rows) {
    PPL::Linear_Expression e;
    for (int j = 1; j < c - 1; ++j)
      if (r[j] != 0) e += r[j] * PPL::Variable(j - 1);
    e += r[c - 1];
    if (r[0] == 0)
      cs.insert(e == 0);
    else
      cs.insert(e >= 0);
  }
  PPL::C_Polyhedron ph(cs);
  const PPL::Generator_System& gs = ph.minimized_generators();
  return static_cast<int>(std::distance(gs.begin(), gs.end()));
}

int run_cdd(const Rows& rows) {
  const int c = static_cast<int>(rows[0].size());
  dd_MatrixPtr m = dd_CreateMatrix(static_cast<dd_rowrange>(rows.size()), c - 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    mpq_set_si(m->matrix[i][0], r[c - 1], 1);
    for (int j = 1; j < c - 1; ++j) mpq_set_si(m->matrix[i][j], r[j], 1);
    if (r[0] == 0) set_addelem(m->linset, static_cast<long>(i) + 1);
  }
  m->representation = dd_Inequality;
  m->numbtype = dd_Rational;
  dd_ErrorType err = dd_NoError;
  dd_PolyhedraPtr poly = dd_DDMatrix2Poly(m, &err);
  int n = -1;
  if (err == dd_NoError) {
    dd_MatrixPtr g = dd_CopyGenerators(poly);
    n = static_cast<int>(g->rowsize);
    dd_FreeMatrix(g);
  }
  dd_FreePolyhedra(poly);
  dd_FreeMatrix(m);
  return n;
}

// Microseconds per conversion over all instances, repeated for at least 0.3 s.
double time_us(const std::vector<Rows>& instances, const std::function<int(const Rows&)>& run, int& generators) {
  using clock = std::chrono::steady_clock;
  long conversions = 0;
  const auto start = clock::now();
  double elapsed = 0;
  do {
    generators = 0;
    for (const auto& r : instances) generators += run(r);
    conversions += static_cast<long>(instances.size());
    elapsed = std::chrono::duration<double>(clock::now() - start).count();
  } while (elapsed < 0.3);
  return elapsed * 1e6 / static_cast<double>(conversions);
}

bool failed = false;

void bench(const std::string& name, const std::vector<Rows>& instances) {
  int g_int = 0, g_ppl = 0, g_cdd = 0;
  double t_int;
  try {
    t_int = time_us(instances, run_intpoly, g_int);
  } catch (const intpoly::Error& e) {
    std::printf("%-22s intpoly: %s", name.c_str(), e.text().c_str());
    failed = true;
    return;
  }
  const double t_ppl = time_us(instances, run_ppl, g_ppl);
  const double t_cdd = time_us(instances, run_cdd, g_cdd);
  std::printf(
      "%-22s intpoly %9.2f us  ppl %9.2f us  cdd %9.2f us  ppl/intpoly %6.2f  cdd/intpoly %6.2f  generators %d/%d/%d\n",
      name.c_str(), t_int, t_ppl, t_cdd, t_ppl / t_int, t_cdd / t_int, g_int, g_ppl, g_cdd);
}

}  // namespace

int main(int argc, char** argv) {
  dd_set_global_constants();
  const std::string only = argc > 1 ? argv[1] : "";
  if (only.empty() || only == "hypercube")
    for (int d = 2; d <= 9; ++d) bench("hypercube d=" + std::to_string(d), {hypercube(d)});
  if (only.empty() || only == "cross")
    for (int d = 2; d <= 7; ++d) bench("cross-polytope d=" + std::to_string(d), {cross_polytope(d)});
  if (only.empty() || only == "verifier") {
    for (int n : {2, 4, 6, 8, 10}) {
      std::mt19937 rng(1000 + n);
      std::vector<Rows> instances;
      for (int k = 0; k < 50; ++k) instances.push_back(verifier_system(rng, n, n + 2));
      bench("verifier n=" + std::to_string(n) + " x50", instances);
    }
  }
  dd_free_global_constants();
  return failed ? 1 : 0;
}
