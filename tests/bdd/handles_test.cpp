// Handles: the live list, containers of handles, constants and accessors.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/bdd/bdd_test_util.h"

using namespace bddtest;

namespace {

// A handle in static storage, created before main.
GBdd static_handle;

int error_count = 0;
// Counts handler calls instead of ending the process, so that a stray error shows up as a nonzero
// count.
void count_error() { ++error_count; }

// Number of handles in the live list, from the verbose listing.
int live_handles() {
  // set_verbose returns the previous level, which is restored once the listing has been read.
  const int previous = GBdd::set_verbose(1);
  ::testing::internal::CaptureStderr();
  GBdd::check_alive_list(nullptr);
  const std::string log = ::testing::internal::GetCapturedStderr();
  GBdd::set_verbose(previous);
  int count = 0;
  // Each handle appears once in the verbose listing as "ADDRESS: 0x"; the search restarts one
  // character after each hit.
  for (std::size_t at = log.find("ADDRESS: 0x"); at != std::string::npos; at = log.find("ADDRESS: 0x", at + 1)) ++count;
  return count;
}

// XOR of two distinct literals. For i < 400, the first variable is i % 40 and the offset 1 + i /
// 40 runs from 1 to 10, so all 400 functions differ; e.g. i = 41 gives x1 xor x3.
GBdd pair_function(int i) { return GBdd::bdd_xor(GBdd::ithvar(i % 40), GBdd::ithvar(i % 40 + 1 + i / 40)); }

TEST(Handles, VectorGrowsMovesAndSelfAssigns) {
  error_count = 0;
  GBdd::set_error_handler(count_error);
  const int before = live_handles();
  {
    std::vector<GBdd> v;
    // Growing the vector to 400 entries reallocates its storage several times, and each
    // reallocation moves the handles.
    for (int i = 0; i < 400; ++i) v.push_back(pair_function(i));  // reallocations move handles
    v.insert(v.begin() + 7, GBdd::ithvar(77));
    v.erase(v.begin() + 7);
    v.emplace(v.begin(), GBdd::bdd_true());
    v.erase(v.begin());
    for (auto& h : v) h = h;  // self-assignment
    auto& alias = v;
    v = alias;
    // The move leaves v in an unspecified state, and the copy assignment on the next line refills
    // it.
    std::vector<GBdd> moved = std::move(v);
    v = moved;
    std::swap(v[0], v[1]);
    std::swap(v[0], v[1]);
    // Shrinking destroys 390 handles in moved, so 400 in v plus 10 in moved are live: before +
    // 410.
    moved.resize(10);
    moved.shrink_to_fit();
    EXPECT_EQ(live_handles(), before + 400 + 10);
    GBdd::check_alive_list(nullptr);
    EXPECT_EQ(error_count, 0);

    // The temporaries in the churn loop become garbage, so later allocations reuse slots freed by
    // the collection. A vector handle missing from the live list would have lost its node and
    // would then compare unequal.
    GBdd::garbage_collect();
    // Churn so that freed slots are reused, then check every element.
    for (int i = 0; i < 2000; ++i) GBdd::bdd_and(GBdd::ithvar(3000 + i), GBdd::ithvar(3001 + i));
    for (int i = 0; i < 400; ++i) ASSERT_EQ(v[i], pair_function(i)) << i;
    for (int i = 0; i < 10; ++i) ASSERT_EQ(moved[i], pair_function(i)) << i;
  }
  // Leaving the scope destroys all 410 handles, and the count returns to the baseline.
  EXPECT_EQ(live_handles(), before);
  GBdd::set_error_handler(nullptr);
}

TEST(Handles, AssignmentCopiesTheEdgeOnly) {
  // Heap allocation lets each handle be destroyed at a chosen point.
  auto a = std::make_unique<GBdd>(GBdd::ithvar(5));
  auto b = std::make_unique<GBdd>();
  const int before = live_handles();
  *b = *a;
  // Both handles were already registered, so assigning one to the other adds no entry to the live
  // list.
  EXPECT_EQ(live_handles(), before);
  // Once a is gone, only b keeps the literal reachable through the collection.
  a.reset();
  GBdd::garbage_collect();
  EXPECT_EQ(*b, GBdd::ithvar(5));
  EXPECT_EQ(b->then_part(), GBdd::bdd_true());
}

TEST(Handles, StaticHandleSurvivesCollections) {
  static_handle = GBdd::bdd_and(GBdd::ithvar(900), GBdd::nithvar(901));
  GBdd::garbage_collect();
  // The 500 discarded literals refill freed slots, so a node lost by the static handle would be
  // overwritten.
  for (int i = 0; i < 500; ++i) GBdd::ithvar(5000 + i);
  GBdd::garbage_collect();
  EXPECT_EQ(static_handle.top_var(), 900);
  EXPECT_EQ(static_handle.then_part(), GBdd::nithvar(901));
}

TEST(Handles, CheckAliveListWarnsAboutTheGivenHandle) {
  GBdd h = GBdd::ithvar(1);
  ::testing::internal::CaptureStderr();
  GBdd::check_alive_list(&h);
  const std::string log = ::testing::internal::GetCapturedStderr();
  // 128 bytes hold the fixed warning text plus any formatted pointer.
  char expected[128];
  std::snprintf(expected, sizeof expected, "Gbdd Warning :\nGBdd reference %p already in alive list\n",
                static_cast<void*>(&h));
  EXPECT_EQ(log, expected);
}

TEST(Constants, NegationAndLiterals) {
  const GBdd T = GBdd::bdd_true(), F = GBdd::bdd_false(), x = GBdd::ithvar(3);
  EXPECT_EQ(!T, F);
  EXPECT_EQ(!F, T);
  EXPECT_EQ(!!x, x);
  EXPECT_EQ(GBdd::nithvar(3), !x);
  EXPECT_EQ(GBdd::bdd_and(x, !x), F);
  EXPECT_EQ(GBdd::bdd_xor(x, !x), T);
  EXPECT_TRUE(T.is_leaf() && T.is_boolean() && x.is_boolean() && !x.is_leaf());
  EXPECT_EQ(x.top_var(), 3);
  // Leaves report INT_MAX as their top variable, which places them below every real variable.
  EXPECT_EQ(T.top_var(), INT_MAX);
  EXPECT_EQ((!x).then_part(), F);
  EXPECT_EQ((!x).else_part(), T);
  // A leaf has no children, so its then-part is undefined; likewise a non-leaf has leaf value 0.
  EXPECT_EQ(T.then_part(), GBdd::undefined());
  EXPECT_EQ(x.leaf_value(), 0u);
}

TEST(Constants, IfThenElseShortcuts) {
  const GBdd f = GBdd::bdd_or(GBdd::ithvar(1), GBdd::ithvar(4));
  const GBdd g = GBdd::ite_var(2, GBdd::leaf(0x1000), GBdd::leaf(0x2000));
  EXPECT_EQ(GBdd::ite(f, GBdd::bdd_true(), GBdd::bdd_false()), f);
  EXPECT_EQ(GBdd::ite(f, GBdd::bdd_false(), GBdd::bdd_true()), !f);
  EXPECT_EQ(GBdd::ite(GBdd::bdd_true(), g, GBdd::leaf(0x3000)), g);
  EXPECT_EQ(GBdd::ite(f, g, g), g);
  EXPECT_EQ(GBdd::ite_var(7, g, g), g);
  // ite_var below the variables of its branches re-orders.
  const GBdd h = GBdd::ite_var(9, GBdd::ithvar(2), GBdd::ithvar(5));
  // Variable 9 comes after 2 in the order, so the result is rebuilt with 2 on top.
  EXPECT_EQ(h.top_var(), 2);
  EXPECT_EQ(h, GBdd::ite(GBdd::ithvar(9), GBdd::ithvar(2), GBdd::ithvar(5)));
}

TEST(Constants, LeavesAndEvaluation) {
  const GBddDatum wide = static_cast<GBddDatum>(0x123456789abcdef0ULL);
  EXPECT_EQ(GBdd::leaf(true_datum()), GBdd::bdd_true());
  EXPECT_EQ(GBdd::leaf(false_datum()), GBdd::bdd_false());
  EXPECT_EQ(GBdd::leaf(wide), GBdd::leaf(wide));
  EXPECT_EQ(GBdd::leaf(wide).leaf_value(), wide);
  EXPECT_FALSE(GBdd::leaf(wide).is_boolean());
  EXPECT_EQ(GBdd::bdd_false().leaf_value(), false_datum());

  // Traces: with only x1 true the result is the wide leaf; with only x3 true, x1 is false and x3
  // gives 7; with nothing true it falls through to false.
  const GBdd f = GBdd::ite_var(1, GBdd::leaf(wide), GBdd::ite_var(3, GBdd::leaf(7), GBdd::bdd_false()));
  EXPECT_EQ(f.eval([](int v) { return v == 1; }), wide);
  EXPECT_EQ(f.eval([](int v) { return v == 3; }), 7u);
  EXPECT_EQ(f.eval([](int) { return 0; }), false_datum());
  const GBdd g = !GBdd::bdd_and(GBdd::ithvar(0), GBdd::ithvar(2));
  // Every variable evaluates to 5, a nonzero value, so x0 and x2 hold and g is false.
  EXPECT_FALSE(g.eval_bool([](int) { return 5; }));
  EXPECT_TRUE(g.eval_bool([](int v) { return v == 0; }));
}

TEST(Constants, Sizes) {
  const GBdd x = GBdd::ithvar(3);
  EXPECT_EQ(GBdd::bdd_true().size(), 1);
  // A literal counts its node plus the true leaf, while tree_size counts only internal nodes.
  EXPECT_EQ(x.size(), 2);
  EXPECT_EQ(GBdd::leaf(0x1000).size(), 1);
  EXPECT_EQ(x.tree_size(), 1);
  EXPECT_EQ(GBdd::bdd_true().tree_size(), 0);
  // x0 xor x1 xor ... xor x39: 40 levels of 2 nodes, 2^40 - 1 paths.
  GBdd parity = GBdd::bdd_false();
  for (int v = 39; v >= 0; --v) parity = GBdd::bdd_xor(parity, GBdd::ithvar(v));
  EXPECT_EQ(parity.size(), 41);  // complement edges: one node per level
  // The count, 1099511627775, exceeds 32 bits, hence the 64-bit constant.
  EXPECT_EQ(parity.tree_size(), (std::int64_t{1} << 40) - 1);
  const GBdd list[] = {x, !x, GBdd::bdd_and(x, GBdd::ithvar(4)), GBdd::bdd_true()};
  // x and !x share one node, and x3 and x4 adds a top node plus a node for x4; with the true leaf
  // that makes 4.
  EXPECT_EQ(GBdd::shared_size(list, 4), 4);
  const std::int64_t before = GBdd::total_size();
  const GBdd fresh = GBdd::bdd_and(GBdd::ithvar(811), GBdd::ithvar(812));
  // The literal arguments are temporaries, so only the two nodes that fresh holds add to the
  // total.
  EXPECT_EQ(GBdd::total_size(), before + 2);
}

TEST(Constants, ImplicationAndSatisfiabilityShortcuts) {
  const GBdd T = GBdd::bdd_true(), F = GBdd::bdd_false(), x = GBdd::ithvar(2);
  EXPECT_TRUE(GBdd::test_impl(F, x));
  EXPECT_TRUE(GBdd::test_impl(x, T));
  EXPECT_FALSE(GBdd::test_impl(T, x));
  EXPECT_TRUE(GBdd::test_impl(x, x));
  EXPECT_FALSE(GBdd::test_and(x, !x));
  EXPECT_TRUE(GBdd::test_and(T, T));
  EXPECT_FALSE(GBdd::test_and(F, T));
}

TEST(Derived, CofactorAndQuantifierEdgeCases) {
  const GBdd T = GBdd::bdd_true(), F = GBdd::bdd_false();
  const GBdd f = GBdd::bdd_or(GBdd::bdd_and(GBdd::ithvar(2), GBdd::ithvar(5)), GBdd::nithvar(6));
  EXPECT_EQ(GBdd::constrain(f, T), f);
  EXPECT_EQ(GBdd::restrict(f, T), f);
  EXPECT_EQ(GBdd::constrain(f, f), T);
  EXPECT_EQ(GBdd::constrain(f, !f), F);
  // A care-set variable absent from f: restrict drops it, constrain keeps it.
  const GBdd x1 = GBdd::ithvar(1), k = GBdd::bdd_or(GBdd::ithvar(0), x1);
  EXPECT_EQ(GBdd::restrict(x1, k), x1);
  // Where x0 is false, the care set forces x1 true, so constrain yields true there and x1
  // elsewhere.
  EXPECT_EQ(GBdd::constrain(x1, k), GBdd::ite_var(0, x1, T));
  // No single value of x4 satisfies x4 for both choices, so forall gives false and exist gives
  // true.
  EXPECT_EQ(GBdd::forall(4, GBdd::ithvar(4)), F);
  EXPECT_EQ(GBdd::exist(4, GBdd::ithvar(4)), T);
  EXPECT_EQ(GBdd::forall(1, f), f);
  // Quantifying over true, the empty set of variables, leaves f unchanged.
  EXPECT_EQ(GBdd::forall(T, f), f);
  EXPECT_EQ(GBdd::forall_x2max(0, f), F);
  EXPECT_EQ(GBdd::forall_x2max(0, T), T);
  EXPECT_EQ(GBdd::support(T), F);
  EXPECT_EQ(GBdd::max_var(T), -1);
  EXPECT_EQ(GBdd::max_var(GBdd::bdd_and(GBdd::ithvar(3), GBdd::ithvar(7))), 7);
  EXPECT_EQ(GBdd::minimize_interval(F, f), F);
  EXPECT_EQ(GBdd::minimize_interval(f, T), T);
  // Constraining by false yields the undefined result.
  EXPECT_EQ(GBdd::constrain_td(f, F), GBdd::undefined());
  EXPECT_FALSE(GBdd::depends_on(T, 3));
  EXPECT_EQ(GBdd::pos_cofactor(GBdd::leaf(0x1000), 2), GBdd::leaf(0x1000));
  // The variable index of leaves is no variable of the diagram.
  EXPECT_EQ(GBdd::pos_cofactor(T, INT_MAX), T);
  EXPECT_EQ(GBdd::neg_cofactor(f, INT_MAX), f);
  EXPECT_EQ(GBdd::forall(INT_MAX, f), f);
  EXPECT_EQ(GBdd::exist(INT_MAX, F), F);
}

}  // namespace
