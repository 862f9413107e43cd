// tarvo on generated ta families, at rising size k.
//
//   tarvo_bench gen FAMILY K    writes the ta file on standard output
//   tarvo_bench run FAMILY K [OPTION...]
//                               verifies it in this process and prints one line;
//                               the options are passed on to tarvo (as "-pmaxrows
//                               100000" for the pipeline beyond k = 9)
//
// Families (every property holds):
//   counters   k integer counters moved together by an input, counter i by
//              i + 1 a step: x(k-1) >= x0 holds by the linear relations
//   clocks     k clocks, reset in cascade by an input (c0 := 0, ci := c(i-1)),
//              rate 1 inside c0 <= 10: c0 <= c(k-1)
//   pipeline   a k-stage pipeline of integer registers fed by an input in
//              [0, 10]: the last register stays in [0, 10]
//   shift      a k-stage Boolean shift register fed by an input; its last
//              stage increments an integer counter: the counter stays >= 0
//   identity   k Boolean state variables that keep their values, and the
//              same counter on the last one
//
// The run is the whole of tarvo (settings, start-up, driver, verification)
// with "-auto_struct" and its standard output sent to a temporary file, which
// gives the verdict, the locations, the refinement cycles and tarvo's own
// sequentialisation time. A profiling timer samples the call stack every
// millisecond of processor time: the share of samples inside the
// sequentialisation, and the samples whose innermost frame of the two
// libraries is in the polyhedra or in the decision diagrams, are the shares
// printed. Peak memory is the process's maximum resident set. When tarvo's
// exit code is not 0 (a verdict), the line ends with it and the exit status
// is 1: the sizes run are chosen within the limits, so it is an error.
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/driver.h"
#include "numeric/model/common.h"
#include "numeric/model/option.h"

namespace {

std::string n(const char* prefix, int i) { return prefix + std::to_string(i); }

std::string counters(int k) {
  std::string s = "state\n";
  for (int i = 0; i < k; ++i) s += "  " + n("x", i) + " : int;\n";
  s += "input\n  up : bool;\ntransition\n";
  for (int i = 0; i < k; ++i)
    s +=
        "  " + n("x", i) + "' = if up then " + n("x", i) + " + " + std::to_string(i + 1) + " else " + n("x", i) + ";\n";
  s += "initial x0 = 0";
  for (int i = 1; i < k; ++i) s += " and " + n("x", i) + " = 0";
  s += ";\ninvariant " + n("x", k - 1) + " >= x0;\n";
  return s;
}

std::string clocks(int k) {
  std::string s = "state\n";
  for (int i = 0; i < k; ++i) s += "  " + n("c", i) + " : clock;\n";
  s += "input\n  r : bool;\ntransition\n  c0' = if r then 0 else c0;\n";
  for (int i = 1; i < k; ++i) s += "  " + n("c", i) + "' = if r then " + n("c", i - 1) + " else " + n("c", i) + ";\n";
  s += "continuous\n  invariant c0 <= 10;\n  derivative c0 = 1";
  for (int i = 1; i < k; ++i) s += " and " + n("c", i) + " = 1";
  s += ";\n  urgent false;\ninitial c0 = 0";
  for (int i = 1; i < k; ++i) s += " and " + n("c", i) + " = 0";
  s += ";\ninvariant c0 <= " + n("c", k - 1) + ";\n";
  return s;
}

std::string pipeline(int k) {
  std::string s = "state\n";
  for (int i = 0; i < k; ++i) s += "  " + n("r", i) + " : int;\n";
  s += "input\n  v : int;\ntransition\n  r0' = v;\n";
  for (int i = 1; i < k; ++i) s += "  " + n("r", i) + "' = " + n("r", i - 1) + ";\n";
  s += "initial r0 = 0";
  for (int i = 1; i < k; ++i) s += " and " + n("r", i) + " = 0";
  s += ";\nassertion v >= 0 and v <= 10;\n";
  s += "invariant " + n("r", k - 1) + " >= 0 and " + n("r", k - 1) + " <= 10;\n";
  return s;
}

// k Boolean stages b0 .. b(k-1); `next(i)` is the next value of stage i.
template <class Next>
std::string boolean_counter(int k, Next next) {
  std::string s = "state\n";
  for (int i = 0; i < k; ++i) s += "  " + n("b", i) + " : bool;\n";
  s += "  x : int;\ninput\n  c : bool;\ntransition\n";
  for (int i = 0; i < k; ++i) s += "  " + n("b", i) + "' = " + next(i) + ";\n";
  s += "  x' = if " + n("b", k - 1) + " then x + 1 else x;\ninitial x = 0";
  for (int i = 0; i < k; ++i) s += " and not " + n("b", i);
  s += ";\ninvariant x >= 0;\n";
  return s;
}

std::string shift(int k) {
  return boolean_counter(k, [](int i) { return i == 0 ? std::string("c") : n("b", i - 1); });
}

std::string identity(int k) {
  return boolean_counter(k, [](int i) { return n("b", i); });
}

std::string program(const std::string& family, int k) {
  if (k < 1) {
    std::fprintf(stderr, "K must be at least 1\n");
    std::exit(2);
  }
  if (family == "counters") return counters(k);
  if (family == "clocks") return clocks(k);
  if (family == "pipeline") return pipeline(k);
  if (family == "shift") return shift(k);
  if (family == "identity") return identity(k);
  std::fprintf(stderr, "unknown family %s\n", family.c_str());
  std::exit(2);
}

// ------------------------------------------------------------- sampling

constexpr int kFrames = 40;
constexpr int kMaxSamples = 200000;
struct Sample {
  int depth;
  void* frames[kFrames];
};
Sample* samples = nullptr;
volatile sig_atomic_t nb_samples = 0;
volatile sig_atomic_t lost_samples = 0;

void on_profile(int) {
  const int saved = errno;
  if (nb_samples < kMaxSamples) {
    Sample& s = samples[nb_samples];
    s.depth = backtrace(s.frames, kFrames);
    nb_samples = nb_samples + 1;
  } else {
    lost_samples = lost_samples + 1;
  }
  errno = saved;
}

void start_sampling() {
  samples = static_cast<Sample*>(std::calloc(kMaxSamples, sizeof(Sample)));
  void* warm[4];
  backtrace(warm, 4);  // loads the unwinder outside the signal handler
  struct sigaction sa {};
  sa.sa_handler = on_profile;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGPROF, &sa, nullptr);
  itimerval t{{0, 1000}, {0, 1000}};
  setitimer(ITIMER_PROF, &t, nullptr);
}

