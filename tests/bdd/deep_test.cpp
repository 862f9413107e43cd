// Operations over BDDs far deeper than a small stack allows for their
// recursions: each runs in a thread with a 256 KB stack and must give the
// result known from the shape of its operands.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "bdd/dump.h"
#include "bdd/gbdd.h"
#include "tests/bdd/bdd_test_util.h"

namespace {

// Runs body on a thread whose stack is `bytes` long.
void with_stack(std::size_t bytes, const std::function<void()>& body) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto start = [](void* p) -> void* {
    (*static_cast<const std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, start, const_cast<std::function<void()>*>(&body)), 0);
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
}

}  // namespace

TEST(DeepBdds, OperationsFarDeeperThanTheStack) {
  with_stack(std::size_t(256) << 10, [] {
    constexpr int n = 5000;
    const int base = 1000;  // clear of the variables of other tests
    // parity: x_base xor ... xor x_(base+n-1); cube: their conjunction; both
    // built from the bottom, one node on top at a time.
    GBdd parity = GBdd::bdd_false(), cube = GBdd::bdd_true(), rest = GBdd::bdd_false();
    for (int v = base + n - 1; v >= base; v--) {
      parity = GBdd::bdd_xor(GBdd::ithvar(v), parity);
      cube = GBdd::bdd_and(GBdd::ithvar(v), cube);
      if (v > base) rest = parity;
    }
    const int last = base + n - 1;
    const GBdd odd = n % 2 ? cube : GBdd::bdd_false();
    EXPECT_EQ(parity.size(), n + 1);
    EXPECT_EQ(cube.tree_size(), n);
    EXPECT_EQ(GBdd::bdd_and(parity, cube), odd);
    EXPECT_EQ(GBdd::bdd_and(cube, parity), odd);
    EXPECT_EQ(GBdd::bdd_or(!parity, !cube), !odd);
    EXPECT_EQ(GBdd::bdd_xor(parity, parity), GBdd::bdd_false());
    EXPECT_EQ(GBdd::bdd_xor(parity, !GBdd::ithvar(last)), !GBdd::bdd_xor(parity, GBdd::ithvar(last)));
    EXPECT_EQ(GBdd::ite(cube, parity, GBdd::bdd_false()), odd);
    EXPECT_EQ(GBdd::test_impl(cube, parity), n % 2 == 1);
    EXPECT_EQ(GBdd::test_and(cube, !parity), n % 2 == 0);
    EXPECT_EQ(GBdd::exist(last, parity), GBdd::bdd_true());
    EXPECT_EQ(GBdd::forall(last, parity), GBdd::bdd_false());
    EXPECT_EQ(GBdd::smooth(parity, last), GBdd::bdd_true());
    EXPECT_EQ(GBdd::exist(cube, cube), GBdd::bdd_true());
    EXPECT_EQ(GBdd::exist_x2max(base, cube), GBdd::bdd_true());
    EXPECT_EQ(GBdd::forall_x2max(base, parity), GBdd::bdd_false());
    EXPECT_EQ(GBdd::pos_cofactor(cube, last), GBdd::exist(last, cube));
    EXPECT_EQ(GBdd::constrain(parity, cube), n % 2 ? GBdd::bdd_true() : GBdd::bdd_false());
    EXPECT_EQ(GBdd::restrict(parity, cube), n % 2 ? GBdd::bdd_true() : GBdd::bdd_false());
    EXPECT_EQ(GBdd::minimize_interval(cube, cube), cube);
    EXPECT_EQ(GBdd::shift(GBdd::shift(parity, 1), -1), parity);
    EXPECT_EQ(GBdd::rename(parity, [](int v) { return v; }), parity);
    EXPECT_EQ(GBdd::support(parity), GBdd::support(cube));
    EXPECT_EQ(GBdd::max_var(parity), last);
    EXPECT_TRUE(GBdd::depends_on(parity, last));
    EXPECT_EQ(GBdd::bdd_xor(rest, GBdd::ithvar(base)), parity);

    // The printers and the dump walk the whole depth too.
    std::FILE* null = std::fopen("/dev/null", "w");
    ASSERT_NE(null, nullptr);
    GBdd::print_if(cube, null, GBdd::print_default_leaf);
    GBdd::print_tree(cube, null, GBdd::print_default_leaf);
    std::fclose(null);
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    ASSERT_NE(out, nullptr);
    {
      BddDump dump(out);
      dump.add(parity, "parity");
      dump.add(cube, "cube");
    }
    std::FILE* in = fmemopen(text, length, "r");
    ASSERT_NE(in, nullptr);
    // The reader echoes every line.
    std::fflush(stdout);
    const int saved = dup(1);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    BddRestore restore(in);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(devnull);
    std::fclose(in);
    std::free(text);
    ASSERT_EQ(restore.roots.size(), 2u);
    EXPECT_EQ(restore.roots[0], parity);
    EXPECT_EQ(restore.roots[1], cube);
  });
}
