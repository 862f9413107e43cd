#include "helpers.h"

#include "numeric/base/failure.h"

namespace {

using namespace polytest;

TEST(PolyParams, StrictModeSetsTheSpecialColumns) {
  struct Case {
    bool strict;
    int dec;
  };
  for (Case c : {Case{false, 2}, Case{true, 3}}) {
    Polycommon::initialize(c.strict, 5000, 20, 6);
    EXPECT_EQ(veltra_dec, c.dec);
    EXPECT_EQ(Polycommon::dec, c.dec);
    EXPECT_EQ(Polycommon::strict, c.strict);
    EXPECT_EQ(veltra_strict, c.strict);
    EXPECT_EQ(veltra_maxrows, 5000);
    EXPECT_EQ(veltra_maxcolumns, 20);
    EXPECT_EQ(veltra_budget, 100000);
  }
}

TEST(PolyParams, MemoryExponentIsCapped) {
  struct Case {
    int requested;
    std::int64_t budget;
    int kept;
  };
  const Case cases[] = {
      {6, 100000, 6},
      {15, 100000, 15},
      {16, 100000, 15},
      {-1, 100000, 15},
      {0, 1, 0},
      {31, 1, 31},
      {32, 1, 31},
      {5, 0, 5},
      {33, 0, 32},
      // budgets beyond 32 bits, as 64-bit products of the two limits give them
      {6, std::int64_t{1} << 31, 0},
      {-1, std::int64_t{1} << 31, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(poly_memory_exponent(c.requested, c.budget), c.kept) << c.requested << " " << c.budget;
  Polycommon::initialize(false, 5000, 20, 16);
  EXPECT_EQ(veltra_exponent, 15);
}

TEST(PolyParams, LimitsOutsideTheirRangeAreRefused) {
  struct Case {
    bool strict;
    int rows, columns;
  };
  for (Case c :
       {Case{false, 0, 20}, Case{false, -5, 20}, Case{false, 5000, 0}, Case{false, 5000, -1}, Case{false, 5000, 1},
        Case{true, 5000, 2}, Case{false, 5000, kPolyMaxColumns + 1}, Case{false, 5000, 2147483647}}) {
    EXPECT_THROW(Polycommon::initialize(c.strict, c.rows, c.columns, 6), numeric::InvalidArgument)
        << c.rows << " " << c.columns;
  }
  // A refused initialisation keeps the previous parameters.
  Polycommon::initialize(false, 100, 10, 6);
  EXPECT_THROW(Polycommon::initialize(true, 0, 10, 6), numeric::InvalidArgument);
  EXPECT_EQ(veltra_maxrows, 100);
  EXPECT_EQ(veltra_dec, 2);
  init(false);
}

// The most columns: a square table of that many coefficients fits in 2^47
// bytes, one more does not.
TEST(PolyParams, MostColumnsFitASquareTable) {
  const auto bytes = [](unsigned long long c) { return c * c * sizeof(Coeff); };
  EXPECT_LE(bytes(kPolyMaxColumns), 1ULL << 47);
  EXPECT_GT(bytes(kPolyMaxColumns + 1ULL), 1ULL << 47);
  // Whatever the column limit, the conversion's table starts with 256 rows of at
  // most the default 20 columns and grows as conversions need.
  struct Case {
    int columns, width;
  };
  for (Case c : {Case{kPolyMaxColumns, 20}, Case{1000, 20}, Case{20, 20}, Case{5, 5}}) {
    Polycommon::initialize(false, 5000, c.columns, 6);
    EXPECT_EQ(veltra_maxcolumns, c.columns);
    EXPECT_EQ(work().rays->maxrows, 256) << c.columns;
    EXPECT_EQ(work().rays->stride, c.width) << c.columns;
  }
  init(false);
}

TEST(PolyParams, VariableNamesAreRecorded) {
  Polycommon::set_names({"x", "y"});
  EXPECT_EQ(Polycommon::nbnames, 2);
  EXPECT_EQ(Polycommon::names[1], "y");
  Polycommon::set_names({});
}

}  // namespace
