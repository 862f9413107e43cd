// The lattice tests, canonical form and printer of abstract values.
#include "model_fixture.h"

#include "numeric/model/etat.h"

#include <algorithm>
#include <random>

using namespace model_test;

namespace {

using polyhedra::Matrix;
using polyhedra::Poly;

// The polyhedron of a conjunction of constraints over kDecls.
Poly poly(const std::string& constraints) { return Formule::poly_of_monome(0, cond(constraints)); }

// Builds a value whose BDD and polyhedron are both parsed with cond over the loaded declarations;
// passing 0 to poly_of_monome adds no dimensions.
Etat etat(const std::string& boolean, const std::string& constraints) { return {cond(boolean), poly(constraints)}; }

// (identifier, sign) of a constraint met in a condition.
NumCond num_cond(const std::string& condition) {
  const Bdd::t f = cond(condition);
  // The top node of a one-constraint condition carries the constraint's identifier, and its then
  // branch is true only when the constraint appears positively. So "x < 0" gives the identifier of
  // "x >= 0" with a false sign.
  const Bdd::Inspect x = Bdd::bddinspect(f);
  return {x.index, Bdd::is_true(x.dthen)};
}

TEST(AbstractValues, BottomTopAndCanonicalForm) {
  load("state b : bool; x, y : int;");
  const Etat bottom = Etat::bottom(2), top = Etat::top(2);
  // is_bottom_fast already recognises the bottom built by Etat::bottom, so no emptiness
  // computation is needed for it.
  EXPECT_TRUE(Etat::is_bottom_fast(bottom) && Etat::is_bottom(bottom) && !Etat::is_top(bottom));
  EXPECT_TRUE(Etat::is_top(top) && !Etat::is_bottom(top));
  // Top prints as the true formula followed by a polyhedron whose only row is the trivial 1>=0.
  EXPECT_EQ(show(Etat::print, top), "true, {1>=0}");

  // (true, empty polyhedron) reads as empty and keeps a false BDD.
  const Etat hidden{Bdd::dtrue(), polyhedra::Poly::empty(2)};
  EXPECT_EQ(show(Etat::print, hidden), "empty");
  // The print call has rewritten the BDD of this const value to false once it saw the empty
  // polyhedron.
  EXPECT_TRUE(Bdd::is_false(hidden.bdd));

  // An empty polyhedron found only by computation.
  const Etat computed{cond("b"), Formule::poly_of_monome(0, cond("x >= 1 and x + y <= 0 and y >= 0"))};
  // Building the polyhedron from x >= 1, y >= 0 and x + y <= 0 does not yet mark it empty, so the
  // BDD is still b here.
  EXPECT_FALSE(Bdd::is_false(computed.bdd));
  EXPECT_TRUE(Etat::is_bottom(computed));
  // is_bottom works out the emptiness and, like the printer, stores a false BDD into the value.
  EXPECT_TRUE(Bdd::is_false(computed.bdd));
}

TEST(AbstractValues, PrinterWithinTheSizeLimit) {
  load("state b : bool; x, y : int;");
  const Etat e{cond("b"), Formule::poly_of_monome(0, cond("x >= 1 and not (x >= 3)"))};
  const std::string full = show(Etat::print, e);
  EXPECT_EQ(full.substr(0, 3), "b, ");
  EXPECT_NE(full.find("x>=1"), std::string::npos);
  // The negated constraint not (x >= 3) is held as its integer complement x <= 2.
  EXPECT_NE(full.find("x<=2"), std::string::npos);
  // With num_limit at 0, only the polyhedron part becomes a size summary; the Boolean part b is
  // still printed in full.
  settings.num_limit = 0;
  EXPECT_EQ(show(Etat::print, e), "b, (0 eqs, 2 ineqs, 1 lines, 2 rays)");
}

}  // namespace

