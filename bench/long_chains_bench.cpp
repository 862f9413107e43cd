// Long chains of equations through selvic and trandel: the time of one run,
// with the processor time and the peak memory of the child. With selvic's
// "-v", the number of BDD nodes allocated that it reports is shown too, so
// that runs of two builds can be compared node for node.
//
//   long_chains_bench FAMILY N PROGRAM [OPTIONS...]
//
// Families:
//   pre   a shift register: x1 = false -> pre a; xi = false -> pre x(i-1)
//   comb  combinational locals: c1 = a xor b; ci = c(i-1) xor b
//   current  one equation of N nested current: g = current ... current (a when c)
//   int   integer locals: l0 = x; li = l(i-1) + 1; ok = lN >= 0 or a
// Each has N equations (N levels); the property holds but for int's, which
// fails (x may be negative).
//
// The exit status is 1 when the program gave no result: it exited other than
// 0 (selvic: holds, trandel: translated) or 255 (selvic: fails), or a signal
// stopped it; the line then ends with how, and the last line of its errors.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/child_status.h"

namespace {

std::string chain(const std::string& family, int n) {
  std::string s;
  if (family == "current") {
    s = "node nested (a, c : bool) returns (ok : bool);\nvar g : bool;\nlet\ng =";
    for (int i = 0; i < n; i++) s += " current";
    return s + " (a when c);\nok = c => (g = a);\ntel\n";
  }
  if (family == "int") {
    s = "node ints (a : bool; x : int) returns (ok : bool);\nvar l0";
    for (int i = 1; i <= n; i++) s += ", l" + std::to_string(i);
    s += " : int;\nlet\nok = l" + std::to_string(n) + " >= 0 or a;\nl0 = x;\n";
    for (int i = 1; i <= n; i++) s += "l" + std::to_string(i) + " = l" + std::to_string(i - 1) + " + 1;\n";
    return s + "tel\n";
  }
  const bool pre = family == "pre";
  const char* x = pre ? "x" : "c";
  s += pre ? "node shift (a : bool) returns (ok : bool);\nvar " : "node comb (a, b : bool) returns (ok : bool);\nvar ";
  for (int i = 1; i < n; i++) s += (i > 1 ? ", " : "") + (x + std::to_string(i));
  s += " : bool;\nlet\n";
  s += pre ? "x1 = false -> pre a;\n" : "c1 = a xor b;\n";
  for (int i = 2; i < n; i++) {
    const std::string v = x + std::to_string(i), p = x + std::to_string(i - 1);
    s += v + (pre ? " = false -> pre " + p : " = " + p + " xor b") + ";\n";
  }
  const std::string last = x + std::to_string(n - 1);
  s += pre ? "ok = not (" + last + " and a) or true;\n" : "ok = " + last + " or not " + last + ";\n";
  s += "tel\n";
  return s;
}

// The figure of selvic's "=>total bdd memory : N nodes" line, or "" when the
// run printed none.
std::string allocated_nodes(const std::string& err_file) {
  std::ifstream in(err_file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const char* key = "total bdd memory : ";
  const auto at = text.rfind(key);
  if (at == std::string::npos) return "";
  const auto start = at + std::strlen(key);
  return text.substr(start, text.find(' ', start) - start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: long_chains_bench pre|comb|current|int N PROGRAM [OPTIONS...]\n");
    return 2;
  }
  const std::string family = argv[1];
  if (family != "pre" && family != "comb" && family != "current" && family != "int") return 2;
  const int n = std::atoi(argv[2]);
  char dir[] = "/tmp/long_chains_XXXXXX";
  if (!mkdtemp(dir)) return 2;
  const std::string file = std::string(dir) + "/" + family + ".ec";
  const std::string err_file = std::string(dir) + "/err.txt";
  std::FILE* f = std::fopen(file.c_str(), "w");
  if (!f) return 2;
  std::fputs(chain(family, n).c_str(), f);
  std::fclose(f);

  // The child runs in the temporary folder: a relative program path must not
  // depend on it.
  const std::string program = bench::absolute_program(argv[3]);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir) != 0 || !freopen("/dev/null", "w", stdout) || !freopen(err_file.c_str(), "w", stderr)) _exit(127);
    std::vector<char*> args(argv + 3, argv + argc);
    args[0] = const_cast<char*>(program.c_str());
    args.push_back(const_cast<char*>(file.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    bench::exec_failed(args[0]);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu =
      usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::string name = argv[3];
  name = name.substr(name.rfind('/') + 1);
  for (int i = 4; i < argc; i++) name += std::string(" ") + argv[i];
  const std::string nodes = allocated_nodes(err_file);
  const bool result = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 255);
  std::string how;
  if (!result) how = "  FAILED (" + bench::account(status, bench::file_text(err_file)) + ")";
  std::printf("long_chains %-7s n=%-7d %-14s exit %3d  %7.2f s  cpu %7.2f s  peak %7ld KB%s%s%s\n", family.c_str(), n,
              name.c_str(), WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), wall, cpu,
              usage.ru_maxrss, nodes.empty() ? "" : "  nodes ", nodes.c_str(), how.c_str());
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return result ? 0 : 1;
}
