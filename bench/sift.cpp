// Sifting of the numeric verifier's decision-diagram core next to BuDDy's, same
// initial order, same functions:
//
//   sift dd|buddy comparator N   a < b over N-bit numbers, every a above every b
//   sift dd|buddy adder N        the N sum bits and the carry of a + b, same order
//   sift dd|buddy queens N       N-queens built with automatic reordering on
//
// prints one line: the shared node count of the results before and after one
// sifting (terminals not counted; the core's complement edges make its counts
// smaller) and the processor time of the sifting, or for queens the time of the
// construction, the number of reorderings and the final node count.
#include <bdd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/dd_buddy.h"
#include "numeric/dd/dd_core.h"

namespace {

struct DdLib : DdBase {
  static void sift() { numeric::Dd::reduce_heap(4); }
  static void auto_sift() { numeric::Dd::autodyn_enable(4); }
  static int reorderings() { return static_cast<int>(numeric::Dd::manager().reorderings()); }
  static std::size_t nodes(const std::vector<B>& roots) {
    const ddcore::Manager& m = numeric::Dd::manager();
    std::unordered_set<std::uint32_t> seen;
    std::vector<ddcore::Edge> stack;
    for (const B& r : roots) stack.push_back(r.edge());
    while (!stack.empty()) {
      const ddcore::Edge e = stack.back();
      stack.pop_back();
      if (m.is_constant(e) || !seen.insert(ddcore::node_id(e)).second) continue;
      stack.push_back(m.raw_then(e));
      stack.push_back(m.raw_else(e));
    }
    return seen.size();
  }
};

struct BuddyLib : BuddyBase {
  static void init(int nvars) {
    BuddyBase::init(nvars);
    bdd_varblockall();  // every variable free to move alone
  }
  static void sift() { bdd_reorder(BDD_REORDER_SIFT); }
  static inline int count = 0;
  static void auto_sift() {
    bdd_autoreorder(BDD_REORDER_SIFT);
    bdd_reorder_hook([](int before) { count += before ? 0 : 1; });
  }
  static int reorderings() { return count; }
  static std::size_t nodes(const std::vector<B>& roots) {
    return static_cast<std::size_t>(bdd_anodecount(const_cast<B*>(roots.data()), static_cast<int>(roots.size())));
  }
};

// a_i is variable i, b_i variable n + i; bit 0 least significant.
template <class L>
std::vector<typename L::B> comparator(int n) {
  using B = typename L::B;
  B less = L::F();  // a < b on the bits below i
  for (int i = 0; i < n; ++i) {
    const B a = L::var(i), b = L::var(n + i);
    // a < b on bits 0..i: b_i and not a_i, or a_i == b_i and less so far.
    less = L::Or(L::And(L::Not(a), b), L::And(L::Not(L::Xor(a, b)), less));
  }
  return {less};
}

template <class L>
std::vector<typename L::B> adder(int n) {
  using B = typename L::B;
  std::vector<B> out;
  B carry = L::F();
  for (int i = 0; i < n; ++i) {
    const B a = L::var(i), b = L::var(n + i);
    out.push_back(L::Xor(L::Xor(a, b), carry));
    carry = L::Or(L::And(a, b), L::And(carry, L::Xor(a, b)));
  }
  out.push_back(carry);
  return out;
}

template <class L>
typename L::B queens(int n) {
  using B = typename L::B;
  auto at = [&](int i, int j) { return L::var(i * n + j); };
  B queen = L::T();
  for (int i = 0; i < n; ++i) {
    B row = L::F();
    for (int j = 0; j < n; ++j) row = L::Or(row, at(i, j));
    queen = L::And(queen, row);
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      B c = L::T();
      for (int k = 0; k < n; ++k)
        for (int l = 0; l < n; ++l) {
          const bool attacks = (k == i) != (l == j) || (k != i && (k - i == l - j || k - i == j - l));
          if (attacks) c = L::And(c, L::Not(at(k, l)));
        }
      queen = L::And(queen, L::Or(L::Not(at(i, j)), c));
    }
  return queen;
}

template <class L>
int run(const std::string& what, int n) {
  if (what == "queens") {
    L::init(n * n);
    L::auto_sift();
    const double start = cpu_seconds();
    const typename L::B q = queens<L>(n);
    const double t = cpu_seconds() - start;
    std::printf("sift %-5s queens     N=%-2d build with automatic sifting %8.3fs  reorderings %3d  nodes %8zu\n",
                L::name(), n, t, L::reorderings(), L::nodes({q}));
    return 0;
  }
  L::init(2 * n);
  std::vector<typename L::B> roots;
  if (what == "comparator")
    roots = comparator<L>(n);
  else if (what == "adder")
    roots = adder<L>(n);
  else
    return 2;
  const std::size_t before = L::nodes(roots);
  const double start = cpu_seconds();
  L::sift();
  const double t = cpu_seconds() - start;
  std::printf("sift %-5s %-10s N=%-2d nodes %9zu -> %6zu  sifting %8.3fs\n", L::name(), what.c_str(), n, before,
              L::nodes(roots), t);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sift dd|buddy comparator|adder|queens N\n");
    return 2;
  }
  const std::string lib = argv[1], what = argv[2];
  const int n = std::atoi(argv[3]);
  if (lib == "dd") return run<DdLib>(what, n);
  if (lib == "buddy") return run<BuddyLib>(what, n);
  return 2;
}
