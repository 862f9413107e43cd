// Persistent ordered maps.
#include "numeric/containers/containers.h"
#include "numeric/base/failure.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using numeric::Mappe;

// Collects bindings in iter order, which the tests expect to be ascending by key.
template <class K, class V>
std::vector<std::pair<K, V>> bindings(const Mappe<K, V>& m) {
  std::vector<std::pair<K, V>> out;
  m.iter([&](const K& k, const V& v) { out.emplace_back(k, v); });
  return out;
}

// Prepending each key gives 1, 2, 3 only if fold visits 3 first, so this checks that fold runs
// from the largest key down. iter is checked to run upwards.
TEST(Mappe, FoldIsDescendingAndIterAscending) {
  Mappe<int, std::string> m = Mappe<int, std::string>().add(3, "c").add(1, "a").add(2, "b");
  const auto prepended = m.fold(
      [](const int& k, const std::string&, std::vector<int> acc) {
        acc.insert(acc.begin(), k);
        return acc;
      },
      std::vector<int>{});
  EXPECT_EQ(prepended, (std::vector<int>{1, 2, 3}));
  std::vector<int> iterated;
  m.iter([&](const int& k, const std::string&) { iterated.push_back(k); });
  EXPECT_EQ(iterated, (std::vector<int>{1, 2, 3}));
}

// The recorded order 50, 40, 30, 20, 10 shows that map applies f from the largest key down. mapi
// also passes the key, so 4 -> 40 becomes 44, and m keeps its old values.
TEST(Mappe, MapRunsFromTheLargestKeyAndKeepsKeys) {
  Mappe<int, int> m;
  for (int k : {5, 1, 4, 2, 3}) m = m.add(k, k * 10);
  std::vector<int> order;
  const Mappe<int, int> doubled = m.map([&](const int& v) {
    order.push_back(v);
    return v * 2;
  });
  EXPECT_EQ(order, (std::vector<int>{50, 40, 30, 20, 10}));
  EXPECT_EQ(bindings(doubled), (std::vector<std::pair<int, int>>{{1, 20}, {2, 40}, {3, 60}, {4, 80}, {5, 100}}));
  const Mappe<int, int> summed = m.mapi([](const int& k, const int& v) { return k + v; });
  EXPECT_EQ(summed.find(4), 44);
  EXPECT_EQ(m.find(4), 40);  // unchanged
}

// Two Tagged values with the same key compare equal. The next test uses this to see whether add
// keeps the old key object or the new one.
struct Tagged {
  int key;
  std::string tag;  // not part of the order
};
int compare(const Tagged& a, const Tagged& b) { return numeric::compare(a.key, b.key); }

// Re-adding key 1 with tag "new" replaces both the stored key and the value, leaving two bindings.
TEST(Mappe, AddingAnEqualKeyReplacesKeyAndValue) {
  const Mappe<Tagged, int> m = Mappe<Tagged, int>().add({1, "old"}, 10).add({2, "two"}, 2).add({1, "new"}, 20);
  const auto b = bindings(m);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].first.tag, "new");
  EXPECT_EQ(b[0].second, 20);
}

// Keys order as strings, so "ab" < "b" < "c". Removing an absent key gives an equal map. The
// original m still finds "ab" after m.remove("ab") because remove returns a new map.
TEST(Mappe, RemoveAndFind) {
  const Mappe<std::string, int> m = Mappe<std::string, int>().add("b", 2).add("ab", 1).add("c", 3);
  EXPECT_EQ(bindings(m.remove("zz")), bindings(m));
  EXPECT_EQ(bindings(m.remove("ab")), (std::vector<std::pair<std::string, int>>{{"b", 2}, {"c", 3}}));
  EXPECT_EQ(m.find("ab"), 1);
  try {
    m.remove("ab").find("ab");
    FAIL() << "no exception";
  } catch (const numeric::NotFound& e) {
    EXPECT_EQ(e.rendered(), "Not_found");
  }
  EXPECT_TRUE((Mappe<int, int>().remove(3).is_empty()));
}

// Each step removes (one time in three) or adds a key, and mirrors the change in std::map. After
// step 10000 keys come from 0..300, so later steps hit existing keys more often, while probes up
// to 2000 keep testing missing keys.
TEST(Mappe, RandomOperationsAgreeWithStdMapAndStayBalanced) {
  std::mt19937 rng(7);
  Mappe<int, int> m;
  std::map<int, int> ref;
  std::vector<std::pair<Mappe<int, int>, std::map<int, int>>> snapshots;
  for (int step = 0; step < 20000; ++step) {
    const int key = std::uniform_int_distribution<int>(0, step < 10000 ? 2000 : 300)(rng);
    if (std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
      m = m.remove(key);
      ref.erase(key);
    } else {
      m = m.add(key, step);
      ref[key] = step;
    }
    if (step % 1000 == 0) {
      ASSERT_TRUE(m.is_balanced()) << "step " << step;
      // The snapshots keep earlier versions. At the end each must still hold its own bindings and
      // be balanced, showing that later updates left it intact.
      snapshots.emplace_back(m, ref);
    }
    const int probe = std::uniform_int_distribution<int>(0, 2000)(rng);
    const auto it = ref.find(probe);
    if (it == ref.end())
      EXPECT_THROW(m.find(probe), numeric::NotFound);
    else
      EXPECT_EQ(m.find(probe), it->second);
  }
  ASSERT_TRUE(m.is_balanced());
  EXPECT_EQ(bindings(m), (std::vector<std::pair<int, int>>(ref.begin(), ref.end())));
  // Heights stay logarithmic: an AVL tree with imbalance 2 and n keys is lower
  // than 2 log2(n + 2).
  EXPECT_LE(m.height(), 2 * std::log2(ref.size() + 2));
  for (const auto& [old_map, old_ref] : snapshots) {
    EXPECT_TRUE(old_map.is_balanced());
    EXPECT_EQ(bindings(old_map), (std::vector<std::pair<int, int>>(old_ref.begin(), old_ref.end())));
  }
}

// Sorted insertion in either direction is the worst order for an unbalanced tree. Removing the
// even keys from up leaves 2500, which fold counts.
TEST(Mappe, AscendingAndDescendingInsertionsStayBalanced) {
  Mappe<int, int> up, down;
  for (int i = 0; i < 5000; ++i) {
    up = up.add(i, i);
    down = down.add(-i, i);
  }
  EXPECT_TRUE(up.is_balanced());
  EXPECT_TRUE(down.is_balanced());
  for (int i = 0; i < 5000; i += 2) up = up.remove(i);
  EXPECT_TRUE(up.is_balanced());
  EXPECT_EQ(up.fold([](const int&, const int&, int n) { return n + 1; }, 0), 2500);
}

}  // namespace
