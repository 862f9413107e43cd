// Runs in its own program: nothing here initialises the library.
#include "numeric/base/failure.h"
#include "numeric/polyhedra/poly_rep.h"

#include <gtest/gtest.h>

namespace {

using namespace numeric::polyhedra;

// With nothing initialised, each setting checked here reads zero, false or empty, and normalising
// a vector or building a universe or a constrained polyhedron throws numeric::Failure.
TEST(PolyUninitialised, SettingsReadZeroAndOperationsFail) {
  EXPECT_EQ(Polycommon::dec, 0);
  EXPECT_FALSE(Polycommon::strict);
  EXPECT_TRUE(Polycommon::names.empty());
  EXPECT_EQ(Polycommon::nbnames, 0);
  EXPECT_EQ(veltra_dec, 0);
  EXPECT_EQ(veltra_maxrows, 0);
  Vector v = Vector::make(3);
  EXPECT_THROW(v.normalize(), numeric::Failure);
  EXPECT_THROW(Poly::universe(1), numeric::Failure);
  EXPECT_THROW(Poly::of_constraints(Matrix::make(1, 3)), numeric::Failure);
  // Building and testing the empty polyhedron still works without initialisation.
  EXPECT_TRUE(Poly::empty(2).is_empty());
}

}  // namespace
