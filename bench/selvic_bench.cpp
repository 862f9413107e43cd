// Program families for selvic's enumerative method, at rising size k.
//
//   selvic_bench gen FAMILY K            writes the program on standard output
//   selvic_bench run FAMILY K SELVIC     runs selvic on it and prints one line
//
// Families:
//   counter       k-bit counter enabled by an input; the property (not all
//                 bits set) fails at depth 2^k - 1
//   counter_true  the same counter wrapping at 2^k - 2: the property holds
//   toggles       k toggles driven by k inputs, a parity memory; 2^k states
//                 at depth at most k, 2^k transitions from each
//   arbiter       k clients, a token ring and pending requests; mutual
//                 exclusion of the grants holds
//
// "run" makes two runs: a quiet one for the time and the peak memory (the
// child's maximum resident set), and one with "-v -pipe" whose progress lines,
// time-stamped as they arrive, split the time into loading, translation to
// BDDs and enumeration, and give the numbers of states and transitions.
// When the quiet run gives no verdict, or the two runs end differently, the
// verdict is "error", the line says how the runs ended, and the exit status is 1.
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

std::string toggles(int k) {
  std::string s = "node toggles (";
  for (int i = 0; i < k; i++) s += (i ? ", " : "") + n("a", i);
  s += ": bool) returns (ok: bool);\nvar ";
  for (int i = 0; i < k; i++) s += n("t", i) + ", ";
  s += "par: bool;\nlet\n";
  for (int i = 0; i < k; i++)
    s += "  " + n("t", i) + " = false -> if " + n("a", i) + " then not pre " + n("t", i) + " else pre " + n("t", i) +
         ";\n";
  s += "  par = false -> (pre par xor (a0";
  for (int i = 1; i < k; i++) s += " xor " + n("a", i);
  s += "));\n  ok = (t0";
  for (int i = 1; i < k; i++) s += " xor " + n("t", i);
  s += ") = par;\ntel\n";
  return s;
}

std::string arbiter(int k) {
  std::string s = "node arbiter (";
  for (int i = 0; i < k; i++) s += (i ? ", " : "") + n("r", i);
  s += ": bool) returns (ok: bool);\nvar ";
  for (int i = 0; i < k; i++) s += (i ? ", " : "") + n("tok", i) + ", " + n("p", i) + ", " + n("g", i);
  s += ": bool;\nlet\n";
  for (int i = 0; i < k; i++) {
    // The token moves to the next client at every instant.
    std::string prev = n("tok", (i + k - 1) % k);
    s += "  " + n("tok", i) + " = " + (i == 0 ? "true" : "false") + " -> pre " + prev + ";\n";
    // A request stays pending until its client holds the token.
    s += "  " + n("p", i) + " = false -> pre ((" + n("p", i) + " or " + n("r", i) + ") and not " + n("tok", i) + ");\n";
    s += "  " + n("g", i) + " = " + n("tok", i) + " and (" + n("p", i) + " or " + n("r", i) + ");\n";
  }
  if (k == 1) {
    s += "  ok = true;\n";
  } else {
    s += "  ok = #(g0";
    for (int i = 1; i < k; i++) s += ", " + n("g", i);
    s += ");\n";
  }
  s += "tel\n";
  return s;
}

std::string program(const std::string& family, int k) {
  if (family == "counter") return counter_program(k, false);
  if (family == "counter_true") return counter_program(k, true);
  if (family == "toggles") return toggles(k);
  if (family == "arbiter") return arbiter(k);
  std::fprintf(stderr, "unknown family %s\n", family.c_str());
  std::exit(2);
}

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Run {
  int status = 0;
  double seconds = 0;
  long peak_kb = 0;
  std::string err;
  double t_loaded = -1, t_translated = -1, t_enumerated = -1;
};

