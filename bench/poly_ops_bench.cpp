// A fixpoint-loop operation mix on rational polyhedra: the numeric_polyhedra
// library next to the Parma Polyhedra Library, on the same operations. Each
// iteration intersects with a guard, applies two affine images (one invertible, one
// constant), joins, tests inclusion and widens every second iteration. One line per
// dimension: milliseconds for each library and their ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <ppl.hh>

#include "numeric/polyhedra/poly.h"

namespace {

namespace P = Parma_Polyhedra_Library;
using namespace numeric::polyhedra;

struct Step {
  std::vector<long> guard;  // a . x + b >= 0: b then the coefficients
  int target, source;       // x_target := x_target + x_source + 1
  int reset;                // x_reset := 2
};

struct Loop {
  int dim;
  std::vector<Step> steps;
};

Loop make_loop(int dim, std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Loop l{dim, {}};
  for (int s = 0; s < 3; ++s) {
    Step st;
    st.guard.assign(dim + 1, 0);
    st.guard[0] = pick(10, 40);
    for (int j = 0; j < dim; ++j) st.guard[1 + j] = pick(0, 2) ? 0 : -pick(1, 3);
    st.guard[1 + pick(0, dim - 1)] = -1;
    st.target = pick(0, dim - 1);
    st.source = pick(0, dim - 1);
    st.reset = pick(0, dim - 1);
    l.steps.push_back(st);
  }
  return l;
}

constexpr int kIterations = 8;

double run_ours(const Loop& l) {
  const int n = l.dim, d = veltra_dec, cols = n + d;
  auto start = std::chrono::steady_clock::now();
  Matrix init = Matrix::make(1 + 2 * n, cols);
  init.set(0, 0, 1);
  init.set(0, 1, 1);
  for (int j = 0; j < n; ++j) {
    init.set(1 + 2 * j, 0, 1);
    init.set(1 + 2 * j, d + j, 1);
    init.set(2 + 2 * j, 0, 1);
    init.set(2 + 2 * j, 1, 1);
    init.set(2 + 2 * j, d + j, -1);
  }
  Poly x = Poly::of_constraints(init);
  for (int it = 0; it < kIterations; ++it) {
    Poly next = x;
    for (const Step& st : l.steps) {
      Vector g = Vector::make(cols);
      g.set(0, 1);
      g.set(1, st.guard[0]);
      for (int j = 0; j < n; ++j) g.set(d + j, st.guard[1 + j]);
      Poly y = Poly::add_constraint(x, g);
      Vector e = Vector::make(cols);
      e.set(0, 1);
      e.set(1, 1);
      e.set(d + st.target, 1);
      if (st.source != st.target)
        e.set(d + st.source, 1);
      else
        e.set(d + st.target, 2);
      y = Poly::assign_variable(y, d + st.target, e);
      Vector c = Vector::make(cols);
      c.set(0, 1);
      c.set(1, 2);
      y = Poly::assign_variable(y, d + st.reset, c);
      next = Poly::convex_hull(next, y);
    }
    if (Poly::is_included_in(next, x)) break;
    x = (it % 2 == 1) ? Poly::widening(x, next) : next;
  }
  x.minimize();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double run_ppl(const Loop& l) {
  const int n = l.dim;
  auto start = std::chrono::steady_clock::now();
  P::C_Polyhedron x(n, P::UNIVERSE);
  for (int j = 0; j < n; ++j) {
    x.add_constraint(P::Variable(j) >= 0);
    x.add_constraint(P::Variable(j) <= 1);
  }
  for (int it = 0; it < kIterations; ++it) {
    P::C_Polyhedron next = x;
    for (const Step& st : l.steps) {
      P::Linear_Expression g(st.guard[0]);
      for (int j = 0; j < n; ++j)
        if (st.guard[1 + j]) g += st.guard[1 + j] * P::Variable(j);
      P::C_Polyhedron y = x;
      y.add_constraint(g >= 0);
      P::Linear_Expression e = P::Variable(st.target) + P::Variable(st.source) + 1;
      y.affine_image(P::Variable(st.target), e);
      y.affine_image(P::Variable(st.reset), P::Linear_Expression(2));
      next.poly_hull_assign(y);
    }
    if (x.contains(next)) break;
    if (it % 2 == 1) next.H79_widening_assign(x);
    x = next;
  }
  x.minimized_constraints();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Arguments: the dimensions to run (default 2, 4, ..., 18).
int main(int argc, char** argv) {
  std::vector<int> dims;
  for (int i = 1; i < argc; ++i) dims.push_back(std::atoi(argv[i]));
  if (dims.empty())
    for (int dim = 2; dim <= 18; dim += 2) dims.push_back(dim);
  Polycommon::initialize(false, 20000, 20, 6);
  std::mt19937 rng(20261214);
  std::printf("%-5s %12s %12s %8s\n", "dim", "ours_ms", "ppl_ms", "ratio");
  for (int dim : dims) {
    std::vector<Loop> loops;
    for (int k = 0; k < 10; ++k) loops.push_back(make_loop(dim, rng));
    double ours = 0, ppl = 0;
    for (int rep = 0; rep < 2; ++rep)
      for (const Loop& l : loops) {
        ours += run_ours(l);
        ppl += run_ppl(l);
      }
    std::printf("%-5d %12.2f %12.2f %8.2f\n", dim, ours, ppl, ours / ppl);
    std::fflush(stdout);
  }
  return 0;
}
