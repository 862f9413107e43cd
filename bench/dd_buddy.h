#pragma once
// The Boolean operations common to the benchmarks that run the same loops on
// the numeric verifier's decision-diagram core and on BuDDy.
#include <bdd.h>

#include <ctime>

#include "numeric/dd/dd.h"

struct DdBase {
  using B = numeric::Bdd::t;
  static const char* name() { return "dd"; }
  static void init(int) { numeric::Dd::init_manager(0, 18); }
  static B T() { return numeric::Bdd::dtrue(); }
  static B F() { return numeric::Bdd::dfalse(); }
  static B var(int v) { return numeric::Bdd::ithvar(v); }
  static B Not(const B& a) { return numeric::Bdd::dnot(a); }
  static B And(const B& a, const B& b) { return numeric::Bdd::dand(a, b); }
  static B Or(const B& a, const B& b) { return numeric::Bdd::dor(a, b); }
  static B Xor(const B& a, const B& b) { return numeric::Bdd::dnot(numeric::Bdd::eq(a, b)); }
  static B Eq(const B& a, const B& b) { return numeric::Bdd::eq(a, b); }
  static bool same(const B& a, const B& b) { return numeric::Dd::is_equal(a, b); }
};

struct BuddyBase {
  using B = bdd;
  static const char* name() { return "buddy"; }
  static void init(int nvars) {
    bdd_init(10000, 1000);
    bdd_setcacheratio(4);
    bdd_gbc_hook(nullptr);
    bdd_setvarnum(nvars);
  }
  static B T() { return bddtrue; }
  static B F() { return bddfalse; }
  static B var(int v) { return bdd_ithvar(v); }
  static B Not(const B& a) { return !a; }
  static B And(const B& a, const B& b) { return a & b; }
  static B Or(const B& a, const B& b) { return a | b; }
  static B Xor(const B& a, const B& b) { return a ^ b; }
  static B Eq(const B& a, const B& b) { return bdd_biimp(a, b); }
  static bool same(const B& a, const B& b) { return a == b; }
};

// Processor time of the process: steadier than wall time on a shared machine.
inline double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
