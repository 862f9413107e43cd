// Circuit-shaped program families for selvic's symbolic methods, at rising
// size k, each in a true and a false version.
//
//   symbolic_bench gen FAMILY K                  writes the program on standard output
//   symbolic_bench run FAMILY K METHOD SELVIC    runs "selvic METHOD" on it (at most
//                                                60 s) and prints one line
//
// Families (suffix _t: the property holds, _f: it fails):
//   counter  k-bit counter with an enable input; _t wraps at 2^k - 2 and the
//            property is "not every bit set", _f never wraps (fails at 2^k - 1)
//   shift    two k-stage shift registers, one fed by an input, the other by
//            its complement; the property compares their last taps; in _f
//            the second register's first stage starts wrong
//   arbiter  k-client round-robin arbiter: the token stays while its holder
//            requests; mutual exclusion of the grants; in _f the token is
//            also passed while the holder keeps it
//   fifo     FIFO controller with k slots: one-hot read and write pointers
//            with a last-operation flag, and a thermometer count; the
//            property: both give the same full and empty flags; in _f the
//            pointers accept a push when full
//
// The line gives the verdict, the number of forward steps and the largest
// frontier (from the "size=" lines of -forward), the time and the peak memory
// (the child's maximum resident set). A run that ends without a verdict and
// before the 60 s is an error: the line says how it ended, and the exit
// status is 1.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/child_status.h"
#include "bench/counter_program.h"

