// N-queens with the GBdd package, the numeric verifier's decision-diagram core
// and BuDDy, same variable order (cell (i, j) is variable i * N + j), no
// reordering, the same sequence of operations.
//
//   queens gbdd N [page_size]   or   queens dd N   or   queens buddy N [initial_nodes]
//
// prints one line: processor time of the construction and of the quantification loops,
// peak resident memory, number of garbage collections, number of solutions and
// a checksum of the quantified results (equal for both libraries).
#include <bdd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bdd/gbdd.h"
#include "bench/dd_buddy.h"
#include "numeric/dd/dd_core.h"

namespace {

// Adapts GBdd to the static interface that `Queens<L>` and `run<L>` call, so the same operation
// sequence runs on each library.
struct GBddLib {
  using B = GBdd;
  static const char* name() { return "gbdd"; }
  static B T() { return GBdd::bdd_true(); }
  static B F() { return GBdd::bdd_false(); }
  static B var(int v) { return GBdd::ithvar(v); }
  static B Not(const B& a) { return !a; }
  static B And(const B& a, const B& b) { return GBdd::bdd_and(a, b); }
  static B Or(const B& a, const B& b) { return GBdd::bdd_or(a, b); }
  static B Impl(const B& a, const B& b) { return GBdd::impl(a, b); }
  static B Exist(const B& cube, const B& f) { return GBdd::exist(cube, f); }
  static B Forall(const B& cube, const B& f) { return GBdd::forall(cube, f); }
  static bool same(const B& a, const B& b) { return a == b; }

  // Satisfying assignments over variables 0 .. nvars-1, memoised through marks.
  static double satcount(const B& f, int nvars) {
    std::vector<double> memo;
    // The memo vector lives only for this call, so a fresh key keeps marks left by an earlier
    // count from indexing into it.
    const int key = GBdd::new_mark_key();
    // `count` covers only the variables from f's top variable down, so the result is scaled by 2
    // to the number of variables above it. For example, with f = variable 3 and nvars = 5, `count`
    // gives 2 and the result is 2 * 2^3 = 16.
    return count(f, nvars, key, memo) * std::ldexp(1.0, level(f, nvars));
  }
  // A leaf counts as sitting at level nvars, so the gap from a node to a leaf counts the skipped
  // variables below it.
  static int level(const B& f, int nvars) { return f.is_leaf() ? nvars : f.top_var(); }
  static double count(const B& f, int nvars, int key, std::vector<double>& memo) {
    if (f == GBdd::bdd_true()) return 1;
    if (f == GBdd::bdd_false()) return 0;
    // Marks store the memo index plus one, because a mark of 0 means the node has not been counted
    // yet.
    if (int m = GBdd::get_mark(f, key)) return memo[m - 1];
    const B t = f.then_part(), e = f.else_part();
    // Each branch's count is doubled once for every variable skipped between f's top variable and
    // the branch's top. In the example above, the then-branch is true at level 5, giving 1 *
    // 2^(5-3-1) = 2.
    const double r = count(t, nvars, key, memo) * std::ldexp(1.0, level(t, nvars) - f.top_var() - 1) +
                     count(e, nvars, key, memo) * std::ldexp(1.0, level(e, nvars) - f.top_var() - 1);
    memo.push_back(r);
    GBdd::put_mark(f, key, static_cast<int>(memo.size()));
    return r;
  }
};

// Adds to `DdBase` the implication, the quantifiers and the model count that the queens loops
// call.
struct DdLib : DdBase {
  static B Impl(const B& a, const B& b) { return numeric::Bdd::imply(a, b); }
  static B Exist(const B& cube, const B& f) { return numeric::Bdd::exist(cube, f); }
  static B Forall(const B& cube, const B& f) { return numeric::Bdd::forall(cube, f); }
  static double satcount(const B& f, int nvars) { return numeric::Bdd::bddcardinal(nvars, f); }
};

struct BuddyLib : BuddyBase {
  static B Impl(const B& a, const B& b) { return a >> b; }
  // BuDDy takes the function first and the variable set second, so the arguments are swapped into
  // the cube-first order used here.
  static B Exist(const B& cube, const B& f) { return bdd_exist(f, cube); }
  static B Forall(const B& cube, const B& f) { return bdd_forall(f, cube); }
  // `bdd_satcount` counts over all declared variables, and `main` declares exactly n * n of them,
  // so the nvars argument is not needed.
  static double satcount(const B& f, int) { return bdd_satcount(f); }
};

template <class L>
struct Queens {
  using B = typename L::B;
  int n;
  std::vector<B> x;
  // Variables are created in cell order, so cell (i, j) is variable i * n + j in every library.
  explicit Queens(int size) : n(size) {
    for (int v = 0; v < n * n; ++v) x.push_back(L::var(v));
  }
  const B& at(int i, int j) const { return x[i * n + j]; }

