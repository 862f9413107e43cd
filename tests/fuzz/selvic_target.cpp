// Fuzz target: the whole of selvic (reading, translation into BDDs, the
// chosen method, the verdict) on one input, in a child process: the BDD
// package is initialised once per process, and a run may end the process.
// The child's exit code is its verdict or its error; a signal, a sanitizer
// report or an internal error of the tools is a fault, which the parent
// turns into an abort with the input kept. A child that runs longer than
// the time limit is stopped: under libFuzzer that is a hang, reported like a
// fault; the mutation driver of the tests, whose runs must not depend on
// the machine's speed, only notes it. A child that ends within the limit,
// however slowly, is judged by its end alone.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "eclib/error.h"
#include "eclib/messages.h"
#include "tests/fuzz/fuzz_input.h"
#include "verifier/method.h"
#include "verifier/selvic.h"
#include "verifier/selvic_args.h"

// libFuzzer's coverage counters, in its builds only: the child copies its own
// into shared memory before it ends, and the parent adds them to its
// counters, so that the fuzzer sees what the child covered.
#ifdef ECTOOLS_LIBFUZZER
namespace {
uint8_t* counters_start = nullptr;
uint8_t* counters_stop = nullptr;
}  // namespace
// The linker sends the instrumentation's registration of the counters here
// (--wrap), so that their place is known.
extern "C" {
void __real___sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* stop);
void __wrap___sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* stop) {
  if (!counters_start) {
    counters_start = start;
    counters_stop = stop;
  }
  __real___sanitizer_cov_8bit_counters_init(start, stop);
}
void __sanitizer_set_death_callback(void (*callback)());
}
#endif

namespace {

bool in_child = false;

}  // namespace

// The leak check at the end of every child would cost more than the run: the
// tools free nothing when they end by an error, by design.
extern "C" int __lsan_is_turned_off() { return in_child; }

namespace {

constexpr unsigned kTimeLimit = 10;  // seconds per run
constexpr int kFaultExit = 86;       // the child's exit code for a fault it found

uint8_t* shared_counters = nullptr;

#ifdef ECTOOLS_LIBFUZZER
uint8_t* counters() { return counters_start; }
size_t counter_bytes() { return size_t(counters_stop - counters_start); }
#else
uint8_t* counters() { return nullptr; }
size_t counter_bytes() { return 0; }
#endif

void copy_counters_out() {
  if (shared_counters) std::memcpy(shared_counters, counters(), counter_bytes());
}

#ifdef ECTOOLS_LIBFUZZER
void sanitizer_death() {
  copy_counters_out();
  _exit(kFaultExit);
}
#endif

[[noreturn]] void child(unsigned options, const char* file) {
  in_child = true;
  std::atexit(copy_counters_out);
#ifdef ECTOOLS_LIBFUZZER
  __sanitizer_set_death_callback(sanitizer_death);
#endif
  // libFuzzer's own handler of the alarm ignores it before its timeout: the
  // child's alarm must end the child.
  std::signal(SIGALRM, SIG_DFL);
  alarm(kTimeLimit);
  // Verdicts and error texts are of no interest here; a sanitizer report
  // shows with ECTOOLS_FUZZ_VERBOSE set.
  if (!std::getenv("ECTOOLS_FUZZ_VERBOSE")) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
  }
  std::vector<const char*> args = {"selvic"};
  static const char* const methods[] = {"-enum", "-forward", "-backward", "-enum"};
  args.push_back(methods[options & 3]);
  if (options & 4) args.push_back("-nomin");
  if (options & 8) args.push_back("-poly");
  if (options & 16) args.push_back("-diag");
  if (options & 32) args.push_back("-causal");
  if (options & 64) args.push_back("-split");
  args.push_back(file);
  args.push_back(nullptr);
  int code;
  try {
    selvicArgs settings(int(args.size()) - 1, const_cast<char**>(args.data()));
    Selvic model(load_program(settings.ec_file(), settings), settings);
    Verdict verdict = run_method(model);
    report_verdict(verdict);
    code = verdict == Verdict::True ? 0 : 255;
  } catch (const EcError& e) {
    fuzz_judge(e);
    code = e.exit_code();
  }
  std::fflush(nullptr);
  copy_counters_out();
  _exit(code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t bytes = counter_bytes();
  if (bytes > 0 && !shared_counters) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) shared_counters = static_cast<uint8_t*>(p);
  }
  if (shared_counters) std::memset(shared_counters, 0, bytes);
  int status = 0;
  {
    // Written by this process, which removes it once the child has ended.
    const FuzzFile input(data + 1, size - 1);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return 0;
    if (pid == 0) child(data[0], input.name());
    while (waitpid(pid, &status, 0) < 0) {
    }
  }
  if (shared_counters) {
    uint8_t* own = counters();
    for (size_t i = 0; i < bytes; i++) {
      const unsigned sum = own[i] + shared_counters[i];
      own[i] = uint8_t(sum > 255 ? 255 : sum);
    }
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
#ifdef ECTOOLS_LIBFUZZER
    std::fprintf(stderr, "selvic ran longer than %u s on this input\n", kTimeLimit);
    std::abort();
#else
    std::fprintf(stderr, "selvic stopped after %u s on an input (not judged)\n", kTimeLimit);
    return 0;
#endif
  }
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "selvic ended with signal %d on this input\n", WTERMSIG(status));
    std::abort();
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kFaultExit) {
    std::fprintf(stderr, "selvic ended with a sanitizer report on this input\n");
    std::abort();
  }
  return 0;
}
