// Reachability loops with and-abstract and renaming, on the numeric verifier's
// decision-diagram core and on BuDDy, same variable order, no reordering:
//
//   reach dd|buddy counter K    k-bit counter from 0; current and next bits
//                               interleaved; 2^k image steps
//   reach dd|buddy shift K      k-bit shift register fed by a free input from 0,
//                               all current bits above all next bits (the
//                               transition relation grows as 2^k)
//
// prints one line: processor time, peak resident memory, number of image steps and
// the number of reachable states (equal for both libraries).
#include <bdd.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/dd_buddy.h"
#include "numeric/dd/dd.h"

namespace {

struct DdLib : DdBase {
  static B AndExist(const B& cube, const B& f, const B& g) { return numeric::Bdd::existand(cube, f, g); }
  struct Renaming {
    std::vector<std::pair<int, int>> pairs;
  };
  static Renaming renaming(const std::vector<std::pair<int, int>>& pairs) { return {pairs}; }
  static B rename(const B& f, const Renaming& r) { return numeric::Bdd::permute(r.pairs, f); }
  static double satcount(const B& f, int nvars) { return numeric::Bdd::bddcardinal(nvars, f); }
};

struct BuddyLib : BuddyBase {
  static B AndExist(const B& cube, const B& f, const B& g) { return bdd_appex(f, g, bddop_and, cube); }
  struct Renaming {
    bddPair* pair;
  };
  static Renaming renaming(const std::vector<std::pair<int, int>>& pairs) {
    bddPair* p = bdd_newpair();
    for (const auto& [from, to] : pairs) bdd_setpair(p, from, to);
    return {p};
  }
  static B rename(const B& f, const Renaming& r) { return bdd_replace(f, r.pair); }
  static double satcount(const B& f, int nvars) { return bdd_satcount(f) / std::ldexp(1.0, bdd_varnum() - nvars); }
};

// Variables of one model: current bit i, next bit i, and an optional input.
struct Layout {
  std::vector<int> cur, next;
  int input = -1;
  int nvars = 0;
};

Layout counter_layout(int k) {
  Layout l;
  for (int i = 0; i < k; ++i) {
    l.cur.push_back(2 * i);
    l.next.push_back(2 * i + 1);
  }
  l.nvars = 2 * k;
  return l;
}

Layout shift_layout(int k) {
  Layout l;
  l.input = 0;
  for (int i = 0; i < k; ++i) l.cur.push_back(1 + i);
  for (int i = 0; i < k; ++i) l.next.push_back(1 + k + i);
  l.nvars = 2 * k + 1;
  return l;
}

template <class L>
void run(const std::string& model, int k) {
  using B = typename L::B;
  const Layout lay = model == "counter" ? counter_layout(k) : shift_layout(k);
  L::init(lay.nvars);
  const double start = cpu_seconds();
  // Transition relation.
  B trans = L::T();
  B carry = L::T();
  for (int i = 0; i < k; ++i) {
    const B x = L::var(lay.cur[i]), y = L::var(lay.next[i]);
    B next_value;
    if (model == "counter") {
      next_value = L::Xor(x, carry);
      carry = L::And(carry, x);
    } else {
      next_value = i == 0 ? L::var(lay.input) : L::var(lay.cur[i - 1]);
    }
    trans = L::And(trans, L::Eq(y, next_value));
  }
  // Quantified variables: current bits and the input.
  B cube = L::T();
  for (int i = k - 1; i >= 0; --i) cube = L::And(L::var(lay.cur[i]), cube);
  if (lay.input >= 0) cube = L::And(L::var(lay.input), cube);
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < k; ++i) pairs.emplace_back(lay.next[i], lay.cur[i]);
  const typename L::Renaming ren = L::renaming(pairs);
  B reached = L::T();
  for (int i = 0; i < k; ++i) reached = L::And(reached, L::Not(L::var(lay.cur[i])));
  B frontier = reached;
  int steps = 0;
  while (!L::same(frontier, L::F())) {
    const B image = L::rename(L::AndExist(cube, frontier, trans), ren);
    frontier = L::And(image, L::Not(reached));
    reached = L::Or(reached, frontier);
    ++steps;
  }
  const double elapsed = cpu_seconds() - start;
  const double states = L::satcount(reached, lay.nvars) / std::ldexp(1.0, lay.nvars - k);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("reach %-7s %-5s K=%-2d time %8.3fs  peak %8.1f MB  steps %6d  states %.0f\n", model.c_str(), L::name(),
              k, elapsed, usage.ru_maxrss / 1024.0, steps, states);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s dd|buddy counter|shift K\n", argv[0]);
    return 2;
  }
  const std::string lib = argv[1], model = argv[2];
  const int k = std::atoi(argv[3]);
  if ((model != "counter" && model != "shift") || k < 1 || k > 30) {
    std::fprintf(stderr, "%s: unknown model or size\n", argv[0]);
    return 2;
  }
  if (lib == "dd") {
    run<DdLib>(model, k);
  } else if (lib == "buddy") {
    run<BuddyLib>(model, k);
    bdd_done();
  } else {
    std::fprintf(stderr, "unknown library %s\n", lib.c_str());
    return 2;
  }
  return 0;
}