namespace {

TEST(AbstractValues, PositionAndIntersectionWithAConstraint) {
  load(kDecls);
  const NumCond ge0 = num_cond("x >= 0"), lt0 = num_cond("x < 0"), ge2 = num_cond("x >= 2");
  // Both conditions name the same constraint identifier and differ only in sign.
  EXPECT_EQ(ge0.id, lt0.id);
  EXPECT_NE(ge0.sign, lt0.sign);
  // Each row: the value's constraints, the condition and the position.
  const std::vector<std::tuple<const char*, NumCond, Etat::Position>> cases = {
      {"x = 0", ge0, Etat::included},
      {"x >= 0 and x <= 1", ge0, Etat::included},
      {"x >= 0 and x <= 1", lt0, Etat::disjoint},
      {"x >= 0 and x <= 1", ge2, Etat::disjoint},
      {"x >= 0 and x <= 3", ge2, Etat::both_sides},
      {"y >= 0", ge0, Etat::both_sides},
      {"x >= 0 and x <= 2", ge2, Etat::both_sides},
  };
  // For every row, the meet with the condition is bottom exactly when the position is disjoint,
  // and equal to the value exactly when it is included. For example, 0 <= x <= 2 against x >= 2 is
  // both_sides, because x = 2 lies inside and x < 2 lies outside.
  for (const auto& [constraints, c, position] : cases) {
    SCOPED_TRACE(constraints);
    const Etat e = etat("b", constraints);
    EXPECT_EQ(Etat::etat_versus_cond(e, c), position);
    const Etat meet = Etat::etat_and_cond(e, c);
    EXPECT_EQ(Etat::is_bottom(meet), position == Etat::disjoint);
    EXPECT_EQ(Etat::is_equal(meet, e), position == Etat::included);
  }
  // Extra dimensions are zero columns of the constraint.
  const Etat wide = Etat::add_dims_and_embed(2, etat("b", "x = 0"));
  // kDecls gives polyhedra of dimension 7, and two added dimensions make 9.
  EXPECT_EQ(wide.poly.dim(), 9);
  // A condition's vector has the base dimension but still applies to the wider polyhedron, so x =
  // 0 stays included in x >= 0.
  EXPECT_EQ(Etat::etat_versus_cond(wide, ge0), Etat::included);
  // A disjoint meet returns the shared bottom, whose polyhedron has dimension 1, not the value's
  // 9.
  EXPECT_EQ(Etat::etat_and_cond(wide, ge2).poly.dim(), 1);
  EXPECT_EQ(Etat::etat_and_cond(wide, ge0).poly.dim(), 9);

  // Boolean conditions are placed against the BDD alone. A value is included when its BDD implies
  // the condition, disjoint when their conjunction is false, and both_sides otherwise.
  const Etat e = etat("b or c", "x >= 0");
  const std::vector<std::pair<const char*, Etat::Position>> boolean = {
      {"b or c", Etat::included}, {"b or c or i", Etat::included}, {"not b and not c", Etat::disjoint},
      {"b", Etat::both_sides},    {"true", Etat::included},        {"false", Etat::disjoint}};
  for (const auto& [condition, position] : boolean) {
    SCOPED_TRACE(condition);
    EXPECT_EQ(Etat::etat_versus_cond(e, BoolCond{cond(condition)}), position);
    const Etat meet = Etat::etat_and_cond(e, BoolCond{cond(condition)});
    // Whatever the position, the meet's BDD is the conjunction of the value's BDD and the
    // condition.
    EXPECT_TRUE(Dd::is_equal(meet.bdd, Bdd::dand(e.bdd, cond(condition))));
  }
  // An empty Boolean meet also collapses to the dimension-1 shared bottom.
  EXPECT_EQ(Etat::etat_and_cond(e, BoolCond{cond("not b and not c")}).poly.dim(), 1);

  // The shared bottom lies in every half-space.
  EXPECT_EQ(Etat::etat_versus_cond(Etat::bottom_constant(), ge2), Etat::included);
  EXPECT_TRUE(Etat::is_bottom(Etat::etat_and_cond(Etat::bottom_constant(), ge2)));
  // Identifiers below 0 or at least nb_cont are rejected. etat_and_cond reports the failure under
  // the name etat_versus_cond, because it runs the position test first.
  for (int id : {-1, CCorresp::table.nb_cont, 299}) {
    EXPECT_EQ(failure_of([&] { Etat::etat_versus_cond(e, NumCond{id, true}); }), "Etat.etat_versus_cond");
    EXPECT_EQ(failure_of([&] { Etat::etat_and_cond(e, NumCond{id, false}); }), "Etat.etat_versus_cond");
  }
}

TEST(AbstractValues, JoinMeetAndWidenings) {
  load(kDecls);
  const Etat e = etat("b", "x >= 0 and x <= 1");
  const Etat bottom = Etat::bottom_constant();
  // A join with bottom is the other value itself.
  EXPECT_TRUE((Etat::join(bottom, e)).poly.shares_representation(e.poly));
  EXPECT_TRUE((Etat::join(e, Etat::bottom(7))).poly.shares_representation(e.poly));
  const Etat hidden{cond("c"), poly("x >= 1 and y >= 1 and x + y <= 1")};
  // hidden is bottom only by computation, since x >= 1 and y >= 1 contradict x + y <= 1, yet the
  // join still detects it and returns e's polyhedron.
  EXPECT_TRUE((Etat::join(hidden, e)).poly.shares_representation(e.poly));

  // The join is the disjunction of BDDs with the convex hull of polyhedra, so [0,1] and [3,4] give
  // [0,4].
  const Etat j = Etat::join(e, etat("c", "x >= 3 and x <= 4"));
  EXPECT_TRUE(Etat::is_equal(j, etat("b or c", "x >= 0 and x <= 4")));
  // The meet conjoins the BDDs, (b or c) and (b or i) = b or (c and i), and intersects the
  // polyhedra, [0,3] with x >= 2 giving [2,3].
  const Etat m = Etat::meet(etat("b or c", "x >= 0 and x <= 3"), etat("b or i", "x >= 2"));
  EXPECT_TRUE(Etat::is_equal(m, etat("b or (c and i)", "x >= 2 and x <= 3")));
  EXPECT_TRUE(Bdd::is_false(Etat::meet(e, etat("not b", "true")).bdd));
  // An empty polyhedral intersection, here [0,1] with x >= 2, gives the dimension-1 shared bottom.
  EXPECT_EQ(Etat::meet(e, etat("b", "x >= 2")).poly.dim(), 1);

  // Widening of a value by itself, and of an increasing chain.
  EXPECT_TRUE(Etat::is_equal(Etat::widening(e, e), e));
  // The bound x <= 1 does not hold in the larger value and is dropped, while x >= 0 is kept; the
  // BDD is taken from the second operand.
  const Etat w = Etat::widening(e, etat("b or c", "x >= 0 and x <= 2"));
  EXPECT_TRUE(Etat::is_equal(w, etat("b or c", "x >= 0")));
  // widening needs its first operand below its second. A polyhedron that shrinks fails, and so
  // does a BDD b that does not imply c.
  EXPECT_EQ(failure_of([&] { Etat::widening(etat("b or c", "x >= 0 and x <= 2"), e); }), "etat : widening");
  EXPECT_EQ(failure_of([&] { Etat::widening(e, etat("c", "x >= 0 and x <= 2")); }), "etat : widening");
  // A limit row kept by the widening, and none.
  Matrix limits = Matrix::make(1, NCorresp::table.dim);
  limits.set_row(0, CCorresp::vector_of_id(num_cond("x <= 5").id, num_cond("x <= 5").sign));
  const Etat bigger = etat("b", "x >= 0 and x <= 2");
  // The limited widening drops x <= 1 like plain widening, but keeps the limit x <= 5 that holds
  // in both operands. An empty limit matrix behaves like plain widening.
  EXPECT_TRUE(Etat::is_equal(Etat::limited_widening(e, bigger, limits), etat("b", "x >= 0 and x <= 5")));
  EXPECT_TRUE(Etat::is_equal(Etat::limited_widening(e, bigger, Matrix::make(0, 0)), etat("b", "x >= 0")));
  testing::internal::CaptureStdout();
  // Before failing, limited_widening prints both operands to standard output under the labels
  // etata and etatb, which this capture checks.
  const std::string failure = failure_of([&] { Etat::limited_widening(bigger, e, limits); });
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(failure, "etat : limited_widening");
  EXPECT_EQ(printed.substr(0, 11), "etata = b, ");
  EXPECT_NE(printed.find("\netatb = b, "), std::string::npos);

  // A bottom first argument of any dimension: below everything, and the
  // widenings give the second argument.
  for (const Etat& b : {bottom, Etat::bottom(7), hidden}) {
    EXPECT_TRUE(Etat::is_leq(b, e));
    EXPECT_FALSE(Etat::is_leq(e, b));
    EXPECT_TRUE((Etat::widening(b, e)).poly.shares_representation(e.poly));
    EXPECT_TRUE((Etat::limited_widening(b, e, limits)).poly.shares_representation(e.poly));
  }
  // Equality between bottoms ignores their dimension and whether their emptiness was found only by
  // computation.
  EXPECT_TRUE(Etat::is_equal(bottom, Etat::bottom(7)));
  EXPECT_TRUE(Etat::is_equal(hidden, bottom));
  EXPECT_FALSE(Etat::is_equal(e, bottom));
  EXPECT_FALSE(Etat::is_equal(e, etat("b", "x >= 0 and x <= 2")));
  EXPECT_FALSE(Etat::is_equal(e, etat("c", "x >= 0 and x <= 1")));
}

TEST(AbstractValues, DimensionsInputsAndConstants) {
  load(kDecls);
  const Etat e = etat("b and i", "x >= 0 and u = x + 1");
  // A count of 0 or −1 adds no dimension, so the dimension stays 7 for both kinds of extension.
  for (int n : {0, -1}) {
    EXPECT_EQ(Etat::add_dims_and_project(n, e).poly.dim(), 7);
    EXPECT_EQ(Etat::add_dims_and_embed(n, e).poly.dim(), 7);
  }
  EXPECT_EQ(Etat::remove_dims(0, e).poly.dim(), 7);
  const Etat projected = Etat::add_dims_and_project(2, e), embedded = Etat::add_dims_and_embed(2, e);
  EXPECT_EQ(projected.poly.dim(), 9);
  // The value extended by add_dims_and_project is strictly below the one from add_dims_and_embed,
  // yet removing the same two dimensions gives e back from either.
  EXPECT_TRUE(Etat::is_leq(projected, embedded));
  EXPECT_FALSE(Etat::is_leq(embedded, projected));
  EXPECT_TRUE(Etat::is_equal(Etat::remove_dims(2, projected), e));
  EXPECT_TRUE(Etat::is_equal(Etat::remove_dims(2, embedded), e));

  const Etat free = Etat::forget_inputs(e);
  // Forgetting the inputs removes i from the BDD and u from the polyhedron, which loses the
  // relation u = x + 1 and leaves b and x >= 0.
  EXPECT_TRUE(Etat::is_equal(free, etat("b", "x >= 0")));
  EXPECT_TRUE(Etat::is_leq(e, free));
  EXPECT_EQ(NCorresp::table.input_lines.nbrows(), 2);
  // NCorresp::table.input_lines holds two rows, and the first one prints as u=0.
  EXPECT_EQ(polyhedra::to_constraint(NCorresp::table.input_lines.get_row(0)), "u=0");
  const Etat bottom = Etat::bottom_constant();
  // Forgetting inputs of the shared bottom returns its own representation.
  EXPECT_TRUE((Etat::forget_inputs(bottom)).poly.shares_representation(bottom.poly));
  // Inputs freed with extra dimensions attached.
  EXPECT_TRUE(Etat::is_equal(Etat::forget_inputs(embedded), Etat::add_dims_and_embed(2, free)));

  load("state b : bool; x : int; input i : bool;");
  const Etat without{cond("b and not i"), poly("x >= 1")};
  // With no numeric input declared, only the Boolean input i is quantified out, and the polyhedron
  // is kept.
  EXPECT_TRUE(Etat::is_equal(Etat::forget_inputs(without), Etat{cond("b"), without.poly}));

  // Before the constants are computed both are the shared bottom.
  for (const Etat* c : {&Calcul::etat_bottom(), &Calcul::etat_top()}) {
    // Until calcule_constantes runs, both constants hold a false BDD and an empty polyhedron of
    // dimension 1.
    EXPECT_TRUE(Bdd::is_false(c->bdd));
    EXPECT_EQ(c->poly.dim(), 1);
    EXPECT_TRUE(c->poly.is_empty());
  }
  // The test runs this sequence of calls before computing the constants, after which both
  // constants take the program's dimension 7.
  ta::Program p = load(kDecls);
  substitute(p);
  Semantique::ordonne_careset(CCorresp::construit_partition());
  CCorresp::finalise();
  Calcul::calcule_constantes();
  EXPECT_TRUE(Etat::is_bottom(Calcul::etat_bottom()));
  EXPECT_EQ(Calcul::etat_bottom().poly.dim(), 7);
  EXPECT_TRUE(Etat::is_top(Calcul::etat_top()));
  EXPECT_EQ(Calcul::etat_top().poly.dim(), 7);
}

// Random small values over two Boolean variables, one Boolean input, two
// integer variables and one integer input, checked point by point on a grid
// of half-integers.
class LatticeLaws : public testing::Test {
 protected:
  // Nine half-integer steps per axis over x, y and u. Coordinates are kept doubled, from −4 to 4,
  // so every value is an integer.
  static constexpr int kSide = 9;  // -2, -1.5, ..., 2
  // 729 grid points, with one block of them for each of the eight Boolean minterms.
  static constexpr int kPoints = kSide * kSide * kSide;

