// A fixpoint-loop operation mix on rational polyhedra: the numeric_polyhedra
// library next to the Parma Polyhedra Library, on the same operations. Each
// iteration intersects with a guard, applies two affine images (one invertible, one
// constant), joins, tests inclusion and widens every second iteration. The loops
// start from the unit box over the first few variables (at most 6) with the others
// at 0, as a verifier's initial states; "full" starts from the unit box over every
// variable, whose 2^dim vertices make the large dimensions out of reach. One line
// per dimension: milliseconds of processor time for each library and their ratio
// (processor time, so that other work on the machine disturbs the figures less).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include <ppl.hh>

#include "bench/poly_loop.h"
#include "numeric/polyhedra/poly_rep.h"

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
  int box;  // variables 0 .. box-1 start in [0, 1], the others at 0
  std::vector<Step> steps;
};

Loop make_loop(int dim, int box, std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Loop l{dim, box, {}};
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

double cpu_ms() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double run_ours(const Loop& l) {
  const int n = l.dim, d = veltra_dec, cols = n + d;
  const double start = cpu_ms();
  Matrix init = poly_loop::box(n, [&l](int j) { return j < l.box ? 1 : 0; });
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
  return cpu_ms() - start;
}

double run_ppl(const Loop& l) {
  const int n = l.dim;
  const double start = cpu_ms();
  P::C_Polyhedron x(n, P::UNIVERSE);
  for (int j = 0; j < n; ++j) {
    x.add_constraint(P::Variable(j) >= 0);
    x.add_constraint(P::Variable(j) <= (j < l.box ? 1 : 0));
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
  return cpu_ms() - start;
}

}  // namespace

// Arguments: "full" for the box over every variable, then the dimensions to run
// (default 2 to 18). The loops of a dimension depend only on the dimension.
int main(int argc, char** argv) {
  bool full = false;
  std::vector<int> dims;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "full") == 0)
      full = true;
    else
      dims.push_back(std::atoi(argv[i]));
  }
  if (dims.empty())
    for (int dim = 2; dim <= 18; ++dim) dims.push_back(dim);
  Polycommon::initialize(false, 50000, 20, 6);
  std::printf("%-5s %12s %12s %8s\n", "dim", "ours_ms", "ppl_ms", "ratio");
  for (int dim : dims) {
    std::mt19937 rng(20261214 + dim);
    const int box = full ? dim : std::min(dim, 6);
    std::vector<Loop> loops;
    for (int k = 0; k < 10; ++k) loops.push_back(make_loop(dim, box, rng));
    // One untimed round first: the work areas and caches of both libraries warm up.
    run_ours(loops[0]);
    run_ppl(loops[0]);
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
