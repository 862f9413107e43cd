// selvic with polyhedra: a program with 20 linear conditions over 6 integer
// inputs whose property holds only by arithmetic, run with "-enum" alone,
// with "-poly" and with "-poly -global"; one line per run with the verdict,
// the time and the peak memory of the child. A run that exits other than 0
// (holds) or 255 (fails) is an ERROR, with how it ended, and makes the exit
// status 1.
//
//   selvic_poly_bench SELVIC
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/child_status.h"

namespace {

std::string x(int i) { return "x" + std::to_string(i); }

// Chains x0 <= x1 <= ... <= x5, signs and pairwise sums: 20 comparisons.
std::string program() {
  std::string s = "node lin (";
  for (int i = 0; i < 6; i++) s += (i ? ", " : "") + x(i);
  s += ": int; t: bool) returns (ok: bool);\nvar v: bool;\nlet\n";
  std::string chain, signs, sums;
  for (int i = 0; i < 5; i++) chain += std::string(i ? " and " : "") + "(" + x(i) + " <= " + x(i + 1) + ")";
  for (int i = 0; i < 6; i++) signs += std::string(i ? " and " : "") + "(" + x(i) + " >= 0)";
  for (int i = 0; i < 5; i++) sums += std::string(i ? " and " : "") + "(" + x(i) + " + " + x(i + 1) + " >= 0)";
  std::string all = x(0);
  for (int i = 1; i < 6; i++) all += " + " + x(i);
  s += "  v = false -> pre (t and (" + x(5) + " - " + x(0) + " <= 10));\n";
  s += "  ok = ((" + chain + ") => (" + x(0) + " <= " + x(5) + "))\n";
  s += "       and ((" + signs + ") => (" + sums + " and (" + all + " >= 0)))\n";
  s += "       and (v => not ((" + x(2) + " + " + x(3) + " <= 100) and (" + x(2) + " + " + x(3) + " > 100)));\n";
  s += "tel\n";
  return s;
}

// Its standard error goes to err_file, for the reason of an error. True when the
// run gave a verdict.
bool run(const char* selvic, const std::string& file, const std::string& err_file, std::vector<const char*> options) {
  std::fflush(stdout);  // the child must not repeat what is buffered
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen(err_file.c_str(), "w", stderr)) _exit(2);
    std::vector<char*> argv{const_cast<char*>(selvic)};
    for (const char* o : options) argv.push_back(const_cast<char*>(o));
    argv.push_back(const_cast<char*>(file.c_str()));
    argv.push_back(nullptr);
    execv(selvic, argv.data());
    bench::exec_failed(selvic);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::string opts;
  for (const char* o : options) opts += std::string(opts.empty() ? "" : " ") + o;
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const char* verdict = code == 0 ? "TRUE" : code == 255 ? "FALSE" : "ERROR";
  std::string how;
  if (code != 0 && code != 255) how = " (" + bench::account(status, bench::file_text(err_file)) + ")";
  std::printf("selvic_poly 20 conditions 6 variables [%s]: %s%s, %.3f s, peak %ld KB\n", opts.c_str(), verdict,
              how.c_str(), seconds, usage.ru_maxrss);
  return how.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: selvic_poly_bench SELVIC\n");
    return 2;
  }
  char name[] = "/tmp/selvic_poly_XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return 2;
  std::string text = program();
  if (write(fd, text.data(), text.size()) != ssize_t(text.size())) return 2;
  close(fd);
  std::string file = std::string(name) + ".ec";
  std::rename(name, file.c_str());
  const std::string err_file = std::string(name) + ".err";
  bool ok = run(argv[1], file, err_file, {"-enum"});
  ok = run(argv[1], file, err_file, {"-poly"}) && ok;
  ok = run(argv[1], file, err_file, {"-poly", "-global"}) && ok;
  std::remove(file.c_str());
  std::remove(err_file.c_str());
  return ok ? 0 : 1;
}
