// Operand checks and other internal errors: the exact report and exit code 1
// with the default handler; the undefined result when a handler returns.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "tests/bdd/bdd_test_util.h"
#include "tests/as_program.h"

using namespace bddtest;

namespace {

// A diagram on variable 2 whose then-branch is a non-Boolean leaf and whose else-branch is true,
// so every operation that needs a purely Boolean operand must reject it.
GBdd mt() { return GBdd::ite_var(2, GBdd::leaf(0x1000), GBdd::bdd_true()); }  // not purely Boolean
GBdd x() { return GBdd::ithvar(1); }

// One expected error: the text printed after "Internal Error :" and an action that provokes it.
struct Case {
  const char* message;
  std::function<bool()> run;  // true when the operation yielded nothing
};

bool undef(const GBdd& f) { return f == GBdd::undefined(); }

// One static table serves both tests: each entry runs in a child process with the default handler,
// then in-process with a handler that returns.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"GBdd operator!:: operand must be purely boolean gbdd", [] { return undef(!mt()); }},
      {"GBdd operator!:: operand must be purely boolean gbdd", [] { return undef(!GBdd::undefined()); }},
      {"GBdd and:: operands must be purely boolean gbdds", [] { return undef(GBdd::bdd_and(x(), mt())); }},
      {"GBdd or:: operands must be purely boolean gbdds", [] { return undef(GBdd::bdd_or(mt(), x())); }},
      {"GBdd impl:: operands must be purely boolean gbdds", [] { return undef(GBdd::impl(GBdd::leaf(5), x())); }},
      {"GBdd xor:: operands must be purely boolean gbdds", [] { return undef(GBdd::bdd_xor(x(), mt())); }},
      {"GBdd test_impl:: operands must be purely boolean gbdds", [] { return !GBdd::test_impl(mt(), x()); }},
      {"GBdd test_and:: operands must be purely boolean gbdds", [] { return !GBdd::test_and(x(), mt()); }},
      {"GBdd eval_bool:: operand must be purely boolean gbdd", [] { return !mt().eval_bool([](int) { return 1; }); }},
      {"first operand of `ite' must be purely boolean", [] { return undef(GBdd::ite(GBdd::leaf(5), x(), !x())); }},
      // A condition that is not purely Boolean fails only when its leaf is reached.
      {"first operand of `ite' must be purely boolean",
       [] {
         // The non-Boolean leaf sits under the positive side of variable 0, so the check fires
         // only once the recursion reaches that branch.
         return undef(
             GBdd::ite(GBdd::ite_var(0, GBdd::leaf(0x1000), GBdd::bdd_true()), GBdd::ithvar(3), GBdd::ithvar(4)));
       }},
      {"first operand of `ite' must be purely boolean",
       [] {
         // Here the leaf sits under the negative side, so the check must also fire when it is
         // reached through the else-branch.
         return undef(
             GBdd::ite(GBdd::ite_var(0, GBdd::bdd_false(), GBdd::leaf(0x1000)), GBdd::bdd_true(), GBdd::ithvar(4)));
       }},
      // The sum of products reports the first failed conjunction, before naming a variable.
      {"GBdd and:: operands must be purely boolean gbdds",
       [] {
         // The error comes from the conjunction built along the first path, so nothing reaches the
         // stream and the captured text stays empty.
         return printed([](std::FILE* out) { GBdd::print_sop(mt(), out, [](int v) { return std::to_string(v); }); })
             .empty();
       }},
      {"GBdd and:: operands must be purely boolean gbdds",
       [] { return printed([](std::FILE* out) { GBdd::print_sop_names(GBdd::leaf(0x1000), out, nullptr); }).empty(); }},
      {"GBdd constrain:: 2d operand must be purely boolean gbdd", [] { return undef(GBdd::constrain(x(), mt())); }},
      {"GBdd constrain:: can't constrain by false gbdd", [] { return undef(GBdd::constrain(x(), GBdd::bdd_false())); }},
      {"GBdd restrict:: 2d operand must be purely boolean gbdd", [] { return undef(GBdd::restrict(x(), mt())); }},
      {"GBdd restrict:: can't restrict by false gbdd", [] { return undef(GBdd::restrict(mt(), GBdd::bdd_false())); }},
      {"GBdd constrain_td:: operands must be purely boolean gbdd", [] { return undef(GBdd::constrain_td(mt(), x())); }},
      {"GBdd forall:: 2d operand must be purely boolean gbdd", [] { return undef(GBdd::forall(1, mt())); }},
      {"GBdd exist:: 2d operand must be purely boolean gbdd", [] { return undef(GBdd::exist(1, mt())); }},
      {"GBdd smooth:: called on not boolean gbdd", [] { return undef(GBdd::smooth(mt(), 1)); }},
      {"GBdd forall:: 2d operand must be purely boolean gbdd", [] { return undef(GBdd::forall(x(), mt())); }},
      {"GBdd exist:: 2d operand must be purely boolean gbdd", [] { return undef(GBdd::exist(x(), mt())); }},
      {"GBdd forall_x2max:: 2d operand must be purely boolean gbdd", [] { return undef(GBdd::forall_x2max(0, mt())); }},
      {"GBdd exist_x2max:: 2d operand must be purely boolean gbdd", [] { return undef(GBdd::exist_x2max(0, mt())); }},
      {"GBdd::rec_shift : the shift produces negative index",
       [] { return undef(GBdd::shift(GBdd::bdd_and(GBdd::ithvar(5), GBdd::ithvar(1)), -3)); }},
      {"GBdd::rec_rename : the rename produces negative index",
       [] {
         // The mapping 3 - v sends variable 5 to -2, which triggers the negative-index report.
         return undef(GBdd::rename(GBdd::bdd_and(GBdd::ithvar(5), GBdd::ithvar(1)), [](int v) { return 3 - v; }));
       }},
      {"GBdd put_mark:: cannot be called on leafs",
       [] {
         // put_mark gives back nothing to inspect, so the case counts as yielding nothing once the
         // handler returns.
         GBdd::put_mark(GBdd::bdd_true(), 0, 1);
         return true;
       }},
      {"GBdd get_mark:: cannot be called on leafs", [] { return GBdd::get_mark(GBdd::leaf(0x1000), 0) == 0; }},
      {"GBdd::init_module : can't initialize, memory not empty",
       [] {
         // At least one node already exists when this runs, so the memory is not empty and
         // initialisation is refused.
         GBdd::init_module(100);
         return true;
       }},
      {"bad command : integer expected after '-bddpage' option",
       [] {
         // A page count of zero is rejected with the command-line style message.
         GBdd::init_module(0);
         return true;
       }},
  };
  return table;
}