  void SetUp() override { load("state b, c : bool; x, y : int; input i : bool; u : int;"); }

  Etat random_etat() {
    // Kind 0 gives the shared bottom, kind 1 a bottom of dimension 3 hidden behind a true BDD, and
    // kinds 2 to 9 a random value.
    const int kind = pick(0, 9);
    if (kind == 0) return Etat::bottom_constant();
    if (kind == 1) return {Bdd::dtrue(), Poly::empty(3)};
    Bdd::t f = Bdd::dfalse();
    // The BDD is the union of the minterms picked by a nonzero 8-bit table, so it is never false
    // here.
    const int table = pick(1, 255);
    for (int m = 0; m < 8; ++m)
      if (table >> m & 1) f = Bdd::dor(f, minterm(m));
    // Columns are the kind (0 for an equality), the constant, then x, y and u. Up to three random
    // rows follow a first row.
    Matrix rows = Matrix::make(pick(0, 3) + 1, 5);
    // Row 0 is 1 >= 0, so the matrix always has a row even when no random one follows.
    rows.set(0, 0, 1);
    rows.set(0, 1, 1);
    for (int r = 1; r < rows.nbrows(); ++r) {
      // About one row in six is an equality.
      rows.set(r, 0, pick(0, 5) == 0 ? 0 : 1);
      for (int j = 1; j < 5; ++j) rows.set(r, j, pick(-2, 2));
    }
    return {f, Poly::of_constraints(rows)};
  }