namespace {

std::string n(const char* prefix, int i) { return prefix + std::to_string(i); }

std::string vars(const char* prefix, int from, int to) {
  std::string s;
  for (int i = from; i < to; i++) s += (i > from ? ", " : "") + n(prefix, i);
  return s;
}

std::string shift(int k, bool holds) {
  std::string s =
      "node shift (d: bool) returns (ok: bool);\nvar " + vars("a", 0, k) + ", " + vars("b", 0, k) + ": bool;\nlet\n";
  // The second register holds the complement of the first; in the false
  // version its first stage starts wrong, and the error reaches the last tap.
  s += "  a0 = false -> pre d;\n";
  s += std::string("  b0 = ") + (holds ? "true" : "false") + " -> pre (not d);\n";
  for (int i = 1; i < k; i++) {
    s += "  " + n("a", i) + " = false -> pre " + n("a", i - 1) + ";\n";
    s += "  " + n("b", i) + " = true -> pre " + n("b", i - 1) + ";\n";
  }
  return s + "  ok = " + n("a", k - 1) + " = not " + n("b", k - 1) + ";\ntel\n";
}

std::string arbiter(int k, bool holds) {
  std::string s = "node arbiter (" + vars("r", 0, k) + ": bool) returns (ok: bool);\nvar " + vars("t", 0, k) + ", " +
                  vars("g", 0, k) + ": bool;\nlet\n";
  for (int i = 0; i < k; i++) {
    const std::string prev = std::to_string((i + k - 1) % k);
    const std::string pass = holds ? "(t" + prev + " and not r" + prev + ")" : "t" + prev;
    s += "  " + n("t", i) + " = " + (i == 0 ? "true" : "false") + " -> pre ((" + n("t", i) + " and " + n("r", i) +
         ") or " + pass + ");\n";
    s += "  " + n("g", i) + " = " + n("t", i) + " and " + n("r", i) + ";\n";
  }
  if (k == 1) return s + "  ok = true;\ntel\n";
  return s + "  ok = #(" + vars("g", 0, k) + ");\ntel\n";
}

std::string fifo(int k, bool holds) {
  std::string s = "node fifo (push, pop: bool) returns (ok: bool);\nvar " + vars("w", 0, k) + ", " + vars("r", 0, k) +
                  ", " + vars("o", 1, k + 1) +
                  ", last, same, fullp, emptyp, pp, pq, fullc, emptyc, dp, dq: bool;\nlet\n";
  // Pointers: one-hot, the flag tells whether the last operation was a push.
  s += "  same = (w0 and r0)";
  for (int i = 1; i < k; i++) s += " or (" + n("w", i) + " and " + n("r", i) + ")";
  s += ";\n  fullp = same and last;\n  emptyp = same and not last;\n";
  s += std::string("  pp = push") + (holds ? " and not fullp" : "") + ";\n";
  s += "  pq = pop and not emptyp;\n";
  for (int i = 0; i < k; i++) {
    const std::string prev = std::to_string((i + k - 1) % k);
    const char* init = i == 0 ? "true" : "false";
    s += "  " + n("w", i) + " = " + init + " -> pre (if pp then w" + prev + " else " + n("w", i) + ");\n";
    s += "  " + n("r", i) + " = " + init + " -> pre (if pq then r" + prev + " else " + n("r", i) + ");\n";
  }
  s += "  last = false -> pre (if pp and not pq then true else if pq and not pp then false else last);\n";
  // Thermometer count: o_j holds when at least j slots are used.
  s += "  fullc = " + n("o", k) + ";\n  emptyc = not o1;\n";
  s += "  dp = push and not fullc and not (pop and not emptyc);\n";
  s += "  dq = pop and not emptyc and not (push and not fullc);\n";
  for (int j = 1; j <= k; j++) {
    const std::string below = j == 1 ? "true" : n("o", j - 1);
    const std::string above = j == k ? "false" : n("o", j + 1);
    s += "  " + n("o", j) + " = false -> pre (if dp then " + below + " else if dq then " + above + " else " +
         n("o", j) + ");\n";
  }
  return s + "  ok = (fullp = fullc) and (emptyp = emptyc);\ntel\n";
}

std::string program(const std::string& family, int k) {
  const std::size_t cut = family.rfind('_');
  const std::string base = family.substr(0, cut);
  const std::string version = cut == std::string::npos ? "" : family.substr(cut);
  if (k >= 1 && (version == "_t" || version == "_f")) {
    const bool holds = version == "_t";
    if (base == "counter") return counter_program(k, holds);
    if (base == "shift") return shift(k, holds);
    if (base == "arbiter") return arbiter(k, holds);
    if (base == "fifo") return fifo(k, holds);
  }
  std::fprintf(stderr, "unknown family %s or size %d\n", family.c_str(), k);
  std::exit(2);
}

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "gen") == 0) {
    std::fputs(program(argv[2], std::atoi(argv[3])).c_str(), stdout);
    return 0;
  }
  if (argc != 6 || std::strcmp(argv[1], "run") != 0) {
    std::fprintf(stderr, "usage: symbolic_bench gen FAMILY K | symbolic_bench run FAMILY K METHOD SELVIC\n");
    return 2;
  }
  const std::string family = argv[2], method = argv[4];
  const int k = std::atoi(argv[3]);
  char dir[] = "/tmp/symbolic_bench_XXXXXX";
  if (!mkdtemp(dir)) return 2;
  const std::string file = std::string(dir) + "/" + family + ".ec";
  const std::string text = program(family, k);
  std::FILE* f = std::fopen(file.c_str(), "w");
  if (!f || std::fputs(text.c_str(), f) < 0 || std::fclose(f) != 0) return 2;
  const std::string out_file = std::string(dir) + "/out", err_file = std::string(dir) + "/err";
  const std::string selvic = bench::absolute_program(argv[5]);

  const double start = now();
  const pid_t pid = fork();
  if (pid == 0) {
    // In the temporary folder, where large frontiers leave their dump files.
    if (chdir(dir) != 0 || !std::freopen(out_file.c_str(), "w", stdout) || !std::freopen(err_file.c_str(), "w", stderr))
      _exit(2);
    alarm(60);
    execl(selvic.c_str(), "selvic", method.c_str(), "-states", "100000000", file.c_str(), static_cast<char*>(nullptr));
    bench::exec_failed(selvic.c_str());
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  const double seconds = now() - start;

  long steps = 0, largest = 0, size;
  std::FILE* out = std::fopen(out_file.c_str(), "r");
  char line[256];
  while (out && std::fgets(line, sizeof line, out))
    if (std::sscanf(line, "size=%ld", &size) == 1) {
      steps++;
      if (size > largest) largest = size;
    }
  if (out) std::fclose(out);
  const std::string err = bench::file_text(err_file);
  const char* verdict = "error";
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
    verdict = "timeout";
  else if (err.find("TRUE PROPERTY") != std::string::npos)
    verdict = "true";
  else if (err.find("FALSE PROPERTY") != std::string::npos)
    verdict = "false";
  std::string cleanup = std::string("rm -rf '") + dir + "'";
  if (std::system(cleanup.c_str()) != 0) return 2;

  const bool failed = std::strcmp(verdict, "error") == 0;
  const std::string how = failed ? "  (" + bench::account(status, err) + ")" : "";
  std::printf("symbolic %-10s k=%-4d %-9s %-8s steps=%-6ld largest=%-8ld time=%.3fs peak=%ldkB%s\n", family.c_str(), k,
              method.c_str(), verdict, steps, largest, seconds, usage.ru_maxrss, how.c_str());
  return failed ? 1 : 0;
}
