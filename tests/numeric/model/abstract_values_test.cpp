// The lattice tests, canonical form and printer of abstract values.
#include "model_fixture.h"

#include "numeric/model/abstract_values.h"

using namespace model_test;

namespace {

TEST(AbstractValues, BottomTopAndCanonicalForm) {
  load("state b : bool; x, y : int;");
  const Etat bottom = Etat::bottom(2), top = Etat::top(2);
  EXPECT_TRUE(Etat::is_bottom_fast(bottom) && Etat::is_bottom(bottom) && !Etat::is_top(bottom));
  EXPECT_TRUE(Etat::is_top(top) && !Etat::is_bottom(top));
  EXPECT_EQ(show(Etat::print, top), "true, {1>=0}");

  // (true, empty polyhedron) reads as empty and keeps a false BDD.
  const Etat hidden{Bdd::dtrue(), polyhedra::Poly::empty(2)};
  EXPECT_EQ(show(Etat::print, hidden), "empty");
  EXPECT_TRUE(Bdd::is_false(hidden.bdd));

  // An empty polyhedron found only by computation.
  const Etat computed{cond("b"), Formule::poly_of_monome(0, cond("x >= 1 and x + y <= 0 and y >= 0"))};
  EXPECT_FALSE(Bdd::is_false(computed.bdd));
  EXPECT_TRUE(Etat::is_bottom(computed));
  EXPECT_TRUE(Bdd::is_false(computed.bdd));
}

TEST(AbstractValues, PrinterWithinTheSizeLimit) {
  load("state b : bool; x, y : int;");
  const Etat e{cond("b"), Formule::poly_of_monome(0, cond("x >= 1 and not (x >= 3)"))};
  const std::string full = show(Etat::print, e);
  EXPECT_EQ(full.substr(0, 3), "b, ");
  EXPECT_NE(full.find("x>=1"), std::string::npos);
  EXPECT_NE(full.find("x<=2"), std::string::npos);
  settings.num_limit = 0;
  EXPECT_EQ(show(Etat::print, e), "b, (0 eqs, 2 ineqs, 1 lines, 2 rays)");
}

}  // namespace