  // Requires at least one queen per row; each cell then forbids any other queen in its row, its
  // column and both of its diagonals.
  B build() const {
    B queen = L::T();
    for (int i = 0; i < n; ++i) {
      B row = L::F();
      for (int j = 0; j < n; ++j) row = L::Or(row, at(i, j));
      queen = L::And(queen, row);
    }
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        B a = L::T(), b = L::T(), c = L::T(), d = L::T();
        for (int l = 0; l < n; ++l)
          if (l != j) a = L::And(a, L::Impl(at(i, j), L::Not(at(i, l))));
        for (int k = 0; k < n; ++k)
          if (k != i) b = L::And(b, L::Impl(at(i, j), L::Not(at(k, j))));
        for (int k = 0; k < n; ++k) {
          // Cells on the same diagonal satisfy l - k = j - i. For n = 4 and cell (1, 2), this
          // gives (0, 1) and (2, 3); k = 3 gives l = 4, which is skipped.
          const int l = k - i + j;
          if (k != i && l >= 0 && l < n) c = L::And(c, L::Impl(at(i, j), L::Not(at(k, l))));
        }
        for (int k = 0; k < n; ++k) {
          // Cells on the anti-diagonal satisfy k + l = i + j.
          const int l = i + j - k;
          if (k != i && l >= 0 && l < n) d = L::And(d, L::Impl(at(i, j), L::Not(at(k, l))));
        }
        queen = L::And(queen, L::And(a, L::And(b, L::And(c, d))));
      }
    }
    return queen;
  }

  // `keep` is a plain function pointer, so the selecting lambdas must be captureless and receive
  // the row or column index through r. The cube is built from the highest variable down, so each
  // conjunction adds a variable above the part already built.
  B cube(bool (*keep)(int i, int j, int r), int r) const {
    B c = L::T();
    for (int v = n * n - 1; v >= 0; --v)
      if (keep(v / n, v % n, r)) c = L::And(at(v / n, v % n), c);
    return c;
  }

  // Quantification loops: eliminate the rows one by one; project on each row;
  // for each column, the assignments that no value of the column completes.
  double quantify(const B& queen) const {
    B rest = queen;
    // After all n rows are quantified, every variable is gone, so rest is true exactly when some
    // solution exists.
    for (int r = 0; r < n; ++r) rest = L::Exist(cube([](int i, int, int row) { return i == row; }, r), rest);
    B rows = L::T();
    for (int r = 0; r < n; ++r)
      rows = L::And(rows, L::Exist(cube([](int i, int, int row) { return i != row; }, r), queen));
    B columns = L::F();
    for (int c = 0; c < n; ++c)
      columns = L::Or(columns, L::Forall(cube([](int, int j, int col) { return j == col; }, c), L::Not(queen)));
    // The sum is the checksum compared across libraries, so it depends only on the functions
    // computed, not on how each library represents them.
    return (L::same(rest, L::T()) ? 1 : 0) + L::satcount(rows, n * n) + L::satcount(columns, n * n);
  }
};

// Collections of the GBdd package, counted from its verbose messages.
struct CollectionCounter {
  std::FILE* log = std::tmpfile();
  // The descriptor is duplicated before the constructor redirects it, so `finish` can restore the
  // original stderr.
  int saved = dup(2);
  CollectionCounter() {
    dup2(fileno(log), 2);
    GBdd::set_verbose(1);
  }
  int finish() {
    GBdd::set_verbose(0);
    // Buffered messages must reach the log file before stderr is switched back.
    std::fflush(stderr);
    dup2(saved, 2);
    std::rewind(log);
    int count = 0;
    char line[256];
    while (std::fgets(line, sizeof line, log))
      for (char* p = line; (p = std::strstr(p, "GBdd garbage collect")); ++p) ++count;
    return count;
  }
};

template <class L>
void run(int n, const std::function<int()>& collections, const std::function<long long()>& nodes_made) {
  // The solution count sits between the two timed phases, so neither phase's time includes it.
  const double start = cpu_seconds();
  Queens<L> q(n);
  const typename L::B queen = q.build();
  const double build_time = cpu_seconds() - start;
  const double solutions = L::satcount(queen, n * n);
  const double quant_start = cpu_seconds();
  const double checksum = q.quantify(queen);
  const double quant_time = cpu_seconds() - quant_start;
  // For gbdd this call also ends the stderr redirection, so it must come after the timed work and
  // before printing.
  const int gcs = collections();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux, `ru_maxrss` is reported in kilobytes, hence the division by 1024 to show megabytes.
  std::printf(
      "queens %-5s N=%-2d build %8.3fs  quantify %8.3fs  total %8.3fs  peak %8.1f MB  collections %5d  "
      "nodes made %10lld  solutions %.0f  checksum %.0f\n",
      L::name(), n, build_time, quant_time, build_time + quant_time, usage.ru_maxrss / 1024.0, gcs, nodes_made(),
      solutions, checksum);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s gbdd N [page_size] | %s dd N | %s buddy N [initial_nodes]\n", argv[0], argv[0],
                 argv[0]);
    return 2;
  }
  const std::string lib = argv[1];
  const int n = std::atoi(argv[2]);
  if (lib == "gbdd") {
    GBdd::init_module(argc > 3 ? std::atoi(argv[3]) : 10000);
    // Counting starts only after `init_module` has returned.
    CollectionCounter counter;
    run<GBddLib>(
        n, [&] { return counter.finish(); }, [] { return static_cast<long long>(GBdd::nb_allocated_nodes()); });
  } else if (lib == "dd") {
    numeric::Dd::init_manager(0, 18);
    ddcore::Manager& m = numeric::Dd::manager();
    run<DdLib>(
        n, [&] { return static_cast<int>(m.collections()); }, [&] { return static_cast<long long>(m.nodes_made()); });
  } else if (lib == "buddy") {
    bdd_init(argc > 3 ? std::atoi(argv[3]) : 10000, 1000);
    bdd_setcacheratio(4);
    // Without a handler, BuDDy prints nothing at collections, while `gbcnum` still counts them.
    bdd_gbc_hook(nullptr);
    // All n * n variables must be declared before `Queens` creates them, and this declaration also
    // fixes the range `bdd_satcount` counts over.
    bdd_setvarnum(n * n);
    bddStat stat;
    run<BuddyLib>(
        n,
        [&] {
          bdd_stats(&stat);
          return stat.gbcnum;
        },
        [&] {
          bdd_stats(&stat);
          return static_cast<long long>(stat.produced);
        });
    bdd_done();
  } else {
    std::fprintf(stderr, "unknown library %s\n", lib.c_str());
    return 2;
  }
  return 0;
}
