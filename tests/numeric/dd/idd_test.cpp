// Integer-leaf diagrams: constants, leaf operators and their tables, constant
// tests, leaves, cube walks and printers.
#include <set>

#include "dd_fixture.h"
#include "numeric/base/failure.h"

namespace ddtest {
namespace {

using IddLayer = Layer;

// Builds an integer diagram from a value table by Shannon expansion, with the bit convention of
// from_table: bit i of the assignment is variable i, and variable i's then branch sets that bit.
// With n = 2, values[3] is the leaf reached when variables 0 and 1 are both true. values must hold
// at least 2^n entries.
Idd::t idd_from(const std::vector<int>& values, int n, int i = 0, unsigned a = 0) {
  if (i == n) return Idd::cst(values[a]);
  return Idd::ite(Bdd::ithvar(i), idd_from(values, n, i + 1, a | 1u << i), idd_from(values, n, i + 1, a));
}

// Each value is local() % spread minus 1, so it lies in -1 .. spread-2, with spread drawn from 1
// to 5. Only the assignment bits kept by mask feed the per-assignment seed, so variables outside
// mask never change a value. With spread 1 every value is -1.
std::vector<int> random_values(std::mt19937& rng, int n) {
  std::vector<int> v(1u << n);
  const unsigned mask = static_cast<unsigned>(rng()) & ((1u << n) - 1);
  const unsigned spread = 1 + static_cast<unsigned>(rng() % 5);
  const unsigned salt = static_cast<unsigned>(rng());
  for (unsigned a = 0; a < v.size(); ++a) {
    std::mt19937 local(((a & mask) * 2654435761u) ^ salt);
    v[a] = static_cast<int>(local() % spread) - 1;
  }
  return v;
}

// Constants up to plus or minus 2^20, negatives included, come back unchanged through cst, dval
// and inspect.
TEST_F(IddLayer, ConstantsAndInspection) {
  for (int n : {0, 5, -3, 1 << 20, -(1 << 20)}) {
    EXPECT_EQ(Idd::dval(Idd::cst(n)), n);
    const Idd::Inspect x = Idd::inspect(Idd::cst(n));
    EXPECT_TRUE(x.is_leaf);
    EXPECT_EQ(x.value, n);
  }
  const Idd::t f = Idd::ite(Bdd::ithvar(2), Idd::cst(4), Idd::cst(-1));
  const Idd::Inspect x = Idd::inspect(f);
  EXPECT_FALSE(x.is_leaf);
  EXPECT_EQ(x.index, 2);
  EXPECT_EQ(Idd::dval(x.dthen), 4);
  EXPECT_EQ(Idd::dval(x.delse), -1);
  EXPECT_EQ(Idd::nbleaves(f), 2);
  EXPECT_EQ(Idd::nbleaves(Idd::ite(Bdd::ithvar(2), Idd::cst(4), Idd::cst(0))), 2);  // the 0 leaf counts
  // leaves skips the 0 leaf that nbleaves counts, so the constant 0 has no leaves at all.
  EXPECT_TRUE(Idd::leaves(Idd::cst(0)).empty());
  EXPECT_EQ(Idd::leaves(Idd::ite(Bdd::ithvar(0), Idd::cst(3), Idd::cst(0))), std::vector<int>{3});
}

TEST_F(IddLayer, OperatorTablesCountSeparately) {
  // Indices start at 0 and a fifth allocation throws. The plain table below also starts again at
  // 0, because the commutative and plain tables are counted apart.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Idd::alloc_commbinop([k](int a, int b) { return a + b + k; }), k);
  try {
    Idd::alloc_commbinop([](int a, int) { return a; });
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    EXPECT_EQ(e.text(), "Idd.alloc_commbinop: maximum number of ops already allocated");
  }
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Idd::alloc_binop([](int a, int b) { return a - b; }), k);
  try {
    Idd::alloc_binop([](int a, int) { return a; });
    ADD_FAILURE() << "no failure";
  } catch (const Failure& e) {
    EXPECT_EQ(e.text(), "Idd.alloc_binop: maximum number of ops already allocated");
  }
  Dd::init_manager(512, 18);  // a new manager empties both tables
  EXPECT_EQ(Idd::alloc_binop([](int a, int b) { return a * b; }), 0);
  EXPECT_EQ(Idd::alloc_commbinop([](int a, int b) { return a * b; }), 0);
}

TEST_F(IddLayer, AppliedOperatorsMatchTables) {
  const int plus = Idd::alloc_commbinop([](int a, int b) { return a + b; });
  const int maxi = Idd::alloc_commbinop([](int a, int b) { return std::max(a, b); });
  const int minus = Idd::alloc_binop([](int a, int b) { return a - b; });
  const int n = 6;
  for (int round = 0; round < 40; ++round) {
    const std::vector<int> vf = random_values(rng, n), vg = random_values(rng, n);
    const Idd::t f = idd_from(vf, n), g = idd_from(vg, n);
    const Idd::t s = Idd::apply_commbinop(plus, f, g), m = Idd::apply_commbinop(maxi, f, g);
    const Idd::t d = Idd::apply_binop(minus, f, g);
    // Commutativity is checked as equality of the two result handles, not only of their tables.
    EXPECT_TRUE(Dd::is_equal(s, Idd::apply_commbinop(plus, g, f)));
    for (unsigned a = 0; a < (1u << n); ++a) {
      EXPECT_EQ(eval(s, a), vf[a] + vg[a]);
      EXPECT_EQ(eval(m, a), std::max(vf[a], vg[a]));
      EXPECT_EQ(eval(d, a), vf[a] - vg[a]);
    }
    // Constant tests against the tables.
    const TT tc = random_table(rng, n);
    const Bdd::t c = from_table(tc, n);
    // on_care gathers f's values where the care set c holds, and of_ite gathers the values of
    // ite(c, f, g) over all assignments. One distinct value must be reported as that constant, and
    // several as nullopt. An empty care set is left unchecked here and tested after the loop.
    std::set<int> on_care, of_ite;
    for (unsigned a = 0; a < (1u << n); ++a) {
      if (tc[a]) on_care.insert(vf[a]);
      of_ite.insert(tc[a] ? vf[a] : vg[a]);
    }
    const std::optional<int> ec = Idd::is_eval_cst(f, c);
    if (on_care.size() == 1) {
      EXPECT_EQ(ec, std::optional<int>(*on_care.begin()));
    } else if (!on_care.empty()) {
      EXPECT_EQ(ec, std::nullopt);
    }
    const std::optional<int> ic = Idd::is_ite_cst(c, f, g);
    if (of_ite.size() == 1)
      EXPECT_EQ(ic, std::optional<int>(*of_ite.begin()));
    else
      EXPECT_EQ(ic, std::nullopt);
    // Renaming an integer diagram: exchange variables 0 and 3.
    const Idd::t p = Idd::permute({{0, 3}, {3, 0}}, f);
    for (unsigned a = 0; a < (1u << n); ++a) {
      // b is a with bits 0 and 3 exchanged, and 9u masks those two bits. For example a = 1 gives b
      // = 8, so p at a must equal f at b.
      const unsigned b = (a & ~9u) | (a >> 3 & 1) | (a & 1) << 3;
      EXPECT_EQ(eval(p, a), vf[b]);
    }
  }
  // An empty care set reaches no leaf: no constant to report.
  EXPECT_EQ(Idd::is_eval_cst(Idd::ite(Bdd::ithvar(0), Idd::cst(1), Idd::cst(2)), Bdd::dfalse()), std::nullopt);
  // A constant diagram still reports its value under an empty care set, unlike the two-leaf
  // diagram above.
  EXPECT_EQ(Idd::is_eval_cst(Idd::cst(6), Bdd::dfalse()), std::optional<int>(6));
  // Only index 0 of the plain table is allocated in this test, so index 3 names no operator.
  EXPECT_THROW(Idd::apply_binop(3, Idd::cst(1), Idd::cst(2)), InvalidArgument);
}

TEST_F(IddLayer, CubeWalksAndPrinters) {
  const Bdd::t a = Bdd::ithvar(0), b = Bdd::ithvar(1);
  const Idd::t f = Idd::ite(a, Idd::cst(3), Idd::ite(b, Idd::cst(-2), Idd::cst(0)));
  std::vector<std::pair<std::string, int>> cubes;
  // The cube with leaf 0 (!a and !b) is not visited. Entries 0, 1 and 2 map to '0', '1' and '-',
  // and only the first two variables are kept because the manager has kMax variables.
  Idd::iter_cube(
      [&](const Bdd::Cube& c, int leaf) {
        std::string s;
        for (int v : c) s += "01-"[v];
        cubes.emplace_back(s.substr(0, 2), leaf);
      },
      f);
  EXPECT_EQ(cubes, (std::vector<std::pair<std::string, int>>{{"01", -2}, {"1-", 3}}));
  EXPECT_EQ(Idd::leaves(f), (std::vector<int>{3, -2}));
  const auto leaf = [](int n) { return "<" + std::to_string(n) + ">"; };
  struct Case {
    const char* what;
    std::function<void(Out&)> print;
    std::string expect;
  };
  // Cube strings carry one character per manager variable, eight here because SetUp creates kMax
  // variables. The 0 constant prints as "0." in cube form and as its leaf text "<0>" in minterm
  // form.
  const std::vector<Case> cases = {
      {"cubes of 0", [](Out& o) { Idd::print_cubes(o.sink(), Idd::cst(0)); }, "0."},
      {"cubes", [&](Out& o) { Idd::print_cubes(o.sink(), f); }, "@[<v>01------ -> -2@ 1------- -> 3@]"},
      {"minterm of 0", [&](Out& o) { Idd::print_minterm(letter, leaf, o.sink(), Idd::cst(0)); }, "<0>"},
      {"minterms", [&](Out& o) { Idd::print_minterm(letter, leaf, o.sink(), f); },
       "{ @[<v><3> IF @[<hov>@[<h>a@]@],@ <-2> IF @[<hov>@[<h>!a^@,b@]@]@] }"},
      {"ite guards", [&](Out& o) { Idd::print(letter, leaf, o.sink(), f); },
       "{ @[<v><3> IF @[<h>a@],@ <-2> IF @[<h>!a^@,b@]@] }"},
      {"a constant other than 0", [&](Out& o) { Idd::print(letter, leaf, o.sink(), Idd::cst(5)); },
       "{ @[<v><5> IF true@] }"},
  };
  for (const Case& c : cases) {
    // A fresh Out per case keeps each printer's markup apart.
    Out o;
    c.print(o);
    EXPECT_EQ(o.text, c.expect) << c.what;
  }
}

}  // namespace
}  // namespace ddtest
