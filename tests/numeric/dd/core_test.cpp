// The decision-diagram core against truth tables: every BDD and ADD operation on
// random functions of up to 10 variables, collections with dropped references,
// the memory limit and the cube walk order.
#include <gtest/gtest.h>

#include <bitset>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "numeric/dd/core/core.h"
#include "tests/numeric/dd/core_eval.h"

namespace {

using ddcore::Edge;
using ddcore::Manager;
// Up to 10 variables, so a truth table has 2^10 rows.
constexpr int kMax = 10;
using TT = std::bitset<1 << kMax>;

// Keeps its edges referenced so that collections leave them alone.
struct Keep {
  // Holds a reference on every edge passed through operator() and drops them all when it goes out
  // of scope, so one round's results outlive any collection within that round. operator() also
  // checks that the edge is not null.
  Manager& m;
  std::vector<Edge> edges;
  explicit Keep(Manager& mm) : m(mm) {}
  ~Keep() {
    for (Edge e : edges) m.deref(e);
  }
  Edge operator()(Edge e) {
    EXPECT_NE(e, ddcore::kNull);
    m.ref(e);
    edges.push_back(e);
    return e;
  }
};

// Row a is the assignment where bit i is variable i. Each row is read by walking the diagram with
// eval.
TT table(const Manager& m, Edge f, int n) {
  TT t;
  for (unsigned a = 0; a < (1u << n); ++a) t[a] = eval(m, f, a) != 0.0;
  return t;
}

// Shannon expansion over variables 0..n-1. At depth i, the hi branch sets bit i in a, and at depth
// n the leaf reads row a. With n = 1 and t = {0, 1}, this gives ite(x0, one, zero), which is x0.
Edge from_table(Manager& m, const TT& t, int n, int i = 0, unsigned a = 0) {
  if (i == n) return t[a] ? m.one() : m.zero();
  const Edge hi = from_table(m, t, n, i + 1, a | 1u << i);
  const Edge lo = from_table(m, t, n, i + 1, a);
  return m.bdd_ite(m.ith_var(i), hi, lo);
}

TT random_table(std::mt19937& rng, int n) {
  TT t;
  // Picks one of five density levels, which raise the chance that a row is true.
  const int density = static_cast<int>(rng() % 5);  // 0: sparse ... 4: dense; also small supports
  // In about one round in three, a random variable mask is used, so most rows depend only on the
  // masked variables and the function can have a small support.
  const unsigned mask = (rng() % 3 == 0) ? static_cast<unsigned>(rng()) & ((1u << n) - 1) : (1u << n) - 1;
  for (unsigned a = 0; a < (1u << n); ++a) {
    const unsigned key = a & mask;  // functions of the masked variables only
    // Each row's generator is seeded from its masked key, so rows sharing a key mostly agree. For
    // roughly one call in seven, the row itself is mixed into the seed, which breaks that
    // agreement.
    std::mt19937 local(static_cast<unsigned>(key * 2654435761u) ^ static_cast<unsigned>(rng() % 7 == 0 ? a : 0));
    // The row is true when a draw in 0..7 falls below a threshold. The threshold is at least 1 and
    // grows with density, plus one more when the key is a multiple of 3, so at most six of eight
    // outcomes are true.
    t[a] = static_cast<int>(local() % 8) < 1 + density + (mask == 0 ? 0 : 0) + (key % 3 == 0);
  }
  return t;
}

// ANDs positive literals from the highest index down, giving the cube of the variables in vars; an
// empty vars gives one.
Edge positive_cube(Manager& m, unsigned vars, int n) {
  Edge c = m.one();
  for (int i = n - 1; i >= 0; --i)
    if (vars >> i & 1) c = m.bdd_and(m.ith_var(i), c);
  return c;
}

// Marks every row that agrees with a true row of f outside vars, the truth-table form of
// existential quantification.
TT exists(const TT& f, unsigned vars, int n) {
  TT r;
  for (unsigned a = 0; a < (1u << n); ++a)
    if (f[a]) {
      for (unsigned b = 0; b < (1u << n); ++b)
        if ((b & ~vars) == (a & ~vars)) r[b] = true;
    }
  return r;
}

TT var_table(int i, int n) {
  TT t;
  for (unsigned a = 0; a < (1u << n); ++a) t[a] = a >> i & 1;
  return t;
}

// The rows that exist for n variables; a complemented table is ANDed with this to clear the rest.
TT mask_n(int n) {
  TT t;
  for (unsigned a = 0; a < (1u << n); ++a) t[a] = true;
  return t;
}

class Core : public ::testing::Test {
 protected:
  Manager m;
  std::mt19937 rng{12345};
  // Variable kMax - 1 is requested before each test body.
  void SetUp() override { m.ith_var(kMax - 1); }
  // check returns 0 for a consistent manager, with details in report. It runs both before and
  // after a collection, so the collection itself is checked as well.
  void TearDown() override {
    std::string report;
    EXPECT_EQ(m.check(&report), 0) << report;
    m.collect();
    EXPECT_EQ(m.check(&report), 0) << report;
  }
};

TEST_F(Core, ConnectivesMatchTruthTables) {
  for (int n : {6, 8, 10}) {
    const TT all = mask_n(n);
    for (int round = 0; round < 25; ++round) {
      Keep k(m);
      const TT tf = random_table(rng, n), tg = random_table(rng, n), th = random_table(rng, n);
      // All three inputs are held by k, so results built from them can be compared later in the
      // round.
      const Edge f = k(from_table(m, tf, n)), g = k(from_table(m, tg, n)), h = k(from_table(m, th, n));
      EXPECT_EQ(table(m, f, n), tf);
      EXPECT_EQ(table(m, k(m.bdd_and(f, g)), n), tf & tg);
      EXPECT_EQ(table(m, k(m.bdd_or(f, g)), n), tf | tg);
      EXPECT_EQ(table(m, k(m.bdd_xor(f, g)), n), tf ^ tg);
      EXPECT_EQ(table(m, k(m.bdd_xnor(f, g)), n), ~(tf ^ tg) & all);
      EXPECT_EQ(table(m, k(m.bdd_ite(f, g, h)), n), (tf & tg) | (~tf & th & all));
      EXPECT_EQ(table(m, ddcore::negate(f), n), ~tf & all);
      EXPECT_EQ(m.bdd_leq(f, g), (tf & ~tg).none());
      EXPECT_TRUE(m.bdd_leq(k(m.bdd_and(f, g)), f));
      EXPECT_TRUE(m.bdd_leq(f, k(m.bdd_or(f, h))));
      // Canonical form: equal functions are equal edges.
      EXPECT_EQ(m.bdd_and(f, g), ddcore::negate(m.bdd_or(ddcore::negate(f), ddcore::negate(g))));
      // Canonical edges: the De Morgan form of AND and ite with a negated condition and swapped
      // branches must give the very same edge.
      EXPECT_EQ(m.bdd_ite(f, g, h), m.bdd_ite(ddcore::negate(f), h, g));
    }
  }
}

TEST_F(Core, QuantifiersMatchTruthTables) {
  for (int n : {6, 8, 10}) {
    for (int round = 0; round < 15; ++round) {
      Keep k(m);
      const TT tf = random_table(rng, n), tg = random_table(rng, n);
      const Edge f = k(from_table(m, tf, n)), g = k(from_table(m, tg, n));
      const unsigned vars = static_cast<unsigned>(rng()) & ((1u << n) - 1);
      const Edge cube = k(positive_cube(m, vars, n));
      const TT all = mask_n(n);
      EXPECT_EQ(table(m, k(m.exist_abstract(f, cube)), n), exists(tf, vars, n));
      // Universal quantification follows the duality forall f = not exists not f, with the
      // complement masked to n variables.
      EXPECT_EQ(table(m, k(m.univ_abstract(f, cube)), n), ~exists(~tf & all, vars, n) & all);
      EXPECT_EQ(table(m, k(m.and_abstract(f, g, cube)), n), exists(tf & tg, vars, n));
      // The fused and-abstract must give the same edge as AND followed by quantification.
      EXPECT_EQ(m.and_abstract(f, g, cube), m.exist_abstract(m.bdd_and(f, g), cube));
      // Only positive cubes name variables to quantify.
      if (cube != m.one()) {
        // A cube with a negative literal, or a negated cube, is not a valid list of variables to
        // quantify, and each operation returns kNull. The check is skipped when the cube is one.
        const Edge mixed = k(m.bdd_and(ddcore::negate(m.ith_var(n - 1)), cube));
        EXPECT_EQ(m.exist_abstract(f, mixed), ddcore::kNull);
        EXPECT_EQ(m.univ_abstract(f, ddcore::negate(cube)), ddcore::kNull);
        EXPECT_EQ(m.and_abstract(f, g, mixed), ddcore::kNull);
      }
    }
  }
}

TEST_F(Core, CompositionAndRenaming) {
  const int n = 8;
  const TT all = mask_n(n);
  for (int round = 0; round < 20; ++round) {
    Keep k(m);
    const TT tf = random_table(rng, n), tg = random_table(rng, n), th = random_table(rng, n);
    const Edge f = k(from_table(m, tf, n)), g = k(from_table(m, tg, n)), h = k(from_table(m, th, n));
    // v and w are drawn independently and may be equal; the vector case then replaces only v.
    const unsigned v = rng() % n, w = rng() % n;
    // compose: f with v replaced by g.
    TT expect;
    for (unsigned a = 0; a < (1u << n); ++a) {
      // Row b is a with bit v set to g(a), so expect is f with g in place of v.
      const unsigned b = tg[a] ? a | 1u << v : a & ~(1u << v);
      expect[a] = tf[b];
    }
    EXPECT_EQ(table(m, k(m.compose(f, g, v)), n), expect);
    // vector compose: v := g and w := h simultaneously (when distinct).
    std::vector<Edge> vec;
    // The vector starts as the identity, each variable mapped to itself, for all kMax variables,
    // so only v and w change.
    for (int i = 0; i < kMax; ++i) vec.push_back(m.ith_var(i));
    vec[v] = g;
    if (w != v) vec[w] = h;
    for (unsigned a = 0; a < (1u << n); ++a) {
      unsigned b = tg[a] ? a | 1u << v : a & ~(1u << v);
      // Both substitutes are read at the original row a, so the two replacements happen at once,
      // not one after the other.
      if (w != v) b = th[a] ? b | 1u << w : b & ~(1u << w);
      expect[a] = tf[b];
    }
    EXPECT_EQ(table(m, k(m.vector_compose(f, vec)), n), expect);
    // permute by a random permutation of the first n variables.
    std::vector<int> perm(kMax);
    for (int i = 0; i < kMax; ++i) perm[i] = i;
    // Only the first n entries are shuffled; variables n..kMax-1 map to themselves.
    std::shuffle(perm.begin(), perm.begin() + n, rng);
    for (unsigned a = 0; a < (1u << n); ++a) {
      unsigned b = 0;  // f(b) where b_i = a_perm[i]
      // Variable i of f reads bit perm[i] of the row. If perm swaps 0 and 1, row 0b01 reads f at
      // 0b10.
      for (int i = 0; i < n; ++i) b |= (a >> perm[i] & 1) << i;
      expect[a] = tf[b];
    }
    EXPECT_EQ(table(m, k(m.permute(f, perm)), n), expect & all);
  }
}

TEST_F(Core, CofactorSupportCountsAndLiterals) {
  const int n = 8;
  for (int round = 0; round < 30; ++round) {
    Keep k(m);
    const TT tf = random_table(rng, n);
    const Edge f = k(from_table(m, tf, n));
    // Cofactor by a cube with both polarities.
    const unsigned vars = static_cast<unsigned>(rng()) & ((1u << n) - 1);
    // Bit i of pol picks the polarity of variable i in the cube.
    const unsigned pol = static_cast<unsigned>(rng());
    Edge cube = m.one();
    for (int i = n - 1; i >= 0; --i)
      if (vars >> i & 1) cube = k(m.bdd_and(pol >> i & 1 ? m.ith_var(i) : ddcore::negate(m.ith_var(i)), cube));
    TT expect;
    // The cofactor fixes every cube variable to its polarity: each row is read with those bits
    // forced to the values in pol.
    for (unsigned a = 0; a < (1u << n); ++a) expect[a] = tf[(a & ~vars) | (pol & vars)];
    EXPECT_EQ(table(m, k(m.cofactor(f, cube)), n), expect);
    // Support: the variables f depends on.
    unsigned dep = 0;
    // Variable i is in the support when flipping bit i changes at least one row.
    for (int i = 0; i < n; ++i)
      for (unsigned a = 0; a < (1u << n); ++a)
        if (tf[a] != tf[a ^ (1u << i)]) dep |= 1u << i;
    // support returns the positive cube of those variables, and support_indices returns them in
    // ascending order.
    EXPECT_EQ(m.support(f), positive_cube(m, dep, n));
    std::vector<unsigned> expect_indices;
    for (int i = 0; i < n; ++i)
      if (dep >> i & 1) expect_indices.push_back(i);
    EXPECT_EQ(m.support_indices(f), expect_indices);
    EXPECT_EQ(m.count_minterm(f, n), static_cast<double>(tf.count()));
    // The complement counts the remaining rows, 2^n minus the count for f.
    EXPECT_EQ(m.count_minterm(ddcore::negate(f), n), static_cast<double>((1u << n) - tf.count()));
    // Essential literals: exactly the literals that f implies.
    Edge ess = m.one();
    // For false f nothing is added and the expected result stays true. Otherwise a literal is
    // added when f implies it: positive when no true row has bit i clear, negative when none has
    // it set.
    if (tf.any())
      for (int i = n - 1; i >= 0; --i) {
        const TT x = var_table(i, n);
        if ((tf & ~x).none())
          ess = m.bdd_and(m.ith_var(i), ess);
        else if ((tf & x).none())
          ess = m.bdd_and(ddcore::negate(m.ith_var(i)), ess);
      }
    EXPECT_EQ(m.essential(f), ess);
    // Classify support against a second function.
    const TT tg = random_table(rng, n);
    const Edge g = k(from_table(m, tg, n));
    unsigned depg = 0;
    for (int i = 0; i < n; ++i)
      for (unsigned a = 0; a < (1u << n); ++a)
        if (tg[a] != tg[a ^ (1u << i)]) depg |= 1u << i;
    Edge common, only_f, only_g;
    // The supports are split into three positive cubes: variables of both functions, of f only,
    // and of g only.
    ASSERT_TRUE(m.classify_support(f, g, &common, &only_f, &only_g));
    EXPECT_EQ(common, positive_cube(m, dep & depg, n));
    EXPECT_EQ(only_f, positive_cube(m, dep & ~depg, n));
    EXPECT_EQ(only_g, positive_cube(m, depg & ~dep, n));
  }
}

TEST_F(Core, MintermCountsStayExactOnFewSolutionsOverManyVariables) {
  Keep k(m);
  Edge any = m.zero(), every = m.one();
  for (int i = 0; i < 60; ++i) {
    any = k(m.bdd_or(any, m.ith_var(i)));
    every = k(m.bdd_and(every, m.ith_var(i)));
  }
  // every has a single satisfying assignment of its 60 variables. Counted over 64 variables, the 4
  // free ones give 2^4 = 16.
  EXPECT_EQ(m.count_minterm(every, 64), 16.0);
  // The negation of any holds only for all 60 variables false, so over 64 variables it also counts
  // 16.
  EXPECT_EQ(m.count_minterm(ddcore::negate(any), 64), 16.0);  // reached through a complement edge
  EXPECT_EQ(m.count_minterm(any, 60), std::ldexp(1.0, 60) - 1);
  EXPECT_EQ(m.count_minterm(m.zero(), 10), 0.0);
  EXPECT_EQ(m.count_minterm(m.one(), 10), 1024.0);
}

TEST_F(Core, LiteralSetIntersectionAndSizes) {
  Keep k(m);
  const Edge x0 = m.ith_var(0), x1 = m.ith_var(1), x2 = m.ith_var(2), x3 = m.ith_var(3);
  auto conj = [&](std::initializer_list<Edge> lits) {
    Edge c = m.one();
    for (Edge l : lits) c = k(m.bdd_and(c, l));
    return c;
  };
  const Edge a = conj({x0, ddcore::negate(x1), x2});
  const Edge b = conj({x0, x1, x2, x3});
  // Literals of a cube are kept only when the other cube has them with the same sign: x1 has
  // opposite signs, and x3 is only in b.
  EXPECT_EQ(m.literal_set_intersection(a, b), conj({x0, x2}));
  EXPECT_EQ(m.literal_set_intersection(a, m.one()), m.one());
  EXPECT_EQ(m.literal_set_intersection(a, a), a);
  // dag_size counts the constant node too: one is a single node, and x0 is one node plus the
  // constant. A four-literal cube reached through a complement edge still has its four nodes plus
  // the constant.
  EXPECT_EQ(m.dag_size(m.one()), 1u);
  EXPECT_EQ(m.dag_size(x0), 2u);
  EXPECT_EQ(m.dag_size(ddcore::negate(b)), 5u);
  EXPECT_EQ(m.dag_size(k(m.bdd_xor(x0, x1))), 3u);  // complement edges share the x1 node
}

// Nearest point of c to x in the order's distance (the top variable weighs most).
unsigned nearest(const TT& c, unsigned x, int n) {
  // Bit i of the difference is moved to position n-1-i, so variable 0, the top of the order,
  // weighs most. Distinct points give distinct distances, so there are no ties. With n = 2, x = 0
  // and c = {0b01, 0b10}, the distances are 2 and 1, so 0b10 is nearest.
  unsigned best = 0, best_d = ~0u;
  for (unsigned y = 0; y < (1u << n); ++y) {
    if (!c[y]) continue;
    unsigned d = 0;
    for (int i = 0; i < n; ++i) d |= ((x ^ y) >> i & 1u) << (n - 1 - i);
    if (d < best_d) best_d = d, best = y;
  }
  return best;
}

TEST_F(Core, ConstrainAndRestrictByTheirIdentities) {
  const int n = 7;
  const TT all = mask_n(n);
  for (int round = 0; round < 40; ++round) {
    Keep k(m);
    const TT tf = random_table(rng, n), tc = random_table(rng, n);
    const Edge f = k(from_table(m, tf, n)), c = k(from_table(m, tc, n));
    // Rounds with an empty care set are skipped, since no point of c exists.
    if (tc.none()) continue;
    const Edge con = k(m.constrain(f, c));
    TT expect;
    // On c, constrain equals f. Elsewhere it takes f's value at the nearest point of c.
    for (unsigned a = 0; a < (1u << n); ++a) expect[a] = tf[tc[a] ? a : nearest(tc, a, n)];
    EXPECT_EQ(table(m, con, n), expect);
    EXPECT_EQ(m.bdd_and(con, c), m.bdd_and(f, c));
    const Edge res = k(m.restrict(f, c));
    const TT tr = table(m, res, n);
    // restrict must agree with f on c, lie above f and c, and lie below f or not c.
    EXPECT_EQ(tr & tc, tf & tc);
    EXPECT_TRUE(((tf & tc) & ~tr).none());           // f and c <= restrict
    EXPECT_TRUE((tr & ~(tf | (~tc & all))).none());  // restrict <= f or not c
    // restrict never adds variables to f's support.
    EXPECT_TRUE(m.bdd_leq(m.support(res), m.support(f)) || m.support(res) == m.one() ||
                m.literal_set_intersection(m.support(res), m.support(f)) == m.support(res));
    // The intersection equals the support of the restrict result only when every variable of that
    // result is also in f's support.
    EXPECT_EQ(m.literal_set_intersection(m.support(res), m.support(f)), m.support(res));
  }
  Keep k(m);
  const Edge x = m.ith_var(0), y = m.ith_var(1);
  // Corner cases: constraining x by itself gives one, and by its negation gives zero. y does not
  // affect x, so restrict leaves x alone. Under x and y, y is always true.
  EXPECT_EQ(m.constrain(x, x), m.one());
  EXPECT_EQ(m.constrain(x, ddcore::negate(x)), m.zero());
  EXPECT_EQ(m.restrict(x, y), x);
  EXPECT_EQ(m.constrain(y, k(m.bdd_and(x, y))), m.one());
}

// ADDs are read with the same walker; a complement only flips a leaf of the BDD kind.
double add_eval(const Manager& m, Edge f, unsigned a) { return eval(m, f, a); }

// The same Shannon expansion as from_table, with ADD constants at the leaves and add_ite on ADD
// variables.
Edge add_from(Manager& m, const std::vector<double>& values, int n, int i = 0, unsigned a = 0) {
  if (i == n) return m.add_const(values[a]);
  const Edge hi = add_from(m, values, n, i + 1, a | 1u << i);
  const Edge lo = add_from(m, values, n, i + 1, a);
  return m.add_ite(m.add_ith_var(i), hi, lo);
}

// The apply callback returns a result only for two constants. kNull asks for further recursion.
// Addition commutes, so the pair is put in edge order and (f, g) and (g, f) lead to the same call;
// the check of sum against g plus f relies on this.
Edge plus_op(Manager& m, Edge* f, Edge* g, void*) {
  if (m.is_constant(*f) && m.is_constant(*g)) return m.add_const(m.value(*f) + m.value(*g));
  if (*g < *f) std::swap(*f, *g);
  return ddcore::kNull;
}
// Subtraction does not commute, so the operands keep their order.
Edge minus_op(Manager& m, Edge* f, Edge* g, void*) {
  if (m.is_constant(*f) && m.is_constant(*g)) return m.add_const(m.value(*f) - m.value(*g));
  return ddcore::kNull;
}

TEST_F(Core, AddOperationsMatchTables) {
  const int n = 6;
  for (int round = 0; round < 30; ++round) {
    Keep k(m);
    std::vector<double> vf(1u << n), vg(1u << n);
    // vf takes values from -1 to spread - 2 and vg from 0 to spread - 1.
    const int spread = 1 + static_cast<int>(rng() % 4);
    for (auto& v : vf) v = static_cast<int>(rng() % spread) - 1;
    for (auto& v : vg) v = static_cast<int>(rng() % spread);
    const Edge f = k(add_from(m, vf, n)), g = k(add_from(m, vg, n));
    const TT tc = random_table(rng, n);
    const Edge c = k(from_table(m, tc, n));
    const Edge c01 = k(m.bdd_to_add(c));
    std::set<double> leaves(vf.begin(), vf.end());
    // An ADD has one leaf per distinct value, so the leaf count equals the number of distinct
    // entries in vf.
    EXPECT_EQ(m.count_leaves(f), leaves.size());
    // Each operator gets its own tag, kFirstUserTag or the next one.
    const Edge sum = k(m.add_apply(ddcore::kFirstUserTag, plus_op, nullptr, f, g));
    const Edge diff = k(m.add_apply(ddcore::kFirstUserTag + 1, minus_op, nullptr, f, g));
    EXPECT_EQ(sum, m.add_apply(ddcore::kFirstUserTag, plus_op, nullptr, g, f));
    const Edge ite = k(m.add_ite(c01, f, g));
    bool all_same = true, any = false;
    double seen = 0;
    for (unsigned a = 0; a < (1u << n); ++a) {
      EXPECT_EQ(add_eval(m, f, a), vf[a]);
      EXPECT_EQ(add_eval(m, c01, a), tc[a] ? 1.0 : 0.0);
      EXPECT_EQ(add_eval(m, sum, a), vf[a] + vg[a]);
      EXPECT_EQ(add_eval(m, diff, a), vf[a] - vg[a]);
      EXPECT_EQ(add_eval(m, ite, a), tc[a] ? vf[a] : vg[a]);
      if (tc[a]) {
        if (any && vf[a] != seen) all_same = false;
        seen = vf[a];
        any = true;
      }
      // ADDs built from constants and add_ite carry no complement on the root edge.
      EXPECT_FALSE(ddcore::is_complemented(f));
    }
    // With the care set one, the result is f itself when f is constant, and kNonConstant
    // otherwise.
    EXPECT_EQ(m.add_eval_const(m.one(), f), m.is_constant(f) ? f : ddcore::kNonConstant);
    const Edge ec = m.add_eval_const(c01, f);
    // With an empty care set, the result is plus_infinity unless f is constant. If f takes one
    // value on the care set, the result is that constant; otherwise it is kNonConstant.
    if (!any)
      EXPECT_EQ(m.is_constant(f) ? f : m.plus_infinity(), ec);
    else if (all_same)
      EXPECT_EQ(ec, m.add_const(seen));
    else
      EXPECT_EQ(ec, ddcore::kNonConstant);
    std::set<double> ite_values;
    for (unsigned a = 0; a < (1u << n); ++a) ite_values.insert(tc[a] ? vf[a] : vg[a]);
    const Edge ic = m.add_ite_constant(c01, f, g);
    // add_ite_constant gives a constant only when the ite takes a single value on every row.
    if (ite_values.size() == 1)
      EXPECT_EQ(ic, m.add_const(*ite_values.begin()));
    else
      EXPECT_EQ(ic, ddcore::kNonConstant);
    // Permuting an ADD.
    std::vector<int> perm(kMax);
    for (int i = 0; i < kMax; ++i) perm[i] = i;
    std::shuffle(perm.begin(), perm.begin() + n, rng);
    const Edge p = k(m.add_permute(f, perm));
    for (unsigned a = 0; a < (1u << n); ++a) {
      unsigned b = 0;
      // As in the BDD case, variable i of f reads bit perm[i] of the row.
      for (int i = 0; i < n; ++i) b |= (a >> perm[i] & 1) << i;
      EXPECT_EQ(add_eval(m, p, a), vf[b]);
    }
    // Cofactor of an ADD by a cube.
    const Edge cube = k(m.bdd_and(m.ith_var(1), ddcore::negate(m.ith_var(3))));
    const Edge cf = k(m.cofactor(f, cube));
    // The cube fixes x1 = 1 and x3 = 0, so each row reads vf with bit 1 set (|2) and bit 3 cleared
    // (&~8).
    for (unsigned a = 0; a < (1u << n); ++a) EXPECT_EQ(add_eval(m, cf, a), vf[(a | 2u) & ~8u]);
  }
}

// Cube entries 0, 1 and 2 print as '0', '1' and '-' for the first n variables.
std::string cube_text(const std::vector<int>& cube, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "01-"[cube[i]];
  return s;
}

TEST_F(Core, CubeWalkIsElseFirstAndCoversTheFunction) {
  Keep k(m);
  const Edge x0 = m.ith_var(0), x1 = m.ith_var(1), x2 = m.ith_var(2);
  struct Case {
    Edge f;
    std::vector<std::string> cubes;
  };
  // Each walk takes the else branch first: for x0 or x1, the cube with x0 = 0 and x1 = 1 comes
  // before x0 = 1. one gives the all-free cube, and zero gives no cube at all.
  const std::vector<Case> cases = {
      {m.one(), {"---"}},
      {m.zero(), {}},
      {x0, {"1--"}},
      {ddcore::negate(x1), {"-0-"}},
      {k(m.bdd_or(x0, x1)), {"01-", "1--"}},
      {k(m.bdd_xor(x0, x2)), {"0-1", "1-0"}},
      {k(m.bdd_ite(x0, x1, x2)), {"0-1", "11-"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    m.for_each_cube(c.f, [&](const std::vector<int>& cube, Edge leaf) {
      EXPECT_EQ(leaf, m.one());
      got.push_back(cube_text(cube, 3));
    });
    EXPECT_EQ(got, c.cubes);
  }
  // ADD: paths to 0.0 skipped, leaves reported.
  const Edge a =
      k(m.add_ite(m.add_ith_var(0), m.add_const(3), m.add_ite(m.add_ith_var(1), m.add_const(5), m.add_zero())));
  std::vector<std::pair<std::string, double>> got;
  m.for_each_cube(
      a, [&](const std::vector<int>& cube, Edge leaf) { got.emplace_back(cube_text(cube, 3), m.value(leaf)); });
  // Paths ending in the 0.0 leaf are left out, and each cube is reported with its leaf value.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, double>>{{"01-", 5}, {"1--", 3}}));
  // Random functions: the cubes are disjoint and cover f.
  for (int round = 0; round < 10; ++round) {
    const int n = 8;
    const TT tf = random_table(rng, n);
    const Edge f = k(from_table(m, tf, n));
    TT cover;
    m.for_each_cube(f, [&](const std::vector<int>& cube, Edge) {
      for (unsigned x = 0; x < (1u << n); ++x) {
        bool in = true;
        for (int i = 0; i < n; ++i)
          if (cube[i] != 2 && static_cast<unsigned>(cube[i]) != (x >> i & 1)) in = false;
        if (in) {
          // A row covered twice would mean overlapping cubes. The final comparison checks that the
          // cubes cover exactly the true rows.
          EXPECT_FALSE(cover[x]);
          cover[x] = true;
        }
      }
    });
    EXPECT_EQ(cover, tf);
  }
  // A callback that throws leaves the manager usable.
  EXPECT_THROW(m.for_each_cube(x0, [](const std::vector<int>&, Edge) { throw 42; }), int);
  // The callback's exception reaches the caller, and afterwards the manager no longer reports a
  // walk in progress.
  EXPECT_FALSE(m.walking());
}

TEST_F(Core, StressWithDroppedReferencesAndCollections) {
  const int n = 10;
  struct Held {
    Edge e;
    TT t;
  };
  std::vector<Held> pool;
  auto hold = [&](Edge e, const TT& t) {
    ASSERT_NE(e, ddcore::kNull);
    m.ref(e);
    pool.push_back({e, t});
  };
  const TT all = mask_n(n);
  // The n variables are held first; the drop below never removes them.
  for (int i = 0; i < n; ++i) hold(m.ith_var(i), var_table(i, n));
  for (int step = 0; step < 3000; ++step) {
    const Held a = pool[rng() % pool.size()], b = pool[rng() % pool.size()];
    switch (rng() % 5) {
      case 0:
        hold(m.bdd_and(a.e, b.e), a.t & b.t);
        break;
      case 1:
        hold(m.bdd_or(a.e, ddcore::negate(b.e)), a.t | (~b.t & all));
        break;
      case 2:
        hold(m.bdd_xor(a.e, b.e), a.t ^ b.t);
        break;
      case 3: {
        // The two drawn bits may coincide, so the cube has one or two variables.
        const unsigned vars = 1u << (rng() % n) | 1u << (rng() % n);
        const Edge cube = positive_cube(m, vars, n);
        hold(m.exist_abstract(a.e, cube), exists(a.t, vars, n));
        break;
      }
      default: {
        // Drop a random handle.
        const std::size_t i = n + rng() % (pool.size() - n + 1);
        // i runs from n to pool.size(), and i == pool.size() means nothing is dropped. For
        // example, with only the n variables held, i is always n and no handle goes.
        if (i < pool.size()) {
          m.deref(pool[i].e);
          pool.erase(pool.begin() + static_cast<long>(i));
        }
      }
    }
    // Every 500 steps, a collection runs, the manager is checked, and every held edge is compared
    // with its table. Unreferenced results from the steps above may be freed here.
    if (step % 500 == 499) {
      m.collect();
      std::string report;
      ASSERT_EQ(m.check(&report), 0) << report;
      for (const Held& h : pool) ASSERT_EQ(table(m, h.e, n), h.t);
    }
  }
  EXPECT_GT(m.collections(), 0u);
  for (const Held& h : pool) m.deref(h.e);
}

TEST(CoreMemory, OperationsFailWithNullPastTheLimitAndTheManagerStaysSound) {
  // The limit is 16 MiB.
  const std::size_t limit = 16u << 20;
  Manager m(limit);
  // OR of x_i and x_(i+n) under the order x_0 .. x_(2n-1) needs 2^n nodes.
  const int n = 22;
  Edge f = m.zero();
  // The constant is referenced so that the deref of f in the loop applies the same way to every
  // value f takes.
  m.ref(f);
  bool failed = false;
  for (int i = 0; i < n && !failed; ++i) {
    // Step i adds x_i and x_(i+n). With x_i above x_(i+n) in the order, the OR needs 2^i nodes,
    // and with n = 22 it goes past the limit.
    const Edge g = m.bdd_or(f, m.bdd_and(m.ith_var(i), m.ith_var(i + n)));
    if (g == ddcore::kNull) {
      failed = true;
    } else {
      // The new result is referenced before the old one is released, so nodes they share stay
      // alive. When an operation fails, f keeps the last successful result.
      m.ref(g);
      m.deref(f);
      f = g;
    }
  }
  EXPECT_TRUE(failed);
  // After a failed operation, memory use stays within the limit, the manager passes check, and
  // after a collection it can build new diagrams again.
  EXPECT_LE(m.memory_in_use(), limit);
  std::string report;
  EXPECT_EQ(m.check(&report), 0) << report;
  m.deref(f);
  m.collect();
  EXPECT_EQ(m.check(&report), 0) << report;
  EXPECT_NE(m.bdd_and(m.ith_var(0), m.ith_var(1)), ddcore::kNull);
}

}  // namespace