// Runs selvic with its standard error on a pipe; stamps the progress lines.
Run run(const std::string& selvic, const std::string& file, bool verbose) {
  Run r;
  int fd[2];
  if (pipe(fd) != 0) std::exit(2);
  double start = now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fd[1], 2);
    close(fd[0]);
    close(fd[1]);
    if (!freopen("/dev/null", "w", stdout)) _exit(2);
    if (verbose)
      execl(selvic.c_str(), "selvic", "-v", "-pipe", "-states", "100000000", file.c_str(), (char*)nullptr);
    else
      execl(selvic.c_str(), "selvic", "-states", "100000000", file.c_str(), (char*)nullptr);
    bench::exec_failed(selvic.c_str());
  }
  close(fd[1]);
  char buf[65536];
  std::string line;
  ssize_t got;
  while ((got = read(fd[0], buf, sizeof buf)) > 0) {
    double t = now() - start;
    for (ssize_t i = 0; i < got; i++) {
      line += buf[i];
      if (buf[i] != '\n') continue;
      if (r.t_loaded < 0 && line.find("building bdds") != std::string::npos) r.t_loaded = t;
      if (line.find("computing relevant statevars") != std::string::npos) r.t_translated = t;
      if (line.find("DONE =>") != std::string::npos || line.find("=>total bdd memory") != std::string::npos)
        if (r.t_enumerated < 0) r.t_enumerated = t;
      r.err += line;
      if (r.err.size() > 4096) r.err.erase(0, r.err.size() - 4096);
      line.clear();
    }
  }
  r.err += line;
  close(fd[0]);
  struct rusage usage;
  wait4(pid, &r.status, 0, &usage);
  r.seconds = now() - start;
  r.peak_kb = usage.ru_maxrss;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "gen") == 0) {
    std::fputs(program(argv[2], std::atoi(argv[3])).c_str(), stdout);
    return 0;
  }
  if (argc != 5 || std::strcmp(argv[1], "run") != 0) {
    std::fprintf(stderr, "usage: selvic_bench gen FAMILY K | selvic_bench run FAMILY K SELVIC\n");
    return 2;
  }
  std::string family = argv[2];
  int k = std::atoi(argv[3]);
  char file[] = "/tmp/selvic_bench_XXXXXX";
  int fd = mkstemp(file);
  if (fd < 0) return 2;
  std::string text = program(family, k);
  if (write(fd, text.data(), text.size()) != ssize_t(text.size())) return 2;
  close(fd);

  Run quiet = run(argv[4], file, false);
  Run verbose = run(argv[4], file, true);
  unlink(file);

  const char* verdict = "error";
  if (quiet.err.find("TRUE PROPERTY") != std::string::npos)
    verdict = "true";
  else if (quiet.err.find("FALSE PROPERTY") != std::string::npos)
    verdict = "false";
  std::string how;
  if (std::strcmp(verdict, "error") == 0)
    how = "  (" + bench::account(quiet.status, quiet.err) + ")";
  else if (verbose.status != quiet.status)
    how = "  (with -v: " + bench::account(verbose.status, verbose.err) + ")";

  // States and transitions: the DONE line, else (a violation) the last
  // "state no" line gives the states numbered so far.
  long states = -1, transitions = -1;
  size_t pos = verbose.err.rfind("DONE =>");
  if (pos != std::string::npos) {
    std::sscanf(verbose.err.c_str() + pos, "DONE => %ld states %ld transitions", &states, &transitions);
  } else if ((pos = verbose.err.rfind("state no :")) != std::string::npos) {
    long no = 0, remain = 0;
    if (std::sscanf(verbose.err.c_str() + pos, "state no : %ld, remain : %ld", &no, &remain) == 2)
      states = no + remain + 1;
  }
  // The progress lines slow the enumeration down, not the loading and the
  // translation: the enumeration's share is the quiet run's time less those.
  double load = verbose.t_loaded;
  double translate = verbose.t_translated - verbose.t_loaded;
  double enumerate = quiet.seconds - verbose.t_translated;
  if (enumerate < 0) enumerate = 0;
  std::printf(
      "selvic %-12s k=%-3d %-5s states=%-9ld transitions=%-10ld time=%.3fs peak=%ldkB"
      "  (load %.3fs, translate %.3fs, enumerate %.3fs)%s\n",
      family.c_str(), k, how.empty() ? verdict : "error", states, transitions, quiet.seconds, quiet.peak_kb, load,
      translate, enumerate, how.c_str());
  return how.empty() ? 0 : 1;
}