  // The points of a value: bit m * kPoints + k for the Boolean minterm m and
  // the grid point k.
  std::vector<bool> points(const Etat& e) {
    std::vector<bool> out(8 * kPoints, false);
    // Bottom values of either form have no points.
    if (Bdd::is_false(e.bdd) || e.poly.is_empty()) return out;
    // The constraints are minimised before being read. An absent constraint matrix is reported as
    // a test failure, not taken as empty.
    e.poly.minimize();
    const auto constraints = e.poly.constraints();
    if (!constraints) {
      ADD_FAILURE() << "no constraints";
      return out;
    }
    const Matrix& m = *constraints;
    for (int k = 0; k < kPoints; ++k) {
      // k is read in base 9 as x, y and u indices, shifted by 4 to doubled coordinates. For
      // example, k = 0 is the point (−2, −2, −2) and k = 364 is the origin.
      const int doubled[3] = {k % kSide - 4, k / kSide % kSide - 4, k / (kSide * kSide) - 4};
      bool inside = true;
      for (int r = 0; r < m.nbrows() && inside; ++r) {
        // Doubling the constant along with the coordinates gives twice the constraint's value,
        // which keeps its sign. For x >= 1, that is [1, −1, 1, 0, 0], at x = 0.5: 2·(−1) + 1 = −1,
        // so the point is outside.
        long sum = 2 * mpz_get_si(m.coeff(r, 1));
        for (int j = 0; j < 3; ++j) sum += mpz_get_si(m.coeff(r, 2 + j)) * doubled[j];
        inside = m.sign(r, 0) == 0 ? sum == 0 : sum >= 0;
      }
      if (!inside) continue;
      for (int t = 0; t < 8; ++t)
        if (Bdd::is_true(Dd::cofactor(e.bdd, minterm(t)))) out[static_cast<std::size_t>(t * kPoints + k)] = true;
    }
    return out;
  }

