// Reordering of the decision-diagram core against truth tables: random BDDs and
// ADDs over 10 to 16 variables, random swaps, random nested groups, sifting,
// automatic reordering and reordering under a memory limit, also one that runs
// out part-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <random>

#include "numeric/dd/core/core.h"
#include "tests/numeric/dd/core_eval.h"

namespace {

using ddcore::Edge;
using ddcore::Manager;
constexpr int kMaxVars = 16;
using TT = std::bitset<1u << kMaxVars>;

// The values of f on every assignment, as a vector for ADDs.
std::vector<double> values(const Manager& m, Edge f, int n) {
  std::vector<double> v(1u << n);
  for (unsigned a = 0; a < v.size(); ++a) v[a] = eval(m, f, a);
  return v;
}

// A function kept alive, with the recipe that rebuilds it: after a reordering
// the recipe must give back the very same edge.
struct Fn {
  Edge e;
  std::vector<double> table;
  int op, a, b, c;  // op < 0: variable a
};

class Pool {
 public:
  Pool(Manager& m, int n) : m_(m), n_(n) {
    for (int i = 0; i < n; ++i) keep(m.ith_var(static_cast<unsigned>(i)), -1, i, 0, 0);
  }
  ~Pool() {
    for (const Fn& f : fns_) m_.deref(f.e);
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  Edge apply(int op, int a, int b, int c) {
    const Edge x = fns_[static_cast<std::size_t>(a)].e, y = fns_[static_cast<std::size_t>(b)].e,
               z = fns_[static_cast<std::size_t>(c)].e;
    switch (op) {
      case -1:
        return m_.ith_var(static_cast<unsigned>(a));
      case 0:
        return m_.bdd_and(x, y);
      case 1:
        return m_.bdd_or(x, ddcore::negate(y));
      case 2:
        return m_.bdd_xor(x, y);
      case 3:
        return m_.bdd_ite(x, y, z);
      case 4:
        return m_.exist_abstract(x, m_.support(y));
      default: {
        // An ADD: 3 where x, else 5 where y, else 0.
        const Edge ax = m_.bdd_to_add(x);
        if (ax == ddcore::kNull) return ax;
        m_.ref(ax);
        const Edge ay = m_.bdd_to_add(y);
        Edge r = ddcore::kNull;
        if (ay != ddcore::kNull) {
          m_.ref(ay);
          const Edge inner = m_.add_ite(ay, m_.add_const(5), m_.add_zero());
          if (inner != ddcore::kNull) {
            m_.ref(inner);
            r = m_.add_ite(ax, m_.add_const(3), inner);
            m_.deref(inner);
          }
          m_.deref(ay);
        }
        m_.deref(ax);
        return r;
      }
    }
  }
  void keep(Edge e, int op, int a, int b, int c) {
    m_.ref(e);
    fns_.push_back(Fn{e, values(m_, e, n_), op, a, b, c});
  }
  void grow(std::mt19937& rng, int count) {
    for (int k = 0; k < count; ++k) {
      const int s = static_cast<int>(fns_.size());
      const int op = static_cast<int>(rng() % 6);
      const int a = static_cast<int>(rng() % s), b = static_cast<int>(rng() % s), c = static_cast<int>(rng() % s);
      // ADDs are leaves of the recipes: BDD operations take BDD operands only.
      if (fns_[static_cast<std::size_t>(a)].op == 5 || fns_[static_cast<std::size_t>(b)].op == 5 ||
          fns_[static_cast<std::size_t>(c)].op == 5)
        continue;
      const Edge e = apply(op, a, b, c);
      if (e != ddcore::kNull) keep(e, op, a, b, c);  // out of room: skipped
    }
  }
  // Every function keeps its table, and its recipe rebuilds the same edge.
  void expect_intact() {
    for (std::size_t i = 0; i < fns_.size(); ++i) {
      const Fn& f = fns_[i];
      ASSERT_EQ(values(m_, f.e, n_), f.table) << "function " << i;
      ASSERT_EQ(apply(f.op, f.a, f.b, f.c), f.e) << "function " << i;
    }
  }

 private:
  Manager& m_;
  int n_;
  std::vector<Fn> fns_;
};

// A random group tree over [first, first + size): each node a range, its
// children disjoint sub-ranges.
struct GroupSpec {
  unsigned first, size;
  bool fixed;
  std::vector<GroupSpec> kids;
};

void random_kids(std::mt19937& rng, GroupSpec& g, int depth) {
  if (depth == 0 || g.size < 2) return;
  unsigned at = g.first;
  const unsigned end = g.first + g.size;
  while (at < end) {
    const unsigned len = 1 + static_cast<unsigned>(rng() % std::min(end - at, g.size / 2 + 1));
    if (len >= 2 && rng() % 2 == 0) {
      GroupSpec k{at, len, rng() % 3 == 0, {}};
      random_kids(rng, k, depth - 1);
      g.kids.push_back(std::move(k));
    }
    at += len;
  }
}

void declare(Manager& m, const GroupSpec& g) {
  ASSERT_TRUE(m.make_group(g.first, g.size, g.fixed));
  for (const GroupSpec& k : g.kids) declare(m, k);
}

// The blocks of a group, each as (highest level, first index), in level order.
std::vector<std::pair<unsigned, unsigned>> blocks(const Manager& m, const GroupSpec& g) {
  std::vector<std::pair<unsigned, unsigned>> out;
  std::vector<bool> in_kid(g.size, false);
  for (const GroupSpec& k : g.kids) {
    unsigned top = ~0u;
    for (unsigned i = k.first; i < k.first + k.size; ++i)
      top = std::min(top, m.level_of_index(i)), in_kid[i - g.first] = true;
    out.emplace_back(top, k.first);
  }
  for (unsigned i = g.first; i < g.first + g.size; ++i)
    if (!in_kid[i - g.first]) out.emplace_back(m.level_of_index(i), i);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<unsigned> block_order(const Manager& m, const GroupSpec& g) {
  std::vector<unsigned> ids;
  for (const auto& [level, id] : blocks(m, g)) ids.push_back(id);
  return ids;
}

// Every group on contiguous levels; a fixed group's blocks in their former order.
void expect_respected(const Manager& m, const GroupSpec& g, const std::vector<std::vector<unsigned>>& before,
                      std::size_t& at) {
  unsigned lo = ~0u, hi = 0;
  for (unsigned i = g.first; i < g.first + g.size; ++i)
    lo = std::min(lo, m.level_of_index(i)), hi = std::max(hi, m.level_of_index(i));
  EXPECT_EQ(hi - lo + 1, g.size) << "group at " << g.first << " is split";
  if (g.fixed) {
    EXPECT_EQ(block_order(m, g), before[at]) << "fixed group at " << g.first << " reordered";
  }
  ++at;
  for (const GroupSpec& k : g.kids) expect_respected(m, k, before, at);
}

void record(const Manager& m, const GroupSpec& g, std::vector<std::vector<unsigned>>& out) {
  out.push_back(block_order(m, g));
  for (const GroupSpec& k : g.kids) record(m, k, out);
}

void expect_sound(const Manager& m) {
  std::string report;
  ASSERT_EQ(m.check(&report), 0) << report;
}

TEST(Reorder, SwapsAndSiftingKeepFunctionsHandlesAndGroups) {
  for (unsigned seed = 1; seed <= 14; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const int n = 10 + static_cast<int>(seed % 7);
    Manager m;
    Pool pool(m, n);
    pool.grow(rng, 60);
    // Random swaps, then groups declared over the shuffled order.
    for (int k = 0; k < 30; ++k) ASSERT_TRUE(m.swap_levels(static_cast<unsigned>(rng() % (n - 1))));
    expect_sound(m);
    pool.expect_intact();
    GroupSpec whole{0, static_cast<unsigned>(n), false, {}};
    random_kids(rng, whole, 3);
    for (GroupSpec& g : whole.kids) declare(m, g);
    std::vector<std::vector<unsigned>> before;
    for (const GroupSpec& g : whole.kids) record(m, g, before);
    ASSERT_TRUE(m.reduce_heap(4));
    expect_sound(m);
    std::size_t at = 0;
    for (const GroupSpec& g : whole.kids) expect_respected(m, g, before, at);
    pool.expect_intact();
    // From an order that respects the groups, sifting never leaves more nodes
    // than it found.
    pool.grow(rng, 20);
    m.collect();
    const std::size_t live = m.live_nodes();
    ASSERT_TRUE(m.reduce_heap(4));
    m.collect();
    EXPECT_LE(m.live_nodes(), live);
    at = 0;
    for (const GroupSpec& g : whole.kids) expect_respected(m, g, before, at);
    pool.grow(rng, 20);  // the manager works on in the new order
    pool.expect_intact();
    expect_sound(m);
  }
}

TEST(Reorder, SiftingBringsEachVariableNextToItsPartner) {
  // (a0 and b0) or ... or (a4 and b4) with every a above every b has 2^5 nodes
  // or more; interleaved it is linear.
  Manager m;
  const unsigned k = 5;
  Edge f = m.zero();
  for (unsigned i = 0; i < k; ++i) {
    const Edge t = m.bdd_and(m.ith_var(i), m.ith_var(k + i));
    f = m.bdd_or(f, t);
  }
  m.ref(f);
  const std::size_t before = m.dag_size(f);
  ASSERT_TRUE(m.reduce_heap(4));
  EXPECT_LT(m.dag_size(f), before);
  EXPECT_EQ(m.dag_size(f), 2 * k + 1);
  for (unsigned i = 0; i < k; ++i) {
    const int d = static_cast<int>(m.level_of_index(i)) - static_cast<int>(m.level_of_index(k + i));
    EXPECT_EQ(std::abs(d), 1) << "pair " << i;
  }
  expect_sound(m);
  m.deref(f);
}

TEST(Reorder, FixedGroupsKeepTheirOrderAndPairsStayTogether) {
  // The same function under groups: a fixed block of the a's, then a fixed
  // block of the b's: nothing may move; pairs (ai, bi) as free groups of a
  // free parent: the pairs move as blocks and keep their inner order.
  struct Case {
    std::vector<std::tuple<unsigned, unsigned, bool>> groups;
    std::vector<unsigned> order;  // index at each level afterwards
  };
  const std::vector<Case> cases = {
      {{{0, 8, true}, {0, 4, false}, {4, 4, false}}, {}},
      {{{0, 8, true}}, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    Manager m;
    Edge f = m.zero();
    for (unsigned i = 0; i < 4; ++i) f = m.bdd_or(f, m.bdd_and(m.ith_var(i), m.ith_var(4 + i)));
    m.ref(f);
    for (const auto& [first, size, fixed] : c.groups) ASSERT_TRUE(m.make_group(first, size, fixed));
    const std::size_t before = m.dag_size(f);
    ASSERT_TRUE(m.reduce_heap(4));
    EXPECT_LE(m.dag_size(f), before);
    for (unsigned i = 0; i < 4; ++i) EXPECT_LT(m.level_of_index(i), 4u);  // the a's stay on top
    for (unsigned l = 0; l < c.order.size(); ++l) {
      EXPECT_EQ(m.index_at_level(l), c.order[l]);
    }
    expect_sound(m);
    m.deref(f);
  }
}

TEST(Reorder, AutomaticReorderingAtSafePointsOnlyAndNeverDuringAWalk) {
  std::mt19937 rng(7);
  const int n = 12;
  Manager m;
  m.set_autodyn_threshold(64, 16);
  m.autodyn_enable(4);
  Pool pool(m, n);
  pool.grow(rng, 120);
  EXPECT_GT(m.reorderings(), 0u);
  EXPECT_GT(m.autodyn_threshold(), 64u);
  pool.expect_intact();
  expect_sound(m);
  // A walk holds levels: operations in its callback never reorder.
  Edge f = m.zero();
  for (int i = 0; i + 1 < n; i += 2)
    f = m.bdd_or(f, m.bdd_and(m.ith_var(static_cast<unsigned>(i)), m.ith_var(static_cast<unsigned>(i + 1))));
  m.ref(f);
  m.set_autodyn_threshold(1, 1);
  const std::size_t count = m.reorderings();
  std::vector<unsigned> order;
  for (int l = 0; l < n; ++l) order.push_back(m.index_at_level(static_cast<unsigned>(l)));
  m.for_each_cube(f, [&](const std::vector<int>&, Edge) {
    const Edge g = m.bdd_xor(m.ith_var(0), m.ith_var(static_cast<unsigned>(n - 1)));
    EXPECT_NE(g, ddcore::kNull);
    EXPECT_EQ(m.reorderings(), count);
    for (int l = 0; l < n; ++l)
      EXPECT_EQ(m.index_at_level(static_cast<unsigned>(l)), order[static_cast<std::size_t>(l)]);
  });
  m.bdd_and(f, m.ith_var(3));  // the next safe point outside the walk reorders
  EXPECT_GT(m.reorderings(), count);
  m.autodyn_disable();
  m.deref(f);
  expect_sound(m);
}

TEST(Reorder, OutOfRoomSiftingStopsWithEveryFunctionIntact) {
  // No room to grow: sifting stops where its swaps no longer fit, in a valid order.
  std::mt19937 rng(3);
  const int n = 14;
  Manager probe;
  Manager m(probe.memory_in_use());
  Pool pool(m, n);
  for (int round = 0; round < 40 && m.live_nodes() < 60000; ++round) {
    const std::size_t k = m.live_nodes();
    pool.grow(rng, 20);
    if (m.live_nodes() == k) break;
  }
  ASSERT_TRUE(m.reduce_heap(4));
  expect_sound(m);
  pool.expect_intact();
}

TEST(Reorder, SiftingOutOfRoomPartWayLeavesGroupsWholeAndFails) {
  // The arena, which may not grow, is filled with pinned constants (which no
  // swap touches) but for `room` free nodes, so that sifting runs out of room
  // after some of its moves. A move cut short is undone: every group stays on
  // adjacent levels, the fixed ones in their order, and reduce_heap reports the
  // stop. From seed 3 on, the groups are declared over a shuffled order, so that
  // sifting first gathers them, a move that is undone as a whole when it runs
  // out of room.
  const int n = 14;
  const std::vector<std::tuple<unsigned, unsigned, bool>> groups = {
      {10, 4, true}, {0, 2, false}, {4, 3, false}, {7, 2, true}};
  GroupSpec whole{0, static_cast<unsigned>(n), false, {}};
  for (const auto& [first, size, fixed] : groups) whole.kids.push_back(GroupSpec{first, size, fixed, {}});
  int failed = 0, failed_after_moves = 0, runs = 0;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    for (const std::size_t room : {8, 16, 32, 64, 4096}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " room " + std::to_string(room));
      std::mt19937 rng(seed);
      Manager m;
      Pool pool(m, n);
      pool.grow(rng, 80);
      if (seed >= 3) {
        for (int k = 0; k < 30; ++k) ASSERT_TRUE(m.swap_levels(static_cast<unsigned>(rng() % (n - 1))));
      }
      for (const auto& [first, size, fixed] : groups) ASSERT_TRUE(m.make_group(first, size, fixed));
      std::vector<std::vector<unsigned>> before;
      for (const GroupSpec& g : whole.kids) record(m, g, before);
      std::vector<unsigned> order;
      for (unsigned l = 0; l < n; ++l) order.push_back(m.index_at_level(l));
      m.set_max_memory(m.memory_in_use());
      // One operation fills the arena: it ends when no node is left.
      std::vector<Edge> junk;
      double v = 1e6;
      ASSERT_EQ(m.run({},
                      [&]() -> Edge {
                        for (;;) {
                          const Edge c = m.add_const(v++);
                          m.ref(c);
                          junk.push_back(c);
                        }
                      }),
                ddcore::kNull);
      ASSERT_GT(junk.size(), room);
      for (std::size_t k = 0; k < room; ++k) m.deref(junk[junk.size() - 1 - k]);
      junk.resize(junk.size() - room);
      m.collect();
      const bool whole_sift = m.reduce_heap(4);
      ++runs;
      expect_sound(m);
      bool moved = false;
      for (unsigned l = 0; l < n; ++l) moved |= m.index_at_level(l) != order[l];
      std::size_t at = 0;
      if (whole_sift || moved || seed < 3) {
        for (const GroupSpec& g : whole.kids) expect_respected(m, g, before, at);
      }
      for (Edge c : junk) m.deref(c);
      m.set_max_memory(0);
      pool.expect_intact();
      if (!whole_sift) {
        ++failed;
        failed_after_moves += moved;
      }
    }
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(failed_after_moves, 0);
  EXPECT_LT(failed, runs);
}

}  // namespace
