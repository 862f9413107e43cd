// The join-and-widen loop of poly_loop.h over the starting boxes b = 0 .. BOXES-1,
// each library in a process of its own under a time limit. One line:
//   poly_loop n=N boxes=B steps=S ours=T ms ppl=T ms ours/ppl=X check=ok
// with processor times; a library that does not finish within the limit, or stops
// on its own limits (its table space, the memory), is reported as such instead of
// its time. The final iterates of both libraries are checked equal. The exit status
// is 1 when they differ or when a library's process ends otherwise (a signal, an
// unexpected exit): "FAILED (...)" in place of its time.
//
// usage: poly_loop_bench N [BOXES [SECONDS [ROWS]]]   (defaults 1, 600 and 5000)
// ROWS is our table's row limit (the numeric verifier's "-pmaxrows"); PPL has none.
// Built without PPL, it runs our loop alone: ppl=- and check=-.
#include "bench/poly_loop.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "bench/child_status.h"
#include "numeric/base/failure.h"

namespace {

using numeric::polyhedra::Polycommon;
#if ECTOOLS_HAVE_PPL
namespace P = Parma_Polyhedra_Library;
using Final = P::C_Polyhedron;
#else
struct Final {  // nothing to compare the iterates with
  bool operator==(const Final&) const = default;
};
#endif

double cpu_ms() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// What a library's process reports: its time, steps and final iterates (as their
// minimised constraints, one "kind b a_0 .. a_{n-1}" line each).
struct Report {
  bool done = false, failed = false;
  std::string why;
  double ms = 0;
  int steps = 0;
  std::vector<Final> finals;
};

#if ECTOOLS_HAVE_PPL
std::string constraints_text(const P::C_Polyhedron& x) {
  std::string s;
  for (const P::Constraint& c : x.minimized_constraints()) {
    s += c.is_equality() ? "0" : "1";
    s += " " + mpz_class(c.inhomogeneous_term()).get_str();
    for (P::dimension_type j = 0; j < x.space_dimension(); ++j)
      s += " " + mpz_class(c.coefficient(P::Variable(j))).get_str();
    s += "\n";
  }
  return s + "end\n";
}
#else
std::string constraints_text(const Final&) { return ""; }
#endif

// The exit status of a library's process that stopped on a limit of its own,
// with the reason on the pipe.
constexpr int kLimit = 3;

// Runs the loops of one library in a child process and reads back its report.
template <class Run>
Report in_child([[maybe_unused]] int n, int seconds, Run run) {
  int fd[2];
  if (pipe(fd) != 0) std::exit(2);
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    alarm(static_cast<unsigned>(seconds));
    std::string text, limit;
    int steps = 0;
    const double start = cpu_ms();
    std::vector<Final> finals;
    try {
      finals = run(steps);
    } catch (const numeric::LibraryExit& e) {
      limit = e.message();
    } catch (const std::bad_alloc&) {
      limit = "out of memory";
    }
    const double ms = cpu_ms() - start;
    if (limit.empty()) {
      text = std::to_string(ms) + " " + std::to_string(steps) + "\n";
      for (const Final& x : finals) text += constraints_text(x);
    } else {
      text = limit.substr(0, limit.find('\n'));
    }
    FILE* out = fdopen(fd[1], "w");
    std::fputs(text.c_str(), out);
    std::fclose(out);
    std::_Exit(limit.empty() ? 0 : kLimit);
  }
  close(fd[1]);
  FILE* in = fdopen(fd[0], "r");
  Report r;
  std::string all;
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) all.append(buf, got);
  std::fclose(in);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
    r.why = "over " + std::to_string(seconds) + " s";
    return r;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kLimit) {
    r.why = "stopped (" + all + ")";
    return r;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.why = "FAILED (" + bench::how_it_ended(status) + ")";
    r.failed = true;
    return r;
  }
  size_t pos = all.find('\n');
  std::sscanf(all.substr(0, pos).c_str(), "%lf %d", &r.ms, &r.steps);
  r.done = true;
#if ECTOOLS_HAVE_PPL
  P::C_Polyhedron x(n, P::UNIVERSE);
  size_t start = pos + 1;
  while (start < all.size()) {
    const size_t end = all.find('\n', start);
    const std::string line = all.substr(start, end - start);
    start = end + 1;
    if (line == "end") {
      r.finals.push_back(x);
      x = P::C_Polyhedron(n, P::UNIVERSE);
      continue;
    }
    std::vector<mpz_class> v;
    size_t p = 0;
    while (p < line.size()) {
      size_t q = line.find(' ', p);
      if (q == std::string::npos) q = line.size();
      v.emplace_back(line.substr(p, q - p));
      p = q + 1;
    }
    P::Linear_Expression e{P::Coefficient(v[1])};
    for (int j = 0; j < n; ++j) e += P::Coefficient(v[2 + j]) * P::Variable(j);
    if (v[0] == 0)
      x.add_constraint(e == 0);
    else
      x.add_constraint(e >= 0);
  }
#endif
  return r;
}

std::string shown(const Report& r) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f ms", r.ms);
  return r.done ? buf : r.why;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 5) {
    std::fprintf(stderr, "usage: poly_loop_bench N [BOXES [SECONDS [ROWS]]]\n");
    return 2;
  }
  const int n = std::atoi(argv[1]);
  const int boxes = argc > 2 ? std::atoi(argv[2]) : 1;
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 600;
  const int rows = argc > 4 ? std::atoi(argv[4]) : 5000;
  // The numeric verifier's default limits, but for the columns the dimension needs
  // and the rows asked for.
  Polycommon::initialize(false, rows, n + 2, 6);
  const Report mine = in_child(n, seconds, [&](int& steps) {
    std::vector<Final> finals;
    for (int b = 0; b < boxes; ++b) {
      numeric::polyhedra::Poly last = numeric::polyhedra::Poly::empty(n);
      steps += poly_loop::ours(n, b, [&](const numeric::polyhedra::Poly& x) { last = x; });
#if ECTOOLS_HAVE_PPL
      finals.push_back(poly_loop::as_ppl(last));
#endif
    }
    return finals;
  });
#if ECTOOLS_HAVE_PPL
  const Report theirs = in_child(n, seconds, [&](int& steps) {
    std::vector<P::C_Polyhedron> finals;
    for (int b = 0; b < boxes; ++b) {
      P::C_Polyhedron last(n);
      steps += poly_loop::ppl(n, b, [&](const P::C_Polyhedron& x) { last = x; });
      finals.push_back(last);
    }
    return finals;
  });
#else
  Report theirs;
  theirs.why = "-";
#endif
  const bool both = mine.done && theirs.done;
  const bool same = both && mine.steps == theirs.steps && mine.finals == theirs.finals;
  char ratio[32] = "-";
  if (both) std::snprintf(ratio, sizeof ratio, "%.2f", mine.ms / theirs.ms);
  std::printf("poly_loop n=%d boxes=%d rows=%d steps=%d ours=%s ppl=%s ours/ppl=%s check=%s\n", n, boxes, rows,
              mine.done && (theirs.done || !ECTOOLS_HAVE_PPL) ? mine.steps : -1, shown(mine).c_str(),
              shown(theirs).c_str(), ratio, both ? (same ? "ok" : "MISMATCH") : "-");
  return (both && !same) || mine.failed || theirs.failed ? 1 : 0;
}