  static bool subset(const std::vector<bool>& a, const std::vector<bool>& b) {
    for (std::size_t k = 0; k < a.size(); ++k)
      if (a[k] && !b[k]) return false;
    return true;
  }

  // Boolean minterm m over b (300), c (302) and i (304).
  static Bdd::t minterm(int m) {
    Bdd::t f = Bdd::dtrue();
    const int vars[3] = {300, 302, 304};
    // Bit j of m selects the polarity of variable j. For example, m = 5 gives b and not c and i.
    for (int j = 0; j < 3; ++j) f = Bdd::dand(f, m >> j & 1 ? Bdd::ithvar(vars[j]) : Bdd::nithvar(vars[j]));
    return f;
  }

  // Both bounds are inclusive.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // The fixed seed makes every run draw the same values.
  std::mt19937 random_{20261214};
};

TEST_F(LatticeLaws, AgainstThePointsOfTheValues) {
  // The helpers hard-code variable 304 for i and three numeric dimensions, so the test stops if
  // the layout differs.
  ASSERT_EQ(BCorresp::index_of_name("i"), 304);
  ASSERT_EQ(NCorresp::table.nb_dims, 3);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    const Etat e1 = random_etat(), e2 = random_etat();
    const auto p1 = points(e1), p2 = points(e2);

    // The inclusion test is checked against the grid in one direction only, as the grid samples
    // points and does not cover the whole space.
    const bool leq = Etat::is_leq(e1, e2);
    if (leq) {
      EXPECT_TRUE(subset(p1, p2));
    }
    EXPECT_EQ(Etat::is_equal(e1, e2), leq && Etat::is_leq(e2, e1));
    const bool empty = Bdd::is_false(e1.bdd) || e1.poly.is_empty();
    EXPECT_EQ(Etat::is_bottom(e1), empty);
    if (empty) {
      EXPECT_TRUE(std::none_of(p1.begin(), p1.end(), [](bool v) { return v; }));
    }

    // e1 is below the join, so the join is a valid second operand for both widenings.
    const Etat join = Etat::join(e1, e2);
    EXPECT_TRUE(Etat::is_leq(e1, join) && Etat::is_leq(e2, join));
    const auto pj = points(join);
    EXPECT_TRUE(subset(p1, pj) && subset(p2, pj));

    // The meet holds exactly the common points.
    const Etat meet = Etat::meet(e1, e2);
    EXPECT_TRUE(Etat::is_leq(meet, e1) && Etat::is_leq(meet, e2));
    const auto pm = points(meet);
    // The meet must match the intersection of point sets at every bit, and ASSERT stops at the
    // first mismatch.
    for (std::size_t k = 0; k < pm.size(); ++k) ASSERT_EQ(pm[k], p1[k] && p2[k]) << k;
    EXPECT_EQ(leq, Etat::is_equal(meet, e1));

    const Etat widened = Etat::widening(e1, join);
    EXPECT_TRUE(Etat::is_leq(join, widened));
    EXPECT_TRUE(subset(pj, points(widened)));
    Matrix limits = Matrix::make(1, 5);
    limits.set(0, 0, 1);
    // A random inequality row (kind 1) serves as the limit. The limited result must lie between
    // the join and the plain widening.
    for (int j = 1; j < 5; ++j) limits.set(0, j, pick(-2, 2));
    const Etat limited = Etat::limited_widening(e1, join, limits);
    EXPECT_TRUE(Etat::is_leq(join, limited) && Etat::is_leq(limited, widened));
    // For a non-bottom first operand, widening keeps the second operand's BDD unchanged.
    if (!Etat::is_bottom(e1)) {
      EXPECT_TRUE(Dd::is_equal(widened.bdd, join.bdd));
    }

    // Freeing the inputs: an upper bound closed under any change of i and u.
    const Etat free = Etat::forget_inputs(e1);
    EXPECT_TRUE(Etat::is_leq(e1, free));
    const auto pf = points(free);
    for (int t = 0; t < 8; ++t)
      for (int k = 0; k < kPoints; ++k) {
        const auto at = [&](int tt, int kk) { return pf[static_cast<std::size_t>(tt * kPoints + kk)]; };
        // other_t flips i, which is bit 2 of the minterm. other_k moves u one step, wrapping
        // around, so k = 80 maps to 161 and k = 728 maps to 80. Equality along this cycle forces
        // each column to be constant over i and u.
        const int other_t = t ^ 4, other_k = k % (kSide * kSide) + (k / (kSide * kSide) + 1) % kSide * kSide * kSide;
        ASSERT_EQ(at(t, k), at(other_t, other_k)) << t << " " << k;
      }
  }
}

