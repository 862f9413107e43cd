/*
 * Moves between truth tables and BDDs for the tests: build turns a table into a BDD by expansion
 * on variables from 0 up, and table_of evaluates a BDD at every point. random_boolean and
 * random_terminal fill tables through make_table. A global test environment calls init_module with
 * the tiny page size before any test runs, so every BDD in the process lives under it. Tables
 * always hold Boolean values as 1 and 0, whatever data the module gives to true and false.
 */
#include "tests/bdd/bdd_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace bddtest {

namespace {

class PageSizeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { GBdd::init_module(kPageSize); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new PageSizeEnvironment);

// Bits of variables below var are already fixed in base, and var == n means base is a full index.
// For n = 2 the leaves are read at indices 3, 1, 2, 0: high before low at each level, with bit i
// set for variable i.
GBdd build(const Table& t, int var, std::uint32_t base) {
  if (var == t.n) {
    const GBddDatum d = t.v[base];
    // Only the values 1 and 0 become the true and false edges; any other value becomes a leaf of
    // its own.
    if (d == 1) return GBdd::bdd_true();
    if (d == 0) return GBdd::bdd_false();
    return GBdd::leaf(d);
  }
  GBdd high = build(t, var + 1, base | (1u << var));
  GBdd low = build(t, var + 1, base);
  return GBdd::ite_var(var, high, low);
}

}  // namespace

GBddDatum true_datum() { return GBdd::bdd_true().leaf_value(); }
GBddDatum false_datum() { return GBdd::bdd_false().leaf_value(); }

Table table_of(const GBdd& f, int n) {
  Table t;
  t.n = n;
  t.v.resize(std::size_t{1} << n);
  for (std::uint32_t x = 0; x < t.v.size(); ++x) {
    // Variables from 32 up read as 0, since a 32-bit index has no bit for them.
    GBddDatum d = f.eval([x](int var) { return var < 32 ? static_cast<int>((x >> var) & 1u) : 0; });
    // Mapping the module's true and false back to 1 and 0 lets a table from table_of compare equal
    // to one built by make_table.
    if (d == true_datum())
      d = 1;
    else if (d == false_datum())
      d = 0;
    t.v[x] = d;
  }
  return t;
}

GBdd bdd_of(const Table& t) { return build(t, 0, 0); }

Table make_table(int n, const std::function<GBddDatum(std::uint32_t)>& value) {
  Table t;
  t.n = n;
  t.v.resize(std::size_t{1} << n);
  for (std::uint32_t x = 0; x < t.v.size(); ++x) t.v[x] = value(x);
  return t;
}

Table random_boolean(std::mt19937& rng, int n) {
  const std::uint32_t size = 1u << n;
  switch (rng() % 3) {
    case 0: {  // dense, biased
      const std::uint32_t bias = 1 + rng() % 7;
      return make_table(n, [&](std::uint32_t) { return GBddDatum(rng() % 8 < bias); });
    }
    case 1: {  // a few cubes of a few literals
      const int cubes = 1 + static_cast<int>(rng() % 5);
      std::vector<std::pair<std::uint32_t, std::uint32_t>> c;  // care mask, values
      for (int i = 0; i < cubes; ++i) {
        // And-ing two draws keeps about a quarter of the bits, so cubes have few literals; masking
        // the value to the cared bits keeps each cube reachable.
        std::uint32_t care = rng() & (size - 1) & rng();
        c.emplace_back(care, rng() & care);
      }
      return make_table(n, [&](std::uint32_t x) {
        for (auto& [care, val] : c)
          if ((x & care) == val) return GBddDatum(1);
        return GBddDatum(0);
      });
    }
    // care may be 0, and then only the parity counts; the care test stops an empty cube from being
    // true everywhere.
    default: {  // parity of a few variables, or'ed with a cube
      const std::uint32_t vars = rng() & (size - 1);
      const std::uint32_t care = rng() & rng() & (size - 1);
      const std::uint32_t val = rng() & care;
      return make_table(n, [&](std::uint32_t x) {
        return GBddDatum((__builtin_popcount(x & vars) & 1) || (care && (x & care) == val));
      });
    }
  }
}

Table random_terminal(std::mt19937& rng, int n, const std::vector<GBddDatum>& data) {
  // Piecewise constant over the first variables so that leaves are shared.
  const int split = static_cast<int>(rng() % (n + 1));
  // With split 0 there is a single piece and the table is constant; with split n every point draws
  // its own value.
  std::vector<GBddDatum> pieces(std::size_t{1} << split);
  for (auto& p : pieces) p = data[rng() % data.size()];
  return make_table(n, [&](std::uint32_t x) { return pieces[x & ((1u << split) - 1)]; });
}

std::string printed(const std::function<void(std::FILE*)>& print) {
  char* buffer = nullptr;
  std::size_t length = 0;
  std::FILE* out = open_memstream(&buffer, &length);
  // The stream is closed and its buffer freed also when print throws.
  struct Close {
    std::FILE*& out;
    char*& buffer;
    ~Close() {
      if (out) std::fclose(out);
      std::free(buffer);
    }
  } close{out, buffer};
  print(out);
  // Closing first makes buffer and length final; nulling out then stops the guard from closing
  // twice while it still frees the buffer.
  std::fclose(out);
  out = nullptr;
  return std::string(buffer, length);
}

}  // namespace bddtest
