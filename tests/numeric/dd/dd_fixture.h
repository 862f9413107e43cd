#pragma once
// Shared helpers of the decision-diagram layer tests: truth tables of handles,
// functions built from truth tables, and a sink that collects printed markup.
#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <string>

#include "numeric/dd/dd_core.h"

namespace ddtest {

using namespace numeric;
constexpr int kMax = 8;
using TT = std::bitset<1 << kMax>;

// Value of an ADD or BDD handle under assignment a (bit i = variable i).
inline double eval(const Dd::vnode& f, unsigned a) {
  ddcore::Manager& m = Dd::manager();
  ddcore::Edge e = f.edge();
  bool neg = false;
  while (!m.is_constant(e)) {
    neg ^= ddcore::is_complemented(e);
    e = (a >> m.index(e) & 1) ? m.raw_then(e) : m.raw_else(e);
  }
  neg ^= ddcore::is_complemented(e);
  return neg ? (m.value(e) != 0.0 ? 0.0 : 1.0) : m.value(e);
}

inline TT table(const Bdd::t& f, int n) {
  TT t;
  for (unsigned a = 0; a < (1u << n); ++a) t[a] = eval(f, a) != 0.0;
  return t;
}

inline Bdd::t from_table(const TT& t, int n, int i = 0, unsigned a = 0) {
  if (i == n) return t[a] ? Bdd::dtrue() : Bdd::dfalse();
  return Bdd::ite(Bdd::ithvar(i), from_table(t, n, i + 1, a | 1u << i), from_table(t, n, i + 1, a));
}

inline TT random_table(std::mt19937& rng, int n) {
  TT t;
  const unsigned mask = static_cast<unsigned>(rng()) & ((1u << n) - 1);
  const int density = 1 + static_cast<int>(rng() % 6);
  const unsigned salt = static_cast<unsigned>(rng());
  for (unsigned a = 0; a < (1u << n); ++a) {
    std::mt19937 local(((a & mask) * 2654435761u) ^ salt);
    t[a] = static_cast<int>(local() % 8) < density;
  }
  return t;
}

inline TT all(int n) {
  TT t;
  for (unsigned a = 0; a < (1u << n); ++a) t[a] = true;
  return t;
}

// Collects a printer's markup.
struct Out {
  std::string text;
  Dd::Sink sink() {
    return [this](const std::string& s) { text += s; };
  }
};

inline std::string letter(int i) { return std::string(1, static_cast<char>('a' + i)); }

// Every test leaves a manager that passes its self-check before and after a
// collection.
class Layer : public ::testing::Test {
 protected:
  std::mt19937 rng{2024};
  void SetUp() override {
    Dd::init_manager(512, 18);
    Bdd::ithvar(kMax - 1);
  }
  void TearDown() override {
    std::string report;
    EXPECT_EQ(Dd::manager().check(&report), 0) << report;
    Dd::manager().collect();
    EXPECT_EQ(Dd::manager().check(&report), 0) << report;
    Dd::check();
  }
};

}  // namespace ddtest
