// Node memory: node sharing, memo slots, marks and garbage collection.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <regex>

#include "tests/bdd/bdd_test_util.h"

using namespace bddtest;

namespace {

int next_var = 100000;
GBdd fresh_node() { return GBdd::ithvar(next_var++); }  // exactly one new node

struct Collection {
  int percent;
  long long freed, slots;
  std::string log;
};

Collection verbose_collection(const std::function<void()>& run) {
  const int previous = GBdd::set_verbose(1);
  ::testing::internal::CaptureStderr();
  run();
  Collection c{-1, -1, -1, ::testing::internal::GetCapturedStderr()};
  GBdd::set_verbose(previous);
  std::smatch m;
  if (std::regex_search(c.log, m, std::regex("done : ([0-9]+)% \\(([0-9]+) on ([0-9]+)\\)\n")))
    c = Collection{std::stoi(m[1]), std::stoll(m[2]), std::stoll(m[3]), c.log};
  return c;
}

TEST(NodeMemory, EqualChildrenMakeNoNode) {
  const GBdd g = GBdd::bdd_and(GBdd::ithvar(3), GBdd::nithvar(8)), x1 = GBdd::ithvar(1);
  const std::int64_t before = GBdd::nb_allocated_nodes();
  EXPECT_EQ(GBdd::ite_var(1, g, g), g);
  EXPECT_EQ(GBdd::ite(x1, g, g), g);
  EXPECT_EQ(GBdd::nb_allocated_nodes(), before);
}

TEST(NodeMemory, ComplementedChildrenShareTheNode) {
  const GBdd t = GBdd::bdd_or(GBdd::ithvar(4), GBdd::ithvar(6)), e = GBdd::ithvar(5), x2 = GBdd::ithvar(2);
  const GBdd plain = GBdd::ite_var(2, t, e);
  const std::int64_t before = GBdd::nb_allocated_nodes();
  const GBdd negated = GBdd::ite_var(2, !t, !e);
  EXPECT_EQ(GBdd::nb_allocated_nodes(), before);
  EXPECT_EQ(negated, !plain);
}

// ite_var is ite on the literal of its variable: the literal is made (and
// counted) even when the result does not contain it; so are the literals of
// the variables that shift and smooth put on top.
TEST(NodeMemory, IteVarMakesTheLiteralOfItsVariable) {
  const GBdd g = GBdd::ithvar(next_var + 50), x = GBdd::ithvar(next_var + 51);
  const GBdd pair = GBdd::bdd_and(g, x);
  const int v = next_var;
  next_var += 100;
  std::int64_t before = GBdd::nb_allocated_nodes();
  const GBdd r = GBdd::ite_var(v, g, GBdd::bdd_false());
  EXPECT_EQ(GBdd::nb_allocated_nodes(), before + 2);  // the literal and the result
  EXPECT_EQ(r, GBdd::bdd_and(GBdd::ithvar(v), g));
  before = GBdd::nb_allocated_nodes();
  EXPECT_EQ(GBdd::ite_var(v + 1, g, g), g);
  EXPECT_EQ(GBdd::nb_allocated_nodes(), before + 1);
  // pair is (v + 50) and (v + 51); shifted by 10, both literals and the new top node.
  before = GBdd::nb_allocated_nodes();
  const GBdd shifted = GBdd::shift(pair, 10);
  EXPECT_EQ(GBdd::nb_allocated_nodes(), before + 3);
  // smooth of (v + 80) and (v + 81) and (v + 82) by v + 81 puts v + 80 back on
  // top through ite_var; the collection frees the literal of v + 80.
  const GBdd z = GBdd::ithvar(v + 82), yz = GBdd::bdd_and(GBdd::ithvar(v + 81), z);
  const GBdd top = GBdd::ite_var(v + 80, yz, GBdd::bdd_false());
  GBdd::garbage_collect();
  before = GBdd::nb_allocated_nodes();
  const GBdd smoothed = GBdd::smooth(top, v + 81);
  EXPECT_EQ(GBdd::nb_allocated_nodes(), before + 2);
  EXPECT_EQ(smoothed, GBdd::bdd_and(GBdd::ithvar(v + 80), z));
}

TEST(NodeMemory, CollectionsKeepWhatHandlesReach) {
  const GBdd kept = GBdd::bdd_and(fresh_node(), fresh_node());
  const int v = kept.top_var();
  GBdd::garbage_collect();
  for (int i = 0; i < 3000; ++i) fresh_node();  // reuse every freed slot
  EXPECT_EQ(kept.top_var(), v);
  EXPECT_EQ(kept.then_part().top_var(), v + 1);
  EXPECT_EQ(kept.else_part(), GBdd::bdd_false());
}

// Fills the free list exactly, leaving `garbage` unreachable nodes, so that the
// next node triggers a collection that frees just those.
Collection collect_with_garbage(std::int64_t garbage_tenths_minus) {
  std::vector<GBdd> keep;
  for (int i = 0; i < 1000; ++i) keep.push_back(fresh_node());
  keep.clear();
  const Collection first = verbose_collection([] { GBdd::garbage_collect(); });
  const std::int64_t live = GBdd::total_size() - 1;  // the true leaf lies in no page
  const std::int64_t free_slots = first.slots - live;
  const std::int64_t garbage = first.slots / 10 - garbage_tenths_minus;
  EXPECT_GE(free_slots, garbage);
  for (std::int64_t i = 0; i < free_slots - garbage; ++i) keep.push_back(fresh_node());
  for (std::int64_t i = 0; i < garbage; ++i) fresh_node();
  Collection automatic = verbose_collection([&] { keep.push_back(fresh_node()); });
  EXPECT_EQ(automatic.slots, first.slots);
  EXPECT_EQ(automatic.freed, garbage);
  const Collection after = verbose_collection([] { GBdd::garbage_collect(); });
  automatic.slots = after.slots - first.slots;  // slots added by the automatic collection
  return automatic;
}

TEST(NodeMemory, CollectionFreeingTenPercentAddsNoPage) {
  const Collection c = collect_with_garbage(0);
  EXPECT_EQ(c.percent, 10);
  EXPECT_EQ(c.slots, 0);
}

TEST(NodeMemory, CollectionFreeingNinePercentAddsAPage) {
  const Collection c = collect_with_garbage(1);
  EXPECT_EQ(c.percent, 9);
  EXPECT_EQ(c.slots, kPageSize);
}

TEST(NodeMemory, VerboseCollectionMessages) {
  fresh_node();
  const Collection c = verbose_collection([] { GBdd::garbage_collect(); });
  EXPECT_TRUE(
      std::regex_match(c.log, std::regex("GBdd garbage collect \\.\\.\\. done : [0-9]+% \\([0-9]+ on [0-9]+\\)\n")))
      << c.log;
  EXPECT_EQ(c.slots % kPageSize, 0);
  EXPECT_GT(c.freed, 0);
}

TEST(MemoSlots, SlotZeroIsEmptiedAndSlotOneKeepsItsResult) {
  const GBdd f = GBdd::bdd_and(GBdd::ithvar(10), GBdd::ithvar(11));
  const int s0 = GBdd::new_stamp(), s1 = GBdd::new_stamp();
  ASSERT_NE(s0, s1);
  const int v = next_var;
  {
    const GBdd only_in_slot0 = fresh_node();
    const GBdd only_in_slot1 = GBdd::bdd_and(fresh_node(), fresh_node());
    GBdd::put_cache(f, 0, s0, only_in_slot0);
    GBdd::put_cache(!f, 1, s1, only_in_slot1);
    EXPECT_EQ(GBdd::get_cache(f, 0, s0), only_in_slot0);
    EXPECT_EQ(GBdd::get_cache(f, 0, s1), GBdd::undefined());   // other stamp
    EXPECT_EQ(GBdd::get_cache(!f, 0, s0), GBdd::undefined());  // other polarity
    EXPECT_EQ(GBdd::get_cache(f, 1, s1), GBdd::undefined());
  }
  GBdd::garbage_collect();
  for (int i = 0; i < 3000; ++i) fresh_node();
  EXPECT_EQ(GBdd::get_cache(f, 0, s0), GBdd::undefined());
  const GBdd kept = GBdd::get_cache(!f, 1, s1);
  ASSERT_NE(kept, GBdd::undefined());
  EXPECT_EQ(kept.top_var(), v + 1);
  EXPECT_EQ(kept.then_part().top_var(), v + 2);
  EXPECT_EQ(kept, GBdd::bdd_and(GBdd::ithvar(v + 1), GBdd::ithvar(v + 2)));
}

// Slot-1 memos may link nodes in any order: marking a long chain of them must
// not depend on the depth of the call stack.
TEST(MemoSlots, LongSlotOneChainsSurviveWithASmallStack) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        rlimit limit{};
        getrlimit(RLIMIT_STACK, &limit);
        limit.rlim_cur = 512 * 1024;
        setrlimit(RLIMIT_STACK, &limit);
        const int stamp = GBdd::new_stamp();
        const int first = next_var;
        const GBdd head = fresh_node();
        GBdd tail = head;
        for (int i = 0; i < 30000; ++i) {
          const GBdd next = fresh_node();
          GBdd::put_cache(tail, 1, stamp, next);
          tail = next;
        }
        tail = GBdd::bdd_true();
        GBdd::garbage_collect();
        int v = first;
        for (GBdd at = head; at != GBdd::undefined(); at = GBdd::get_cache(at, 1, stamp))
          if (at.top_var() != v++) std::exit(2);
        std::exit(v == first + 30001 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MemoSlots, LeavesAndUndefinedStoreNothing) {
  const int s = GBdd::new_stamp();
  GBdd::put_cache(GBdd::bdd_true(), 0, s, GBdd::ithvar(1));
  GBdd::put_cache(GBdd::leaf(0x1000), 1, s, GBdd::ithvar(1));
  GBdd::put_cache(GBdd::undefined(), 0, s, GBdd::ithvar(1));
  EXPECT_EQ(GBdd::get_cache(GBdd::bdd_true(), 0, s), GBdd::undefined());
  EXPECT_EQ(GBdd::get_cache(GBdd::leaf(0x1000), 1, s), GBdd::undefined());
  EXPECT_EQ(GBdd::get_cache(GBdd::undefined(), 0, s), GBdd::undefined());
}

TEST(Marks, PerPolarityUnderTheirKeyAndKeptByCollections) {
  const GBdd f = GBdd::bdd_or(GBdd::ithvar(20), GBdd::ithvar(21));
  const int key = GBdd::new_mark_key(), other = GBdd::new_mark_key();
  GBdd::put_mark(f, key, 42);
  GBdd::put_mark(!f, key, -7);
  EXPECT_EQ(GBdd::get_mark(f, key), 42);
  EXPECT_EQ(GBdd::get_mark(!f, key), -7);
  EXPECT_EQ(GBdd::get_mark(f, other), 0);
  EXPECT_EQ(GBdd::get_mark(GBdd::undefined(), key), 0);
  GBdd::garbage_collect();
  EXPECT_EQ(GBdd::get_mark(f, key), 42);
  GBdd::put_mark(f, other, 3);  // one mark per polarity: the new key replaces the old
  EXPECT_EQ(GBdd::get_mark(f, key), 0);
}

TEST(Counters, StampsAndKeysGrow) {
  const int s = GBdd::new_stamp(), k = GBdd::new_mark_key();
  EXPECT_EQ(GBdd::new_stamp(), s + 1);
  EXPECT_EQ(GBdd::new_mark_key(), k + 1);
  EXPECT_EQ(GBdd::set_verbose(0), 0);
}

}  // namespace