TEST_F(LatticeLaws, PositionsAgainstThePoints) {
  const std::vector<const char*> conditions = {"x >= 1", "x + y <= 0", "2 * x >= y + u", "u = x", "y >= 2"};
  // Registering these conditions creates the constraint identifiers that the loop below runs
  // through.
  for (const char* c : conditions) cond(c);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const Etat e = random_etat();
    const auto pe = points(e);
    for (int id = 0; id < CCorresp::table.nb_cont; ++id)
      for (bool sign : {true, false}) {
        const Cond c = NumCond{id, sign};
        const polyhedra::Vector& v = CCorresp::vector_of_id(id, sign);
        const Etat meet = Etat::etat_and_cond(e, c);
        const auto pm = points(meet);
        bool inside = false, outside = false;
        for (std::size_t k = 0; k < pe.size(); ++k) {
          const int g = static_cast<int>(k % kPoints);
          const int doubled[3] = {g % kSide - 4, g / kSide % kSide - 4, g / (kSide * kSide) - 4};
          long sum = 2 * mpz_get_si(v.coeff(1));
          for (int j = 0; j < 3; ++j) sum += mpz_get_si(v.coeff(2 + j)) * doubled[j];
          // The meet keeps exactly the value's points where the condition's vector is
          // non-negative.
          ASSERT_EQ(pm[k], pe[k] && sum >= 0) << k;
          // Records whether the value has grid points on each side of the condition.
          if (pe[k]) (sum >= 0 ? inside : outside) = true;
        }
        const Etat::Position position = Etat::etat_versus_cond(e, c);
        // Grid points can only refute a position: included must have no outside point, and
        // disjoint no inside point.
        if (position == Etat::included) {
          EXPECT_FALSE(outside);
        }
        if (position == Etat::disjoint) {
          EXPECT_FALSE(inside);
        }
      }
    const Cond b = BoolCond{cond("b and not i")};
    const Etat::Position position = Etat::etat_versus_cond(e, b);
    EXPECT_EQ(position == Etat::disjoint, Bdd::is_false(Etat::etat_and_cond(e, b).bdd));
    // A Boolean condition counts as included only when the BDD implies it and is not false, so a
    // false BDD is reported as disjoint.
    EXPECT_EQ(position == Etat::included, Bdd::is_leq(e.bdd, cond("b and not i")) && !Bdd::is_false(e.bdd));
  }
}

}  // namespace