// Puts a backslash before each regular-expression metacharacter so that a message is matched
// literally, e.g. "a.b" becomes "a\.b".
std::string escaped(const std::string& text) {
  std::string r;
  for (char c : text) {
    if (std::string(".[]{}()\\*+?^$|").find(c) != std::string::npos) r += '\\';
    r += c;
  }
  return r;
}

TEST(InternalErrors, DefaultHandlerEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const Case& c : cases()) {
    // Creates a node before the case runs, so that the init_module case finds memory in use in the
    // child as well.
    x();  // at least one node exists, so initialisation is refused
    // The anchors require the whole error output to be exactly the report, with nothing printed
    // before or after it.
    std::string pattern = "^";
    pattern += escaped(std::string("Internal Error :\n") + c.message + "\n");
    pattern += "$";
    // With the default handler, every case must print its report and end the process with exit
    // code 1.
    EXPECT_EXIT(AS_PROGRAM(c.run()), ::testing::ExitedWithCode(1), pattern) << c.message;
  }
}

int handler_calls = 0;
// Counts its calls and returns, so the failing operation carries on and produces its undefined
// result.
void returning_handler() { ++handler_calls; }

TEST(InternalErrors, ReturningHandlerYieldsNothing) {
  GBdd::set_error_handler(returning_handler);
  for (const Case& c : cases()) {
    // Reset for each case, so that every case must call the handler exactly once.
    handler_calls = 0;
    ::testing::internal::CaptureStderr();
    const bool nothing = c.run();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(nothing) << c.message;
    EXPECT_EQ(handler_calls, 1) << c.message;
    // The report is printed even though the handler returns.
    EXPECT_EQ(log, std::string("Internal Error :\n") + c.message + "\n");
  }
  // Restores the default handler so that later tests in this process get the exiting behaviour
  // again.
  GBdd::set_error_handler(nullptr);
  // The package goes on working after the errors.
  EXPECT_EQ(GBdd::bdd_and(x(), !x()), GBdd::bdd_false());
  // Walks the live list without a handle to look for, after all the failed operations.
  GBdd::check_alive_list(nullptr);
}

// Running out of memory ends the process even when the handler returns.
TEST(InternalErrors, FailedCollectionAlwaysEndsTheProcess) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address-space limits do not mix with the address sanitizer";
#else
  GTEST_FLAG_SET(death_test_style, "fast");
  // In the child, the address-space limit is set to the current size from /proc/self/statm,
  // counted in 4096-byte pages, plus 8 MiB (8u << 20 = 8388608 bytes). The vector reserves its
  // room first, so that only node allocation can run out. Exit code 3 means statm could not be
  // read, and code 4 means every literal fit under the limit.
  EXPECT_EXIT(AS_PROGRAM({
                GBdd::set_error_handler(returning_handler);
                std::vector<GBdd> keep;
                keep.reserve(2000000);
                rlimit limit{};
                getrlimit(RLIMIT_AS, &limit);
                FILE* statm = std::fopen("/proc/self/statm", "r");
                unsigned long pages = 0;
                if (!statm || std::fscanf(statm, "%lu", &pages) != 1) std::exit(3);
                std::fclose(statm);
                limit.rlim_cur = pages * 4096 + (8u << 20);
                setrlimit(RLIMIT_AS, &limit);
                for (int v = 200000; v < 2200000; ++v) keep.push_back(GBdd::ithvar(v));
                std::exit(4);
              }),
              ::testing::ExitedWithCode(1),
              "^Internal Error :\ngarbage collect has failed, memory size was  [0-9]+\n$");
#endif
}

}  // namespace