void stop_sampling() {
  itimerval t{};
  setitimer(ITIMER_PROF, &t, nullptr);
  signal(SIGPROF, SIG_IGN);
}

enum Kind { other = 0, sequentialisation = 1, polyhedra = 2, diagrams = 4 };

// The functions of this executable by start address (relative to its load
// address), with their kind, read from its symbol table with nm.
struct Symbols {
  std::vector<std::pair<std::uintptr_t, int>> table;
  std::uintptr_t base = 0;

  Symbols() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&program), &info) == 0) return;
    base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    char exe[4096];
    ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (len <= 0) return;
    exe[len] = 0;
    const std::string command = std::string("nm -C --defined-only '") + exe + "' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return;
    char line[8192];
    while (std::fgets(line, sizeof line, p)) {
      char* end = nullptr;
      const unsigned long long address = std::strtoull(line, &end, 16);
      if (end == line || std::strlen(end) < 4) continue;
      const char type = end[1];
      if (type != 't' && type != 'T' && type != 'W' && type != 'w') continue;
      const std::string name = end + 3;
      int kind = other;
      if (name.find("numeric::Sequentialisation::") != std::string::npos ||
          name.find("numeric::Dependance::") != std::string::npos)
        kind = sequentialisation;
      else if (name.find("numeric::polyhedra::") != std::string::npos)
        kind = polyhedra;
      else if (name.find("ddcore::") != std::string::npos || name.find("numeric::Dd::") != std::string::npos ||
               name.find("numeric::Bdd::") != std::string::npos || name.find("numeric::Idd::") != std::string::npos ||
               name.find("numeric::Mtbdd::") != std::string::npos ||
               name.find("numeric::Tolvex::") != std::string::npos)
        kind = diagrams;
      table.emplace_back(static_cast<std::uintptr_t>(address), kind);
    }
    pclose(p);
    std::sort(table.begin(), table.end());
  }

  int kind_of(void* frame) const {
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(frame) - base;
    auto it = std::upper_bound(table.begin(), table.end(), std::make_pair(a, 1 << 30));
    if (it == table.begin()) return other;
    return std::prev(it)->second;
  }
};

