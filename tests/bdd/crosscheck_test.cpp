// Every operation against brute force over truth tables of up to 12 variables.
// Each result must equal, as an edge, the BDD built directly from the expected
// table (canonicity), and must evaluate to that table. The page size is tiny,
// so collections run inside the operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>

#include "tests/bdd/bdd_test_util.h"

using namespace bddtest;

namespace {

// Numbers of variables, one instantiation each; at 12 a table holds 4096 entries.
const int kSizes[] = {1, 2, 3, 5, 8, 12};

Table unary(const Table& a, const std::function<GBddDatum(GBddDatum)>& op) {
  return make_table(a.n, [&](std::uint32_t x) { return op(a.at(x)); });
}
// b is read at a's indices, so it must have at least as many entries as a.
Table binary(const Table& a, const Table& b, const std::function<GBddDatum(GBddDatum, GBddDatum)>& op) {
  return make_table(a.n, [&](std::uint32_t x) { return op(a.at(x), b.at(x)); });
}
// Any nonzero entry counts as true, so this is meant for 0/1 tables.
bool implies(const Table& a, const Table& b) {
  for (std::size_t x = 0; x < a.v.size(); ++x)
    if (a.v[x] && !b.v[x]) return false;
  return true;
}
bool is_false(const Table& a) {
  return std::all_of(a.v.begin(), a.v.end(), [](GBddDatum d) { return d == 0; });
}
// True when flipping bit v changes the value at some point.
bool depends(const Table& a, int v) {
  for (std::uint32_t x = 0; x < a.v.size(); ++x)
    if (a.at(x) != a.at(x ^ (1u << v))) return true;
  return false;
}
Table literal(int n, int v, bool positive) {
  return make_table(n, [&](std::uint32_t x) { return GBddDatum(((x >> v) & 1u) == (positive ? 1u : 0u)); });
}

// Checks a result twice: pointwise against the table, and as the very edge bdd_of builds from that
// table, which only a canonical result can match. Result and expected table are each evaluated
// once.
#define EXPECT_RESULT(result, expected)                                       \
  do {                                                                        \
    const GBdd r_ = (result);                                                 \
    const Table e_ = (expected);                                              \
    EXPECT_EQ(table_of(r_, e_.n), e_) << #result;                             \
    EXPECT_TRUE(r_ == bdd_of(e_)) << #result << " is not the canonical edge"; \
  } while (0)

class CrossCheck : public ::testing::TestWithParam<int> {
 protected:
  int n() const { return GetParam(); }
  // Seeded from the parameter, so each size draws its own fixed sequence and a failure repeats run
  // after run.
  std::mt19937 rng{static_cast<unsigned>(1234 + GetParam())};
  // Fewer rounds at 12 variables, where every reference table has 4096 entries.
  int rounds() const { return n() >= 12 ? 4 : 12; }
};

TEST_P(CrossCheck, Connectives) {
  for (int round = 0; round < rounds(); ++round) {
    const Table a = random_boolean(rng, n()), b = random_boolean(rng, n());
    const GBdd fa = bdd_of(a), fb = bdd_of(b);
    EXPECT_RESULT(!fa, unary(a, [](GBddDatum p) { return GBddDatum(!p); }));
    EXPECT_RESULT(GBdd::bdd_and(fa, fb), binary(a, b, [](GBddDatum p, GBddDatum q) { return p & q; }));
    EXPECT_RESULT(GBdd::bdd_or(fa, fb), binary(a, b, [](GBddDatum p, GBddDatum q) { return p | q; }));
    EXPECT_RESULT(GBdd::impl(fa, fb), binary(a, b, [](GBddDatum p, GBddDatum q) { return GBddDatum((!p) | q); }));
    EXPECT_RESULT(GBdd::bdd_xor(fa, fb), binary(a, b, [](GBddDatum p, GBddDatum q) { return p ^ q; }));
    EXPECT_EQ(GBdd::test_impl(fa, fb), implies(a, b));
    // a and b always implies a, whatever the tables.
    EXPECT_EQ(GBdd::test_impl(GBdd::bdd_and(fa, fb), fa), true);
    EXPECT_EQ(GBdd::test_and(fa, fb), !is_false(binary(a, b, [](GBddDatum p, GBddDatum q) { return p & q; })));
  }
}

TEST_P(CrossCheck, IfThenElse) {
  // Leaf data mixed with 1 and 0, which bdd_of turns into true and false, so terminal and Boolean
  // leaves meet in the same if-then-else.
  const std::vector<GBddDatum> data = {0x1000, 0x2000, 0x3000, 1, 0};
  for (int round = 0; round < rounds(); ++round) {
    const Table c = random_boolean(rng, n());
    const Table g = random_boolean(rng, n()), h = random_boolean(rng, n());
    const Table mg = random_terminal(rng, n(), data), mh = random_terminal(rng, n(), data);
    auto choose = [&](const Table& x, const Table& y) {
      return make_table(n(), [&](std::uint32_t p) { return c.at(p) ? x.at(p) : y.at(p); });
    };
    EXPECT_RESULT(GBdd::ite(bdd_of(c), bdd_of(g), bdd_of(h)), choose(g, h));
    EXPECT_RESULT(GBdd::ite(bdd_of(c), bdd_of(mg), bdd_of(mh)), choose(mg, mh));
    // Branches equal to the condition or to its negation: ite(c, c, h) is c or h, and ite(c, g,
    // not c) is g or not c.
    EXPECT_RESULT(GBdd::ite(bdd_of(c), bdd_of(c), bdd_of(h)), choose(c, h));
    EXPECT_RESULT(GBdd::ite(bdd_of(c), bdd_of(g), !bdd_of(c)),
                  choose(g, unary(c, [](GBddDatum p) { return GBddDatum(!p); })));
    const int v = static_cast<int>(rng() % n());
    const Table lit = literal(n(), v, true);
    // ite_var puts a terminal function under the literal and a Boolean one on the other side.
    EXPECT_RESULT(GBdd::ite_var(v, bdd_of(mg), bdd_of(h)),
                  make_table(n(), [&](std::uint32_t p) { return lit.at(p) ? mg.at(p) : h.at(p); }));
  }
}

TEST_P(CrossCheck, Cofactors) {
  const std::vector<GBddDatum> data = {0x1000, 0x2000, 1};
  for (int round = 0; round < rounds(); ++round) {
    const Table a = round % 3 == 2 ? random_terminal(rng, n(), data) : random_boolean(rng, n());
    const GBdd f = bdd_of(a);
    for (int v = 0; v <= n(); ++v) {
      // v == n() is a variable no table depends on: bit is 0, so both cofactors must equal the
      // function itself.
      const std::uint32_t bit = v < n() ? 1u << v : 0;
      EXPECT_RESULT(GBdd::pos_cofactor(f, v), make_table(n(), [&](std::uint32_t x) { return a.at(x | bit); }));
      EXPECT_RESULT(GBdd::neg_cofactor(f, v), make_table(n(), [&](std::uint32_t x) { return a.at(x & ~bit); }));
    }
  }
}

// The generalised cofactor maps every point to the nearest point of the care
// set, variable 0 weighing most.
Table nearest_point_cofactor(const Table& f, const Table& c) {
  // Reverses the n low bits of a difference so that variable 0 weighs most; with n = 3, a
  // difference of 0b001 gives 0b100 = 4 and 0b100 gives 1. Distinct y give distinct differences,
  // so no two points tie.
  auto distance = [&](std::uint32_t d) {
    std::uint32_t r = 0;
    for (int i = 0; i < f.n; ++i) r = (r << 1) | ((d >> i) & 1u);
    return r;
  };
  return make_table(f.n, [&](std::uint32_t x) {
    // Callers make c nonzero somewhere; with no such point best would stay 0.
    std::uint32_t best = 0, best_distance = UINT32_MAX;
    for (std::uint32_t y = 0; y < c.v.size(); ++y)
      if (c.at(y) && distance(x ^ y) < best_distance) best = y, best_distance = distance(x ^ y);
    return f.at(best);
  });
}

Table cofactor_table(const Table& a, int v, bool value) {
  const std::uint32_t bit = 1u << v;
  return make_table(a.n, [&](std::uint32_t x) { return a.at(value ? x | bit : x & ~bit); });
}
// The lowest variable the table depends on, or n for a constant; variable 0 is the top of the
// order bdd_of uses.
int top_var_of(const Table& a) {
  for (int v = 0; v < a.n; ++v)
    if (depends(a, v)) return v;
  return a.n;
}
// Only for 0/1 tables: any entry above 1 makes this false, and every entry must differ from k's.
bool is_negation(const Table& f, const Table& k) {
  for (std::size_t x = 0; x < f.v.size(); ++x)
    if (f.v[x] > 1 || f.v[x] == k.v[x]) return false;
  return true;
}

// Restrict on truth tables, step by step: a top variable of the care set that
// f does not depend on is quantified out of the care set; empty when the care
// set is false.
std::optional<Table> restrict_reference(const Table& f, const Table& k) {
  // Terminal cases in order: a care set true everywhere gives f, an empty one gives nothing, f
  // equal to the care set gives true, and f its negation gives false.
  const Table ones = make_table(f.n, [](std::uint32_t) { return GBddDatum(1); });
  if (k == ones) return f;
  if (is_false(k)) return std::nullopt;
  if (f == k) return ones;
  if (is_negation(f, k)) return make_table(f.n, [](std::uint32_t) { return GBddDatum(0); });
  const int vf = top_var_of(f), vk = top_var_of(k);
  if (vf == f.n) return f;
  // The care set's top variable lies above f's, so f does not depend on it and it is quantified
  // out of the care set existentially.
  if (vk < vf) {
    const Table k1 = cofactor_table(k, vk, true), k0 = cofactor_table(k, vk, false);
    return restrict_reference(f, binary(k1, k0, [](GBddDatum p, GBddDatum q) { return p | q; }));
  }
  // Otherwise both halves on f's top variable; a half whose care set is empty takes the other
  // half's result, which is how restrict drops the variable.
  const std::optional<Table> e = restrict_reference(cofactor_table(f, vf, false), cofactor_table(k, vf, false));
  const std::optional<Table> t = restrict_reference(cofactor_table(f, vf, true), cofactor_table(k, vf, true));
  if (!e) return t;
  if (!t) return e;
  return make_table(f.n, [&](std::uint32_t x) { return (x >> vf & 1u) ? t->at(x) : e->at(x); });
}

// Both generalised cofactors exactly, on Boolean and multi-terminal functions.
TEST_P(CrossCheck, ConstrainAndRestrictExactly) {
  // The nearest-point reference scans every care point for every point: 2^n squared steps.
  if (n() > 8) return;  // the reference is exponential in the variables
  const std::vector<GBddDatum> data = {0x1000, 0x2000, 1, 0};
  for (int round = 0; round < 2 * rounds(); ++round) {
    const Table a = round % 2 ? random_terminal(rng, n(), data) : random_boolean(rng, n());
    Table c = random_boolean(rng, n());
    // Every fifth round uses a single positive literal as the care set.
    if (round % 5 == 4) c = literal(n(), static_cast<int>(rng() % n()), true);
    // A false care set gets one random point, as both references need a nonempty one.
    if (is_false(c)) c.v[rng() % c.v.size()] = 1;
    const GBdd f = bdd_of(a), k = bdd_of(c);
    EXPECT_RESULT(GBdd::constrain(f, k), nearest_point_cofactor(a, c));
    EXPECT_RESULT(GBdd::restrict(f, k), *restrict_reference(a, c));
  }
}

TEST_P(CrossCheck, ConstrainAndRestrict) {
  const auto conj = [](GBddDatum p, GBddDatum q) { return p & q; };
  for (int round = 0; round < rounds(); ++round) {
    const Table a = random_boolean(rng, n());
    Table c = random_boolean(rng, n());
    if (is_false(c)) c.v[0] = 1;
    const GBdd f = bdd_of(a), k = bdd_of(c);
    const GBdd fc = GBdd::bdd_and(f, k);

    const GBdd con = GBdd::constrain(f, k);
    // constrain and restrict agree with f on the care set, so and-ing either with k gives exactly
    // f and k.
    EXPECT_EQ(GBdd::bdd_and(con, k), fc);
    if (n() <= 8) EXPECT_RESULT(con, nearest_point_cofactor(a, c));

    const GBdd res = GBdd::restrict(f, k);
    const Table rt = table_of(res, n());
    EXPECT_EQ(GBdd::bdd_and(res, k), fc);
    // restrict is false exactly when f and k have no point in common.
    EXPECT_EQ(res == GBdd::bdd_false(), is_false(binary(a, c, conj)));
    for (int v = 0; v < n(); ++v) {
      // restrict never brings in a variable that f does not depend on.
      if (!depends(a, v)) {
        EXPECT_FALSE(depends(rt, v)) << "restrict added variable " << v;
      }
    }

    const GBdd td = GBdd::constrain_td(f, k);
    // constrain_td is only checked between bounds: it must contain f and k and lie within f or not
    // k.
    EXPECT_TRUE(GBdd::test_impl(fc, td));
    EXPECT_TRUE(GBdd::test_impl(td, GBdd::bdd_or(f, !k)));

    const Table b = random_boolean(rng, n());
    // low is within f and f within high, so the interval is never empty; an interval of one
    // function must give that function back.
    const GBdd low = GBdd::bdd_and(f, bdd_of(b)), high = GBdd::bdd_or(f, bdd_of(b));
    const GBdd m = GBdd::minimize_interval(low, high);
    EXPECT_TRUE(GBdd::test_impl(low, m) && GBdd::test_impl(m, high));
    EXPECT_EQ(GBdd::minimize_interval(low, low), low);
  }
}

TEST_P(CrossCheck, Quantifiers) {
  for (int round = 0; round < rounds(); ++round) {
    const Table a = random_boolean(rng, n());
    const GBdd f = bdd_of(a);
    for (int v = 0; v <= n(); ++v) {
      const std::uint32_t bit = v < n() ? 1u << v : 0;
      // Quantifying v: at each point, the and (all) or the or (any) of the two cofactors at v.
      const Table all = make_table(n(), [&](std::uint32_t x) { return a.at(x | bit) & a.at(x & ~bit); });
      const Table any = make_table(n(), [&](std::uint32_t x) { return a.at(x | bit) | a.at(x & ~bit); });
      EXPECT_RESULT(GBdd::forall(v, f), all);
      EXPECT_RESULT(GBdd::exist(v, f), any);
      // smooth is existential quantification too, so it must give the same edge as exist.
      EXPECT_RESULT(GBdd::smooth(f, v), any);
      // Every variable from v on.
      const std::uint32_t high = v < n() ? ~((1u << v) - 1) & ((1u << n()) - 1) : 0;
      // Points y that agree with x on every variable below v are combined; with n = 3 and v = 1,
      // high is 0b110, and x is combined with the four points sharing its bit 0.
      const Table all_high = make_table(n(), [&](std::uint32_t x) {
        GBddDatum r = 1;
        for (std::uint32_t y = 0; y < a.v.size(); ++y)
          if ((y & ~high) == (x & ~high)) r &= a.at(y);
        return r;
      });
      const Table any_high = make_table(n(), [&](std::uint32_t x) {
        GBddDatum r = 0;
        for (std::uint32_t y = 0; y < a.v.size(); ++y)
          if ((y & ~high) == (x & ~high)) r |= a.at(y);
        return r;
      });
      if (n() <= 8) {
        EXPECT_RESULT(GBdd::forall_x2max(v, f), all_high);
        EXPECT_RESULT(GBdd::exist_x2max(v, f), any_high);
      }
    }
    // A cube of positive literals, the constant true among them.
    const std::uint32_t cube_vars = rng() & ((1u << n()) - 1);
    // cube_vars may be 0; the cube is then true, and both quantifications must leave f unchanged.
    GBdd cube = GBdd::bdd_true();
    for (int v = 0; v < n(); ++v)
      if (cube_vars >> v & 1u) cube = GBdd::bdd_and(cube, GBdd::ithvar(v));
    Table all = a, any = a;
    // The reference quantifies one variable of the cube at a time, reusing the previous table.
    for (int v = 0; v < n(); ++v) {
      if (!(cube_vars >> v & 1u)) continue;
      const std::uint32_t bit = 1u << v;
      all = make_table(n(), [&](std::uint32_t x) { return all.at(x | bit) & all.at(x & ~bit); });
      any = make_table(n(), [&](std::uint32_t x) { return any.at(x | bit) | any.at(x & ~bit); });
    }
    EXPECT_RESULT(GBdd::forall(cube, f), all);
    EXPECT_RESULT(GBdd::exist(cube, f), any);
  }
}

TEST_P(CrossCheck, ShiftAndRename) {
  const std::vector<GBddDatum> data = {0x1000, 0x2000, 0x3000, 0};
  for (int round = 0; round < rounds(); ++round) {
    const Table a = round % 3 == 1 ? random_terminal(rng, n(), data) : random_boolean(rng, n());
    const GBdd f = bdd_of(a);
    // The shifted table needs n() + 3 variables, kept at 12 at most.
    if (n() + 3 <= 12) {
      // Shifting up by 3 moves variable i to i + 3, so the result at x reads a at x >> 3, and the
      // low 3 bits are free.
      const Table up = make_table(n() + 3, [&](std::uint32_t x) { return a.at(x >> 3); });
      const GBdd shifted = GBdd::shift(f, 3);
      EXPECT_RESULT(shifted, up);
      // Shifting back by -3 must give the original edge.
      EXPECT_EQ(GBdd::shift(shifted, -3), f);
    }
    EXPECT_EQ(GBdd::shift(f, 0), f);

    // A permutation that does not keep the order of the variables.
    std::vector<int> perm(n());
    std::iota(perm.begin(), perm.end(), 0);
    std::shuffle(perm.begin(), perm.end(), rng);
    // Variable v of f becomes variable perm[v], so the expected value at x reads a at y, whose bit
    // v is bit perm[v] of x.
    const GBdd renamed = GBdd::rename(f, [&](int v) { return perm[v]; });
    EXPECT_RESULT(renamed, make_table(n(), [&](std::uint32_t x) {
                    std::uint32_t y = 0;
                    for (int v = 0; v < n(); ++v) y |= ((x >> perm[v]) & 1u) << v;
                    return a.at(y);
                  }));
    // The same function object, other contents: no stale memo.
    std::vector<int> map(n());
    std::iota(map.begin(), map.end(), 0);
    // lookup stays the same std::function object while map changes between the two calls, so a
    // mapping remembered from the first rename must not be reused; reversed, variable v becomes
    // n-1-v.
    const std::function<int(int)> lookup = [&map](int v) { return map[v]; };
    EXPECT_EQ(GBdd::rename(f, lookup), f);
    std::reverse(map.begin(), map.end());
    EXPECT_RESULT(GBdd::rename(f, lookup), make_table(n(), [&](std::uint32_t x) {
                    std::uint32_t y = 0;
                    for (int v = 0; v < n(); ++v) y |= ((x >> (n() - 1 - v)) & 1u) << v;
                    return a.at(y);
                  }));
  }
}

TEST_P(CrossCheck, Support) {
  for (int round = 0; round < rounds(); ++round) {
    const Table a = random_boolean(rng, n());
    const GBdd f = bdd_of(a);
    GBdd expected = GBdd::bdd_false();
    int max = -1;
    for (int v = 0; v < n(); ++v) {
      EXPECT_EQ(GBdd::depends_on(f, v), depends(a, v));
      // The expected support is the or of the variables f depends on, and max stays -1 for a
      // constant.
      if (depends(a, v)) expected = GBdd::bdd_or(expected, GBdd::ithvar(v)), max = v;
    }
    EXPECT_EQ(GBdd::support(f), expected);
    // Negation changes no variable dependence, so the support is the same.
    EXPECT_EQ(GBdd::support(!f), expected);
    EXPECT_EQ(GBdd::max_var(f), max);
  }
}

INSTANTIATE_TEST_SUITE_P(Variables, CrossCheck, ::testing::ValuesIn(kSizes));

// Collections do run inside operations at this page size.
TEST(CrossCheckSetup, CollectionsHappenInsideOperations) {
  std::mt19937 rng(7);
  const GBdd f = bdd_of(random_boolean(rng, 12)), g = bdd_of(random_boolean(rng, 12));
  // set_verbose returns the previous level, which is restored afterwards.
  const int previous = GBdd::set_verbose(1);
  ::testing::internal::CaptureStderr();
  // With page size 10, this shift and xor of two 12-variable functions must run the collector
  // inside the operation; only its verbose message is checked.
  const GBdd h = GBdd::bdd_xor(GBdd::shift(f, 1), g);
  const std::string log = ::testing::internal::GetCapturedStderr();
  GBdd::set_verbose(previous);
  EXPECT_NE(log.find("GBdd garbage collect ... done : "), std::string::npos);
}

}  // namespace