struct Shares {
  double seq = 0, poly = 0, dd = 0;
};

Shares shares() {
  const Symbols symbols;
  long seq = 0, poly = 0, dd = 0;
  for (int i = 0; i < nb_samples; ++i) {
    const Sample& s = samples[i];
    bool in_seq = false, decided = false;
    // Frame 0 is the handler, frame 1 the signal trampoline.
    for (int f = 2; f < s.depth; ++f) {
      const int kind = symbols.kind_of(s.frames[f]);
      if (kind == sequentialisation) in_seq = true;
      if (!decided && kind == polyhedra) ++poly, decided = true;
      if (!decided && kind == diagrams) ++dd, decided = true;
    }
    if (in_seq) ++seq;
  }
  Shares r;
  if (nb_samples > 0) {
    r.seq = 100.0 * seq / nb_samples;
    r.poly = 100.0 * poly / nb_samples;
    r.dd = 100.0 * dd / nb_samples;
  }
  return r;
}

// ------------------------------------------------------------- the run

std::string read_all(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The integer that starts the line of the last occurrence of `after`.
long number_before(const std::string& text, const std::string& after) {
  size_t pos = text.rfind(after);
  if (pos == std::string::npos) return -1;
  size_t start = text.rfind('\n', pos);
  start = start == std::string::npos ? 0 : start + 1;
  return std::strtol(text.c_str() + start, nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "gen") == 0) {
    std::fputs(program(argv[2], std::atoi(argv[3])).c_str(), stdout);
    return 0;
  }
  if (argc < 4 || std::strcmp(argv[1], "run") != 0) {
    std::fprintf(stderr, "usage: tarvo_bench gen FAMILY K | tarvo_bench run FAMILY K [OPTION...]\n");
    return 2;
  }
  const std::string family = argv[2];
  const int k = std::atoi(argv[3]);
  char input[] = "/tmp/tarvo_bench_XXXXXX";
  char output[] = "/tmp/tarvo_bench_out_XXXXXX";
  const int in_fd = mkstemp(input);
  const int out_fd = mkstemp(output);
  if (in_fd < 0 || out_fd < 0) return 2;
  const std::string text = program(family, k);
  if (write(in_fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 2;
  close(in_fd);

  std::vector<std::string> words = {"tarvo", input, "-auto_struct"};
  if (family == "clocks") words.push_back("-strict");
  for (int i = 4; i < argc; ++i) words.push_back(argv[i]);

  std::fflush(stdout);
  const int saved_stdout = dup(1);
  dup2(out_fd, 1);
  close(out_fd);
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  start_sampling();
  int code = 2;
  try {
    if (auto c = numeric::option::initialise(words, std::cerr)) {
      code = *c;
    } else {
      numeric::Common::initialise();
      code = numeric::driver::demarrage();
    }
  } catch (...) {
    code = numeric::driver::report_uncaught();
  }
  stop_sampling();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  std::fflush(stdout);
  dup2(saved_stdout, 1);
  close(saved_stdout);

  const std::string out = read_all(output);
  unlink(input);
  unlink(output);
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);

  const char* verdict = "none";
  if (out.find("********** SUCCES") != std::string::npos)
    verdict = "SUCCES";
  else if (out.find("********** ECHEC") != std::string::npos)
    verdict = "ECHEC";
  else if (code != 0)
    verdict = "error";
  const long locations = number_before(out, " vertices,");
  const long cycles = number_before(out, " analyses avant/arriere");
  double seq_seconds = -1;
  const size_t pos = out.rfind(" secondes, dont ");
  if (pos != std::string::npos) seq_seconds = std::strtod(out.c_str() + pos + 16, nullptr);
  const Shares s = shares();
  const std::string failed = code == 0 ? "" : "  FAILED (tarvo exit code " + std::to_string(code) + ")";
  std::printf(
      "tarvo %-9s k=%-3d %-6s time=%.3fs cpu=%.3fs peak=%ldkB locations=%ld refinements=%ld"
      "  (sequentialisation %.0f%%, polyhedra %.0f%%, diagrams %.0f%%; arcs %.3fs; %d samples)%s\n",
      family.c_str(), k, verdict, seconds, cpu, usage.ru_maxrss, locations, cycles, s.seq, s.poly, s.dd, seq_seconds,
      static_cast<int>(nb_samples), failed.c_str());
  std::free(samples);
  return code == 0 ? 0 : 1;
}
