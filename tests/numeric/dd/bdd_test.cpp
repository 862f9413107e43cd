// Boolean operations of the layer against truth tables, cube walks, literal lists
// and the exact markup of the printers.
#include "dd_fixture.h"
#include "numeric/base/failure.h"

namespace ddtest {
namespace {

using BddLayer = Layer;

// Existential quantification on a truth table. Each true row a marks every row that agrees with a
// outside vars. With n = 2, vars = 0b01 and f true only at 0b10, rows 0b10 and 0b11 become true.
TT exists(const TT& f, unsigned vars, int n) {
  TT r;
  for (unsigned a = 0; a < (1u << n); ++a)
    if (f[a])
      for (unsigned b = 0; b < (1u << n); ++b)
        if ((b & ~vars) == (a & ~vars)) r[b] = true;
  return r;
}

// ANDs a positive literal for each set bit, from the highest index down, so the cube lists exactly
// the variables in vars.
Bdd::t positive_cube(unsigned vars, int n) {
  Bdd::t c = Bdd::dtrue();
  for (int i = n - 1; i >= 0; --i)
    if (vars >> i & 1) c = Bdd::dand(Bdd::ithvar(i), c);
  return c;
}

// Rows are assignments with bit i standing for variable i. Any complemented table is ANDed with
// full so rows beyond 2^n stay false.
TEST_F(BddLayer, OperationsMatchTruthTables) {
  for (int n : {6, 8}) {
    const TT full = all(n);
    for (int round = 0; round < 25; ++round) {
      const TT tf = random_table(rng, n), tg = random_table(rng, n), th = random_table(rng, n);
      const Bdd::t f = from_table(tf, n), g = from_table(tg, n), h = from_table(th, n);
      EXPECT_EQ(Bdd::is_leq(f, g), (tf & ~tg).none());
      EXPECT_EQ(Bdd::is_inter_empty(f, g), (tf & tg).none());
      EXPECT_EQ(table(Bdd::dnot(f), n), ~tf & full);
      EXPECT_EQ(table(Bdd::dand(f, g), n), tf & tg);
      EXPECT_EQ(table(Bdd::dor(f, g), n), tf | tg);
      EXPECT_EQ(table(Bdd::imply(f, g), n), (~tf & full) | tg);
      EXPECT_EQ(table(Bdd::eq(f, g), n), ~(tf ^ tg) & full);
      EXPECT_EQ(table(Bdd::ite(f, g, h), n), (tf & tg) | (~tf & th));
      const unsigned vars = static_cast<unsigned>(rng()) & ((1u << n) - 1);
      const Bdd::t cube = positive_cube(vars, n);
      EXPECT_EQ(table(Bdd::exist(cube, f), n), exists(tf, vars, n));
      // Universal quantification is checked through the duality forall f = not exists not f.
      EXPECT_EQ(table(Bdd::forall(cube, f), n), ~exists(~tf & full, vars, n) & full);
      EXPECT_EQ(table(Bdd::existand(cube, f, g), n), exists(tf & tg, vars, n));
      EXPECT_EQ(Bdd::bddcardinal(n, f), static_cast<double>(tf.count()));
      // compose, vectorsubstitute, permute
      const int v = static_cast<int>(rng() % n), w = (v + 1) % n;
      TT comp, vec, perm;
      for (unsigned a = 0; a < (1u << n); ++a) {
        // b is a with bit v replaced by g(a), so comp is f with g substituted for v. vec then sets
        // bit w from h(a), giving both substitutions at once. perm swaps the bits of v and w.
        const unsigned b = tg[a] ? a | 1u << v : a & ~(1u << v);
        comp[a] = tf[b];
        vec[a] = tf[th[a] ? b | 1u << w : b & ~(1u << w)];
        const unsigned bv = a >> w & 1, bw = a >> v & 1;  // v and w exchanged
        perm[a] = tf[(a & ~(1u << v) & ~(1u << w)) | bv << v | bw << w];
      }
      EXPECT_EQ(table(Bdd::compose(v, g, f), n), comp);
      EXPECT_EQ(table(Bdd::vectorsubstitute({{v, g}, {w, h}}, f), n), vec);
      EXPECT_EQ(table(Bdd::permute({{v, w}, {w, v}}, f), n), perm);
      // Generalised cofactors: agree with f on the care set.
      if (tg.any()) {
        // The generalised cofactor is checked only on the care set g, and skipped when g is false.
        const Bdd::t con = Bdd::constrain(f, g);
        EXPECT_EQ(table(con, n) & tg, tf & tg);
      }
      // Essential literals: exactly what f implies.
      Bdd::t ess = Bdd::dtrue();
      // For false f nothing is added and the expected result stays true. Otherwise a literal is
      // added when f implies it: positive when no true row has bit i clear, negative when none has
      // it set.
      if (tf.any())
        for (int i = n - 1; i >= 0; --i) {
          TT x;
          for (unsigned a = 0; a < (1u << n); ++a) x[a] = a >> i & 1;
          if ((tf & ~x).none())
            ess = Bdd::dand(Bdd::ithvar(i), ess);
          else if ((tf & x).none())
            ess = Bdd::dand(Bdd::nithvar(i), ess);
        }
      EXPECT_TRUE(Dd::is_equal(Bdd::essential(f), ess));
    }
  }
}

TEST_F(BddLayer, CubesAndLiteralLists) {
  const Bdd::t x3 = Bdd::ithvar(3), x7 = Bdd::ithvar(7);
  // The support indices come out in descending order: the cube x3 and x7 gives {7, 3}.
  EXPECT_EQ(Bdd::int_of_support(Bdd::dand(x3, x7)), (std::vector<int>{7, 3}));
  EXPECT_EQ(Bdd::int_of_support(Bdd::dtrue()), std::vector<int>{});
  // A negative literal is not a positive cube.
  for (const Bdd::t& bad : {Bdd::nithvar(2), Bdd::dand(x3, Bdd::nithvar(5)), Bdd::dor(x3, x7)}) {
    // Each input here fails the positive-cube test, so the call must throw Failure with this exact
    // text.
    try {
      Bdd::int_of_support(bad);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& e) {
      EXPECT_EQ(e.text(), "Bdd.int_of_support not called on a positive cube\n");
    }
  }
  EXPECT_TRUE(Bdd::list_of_monome(Bdd::dtrue()).empty());
  // A single negative literal lists as that index with false. Literals of a cube come out in
  // ascending index order with their polarity.
  EXPECT_EQ(Bdd::list_of_monome(Bdd::nithvar(4)), (Bdd::Literals{{4, false}}));
  EXPECT_EQ(Bdd::list_of_monome(Bdd::dand(Bdd::nithvar(6), Bdd::dand(x3, Bdd::ithvar(1)))),
            (Bdd::Literals{{1, true}, {3, true}, {6, false}}));
  struct Bad {
    Bdd::t f;
    const char* text;
  };
  for (const Bad& b : {Bad{Bdd::dfalse(), "bdd : list_of_monome called with a false bdd"},
                       Bad{Bdd::dor(x3, x7), "bdd : list_of_monome bdd called where bdd is not a monome"}}) {
    try {
      Bdd::list_of_monome(b.f);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& e) {
      EXPECT_EQ(e.text(), b.text);
    }
  }
  const Bdd::t a = Bdd::dand(Bdd::ithvar(0), Bdd::dand(Bdd::nithvar(1), Bdd::ithvar(2)));
  const Bdd::t b = Bdd::dand(Bdd::ithvar(0), Bdd::dand(Bdd::ithvar(1), Bdd::ithvar(2)));
  // Only literals present with the same polarity in both cubes survive. x1 differs in sign between
  // a and b, so only x0 and x2 remain.
  EXPECT_TRUE(Dd::is_equal(Bdd::cube_inter(a, b), Bdd::dand(Bdd::ithvar(0), Bdd::ithvar(2))));
  const Bdd::Inspect t = Bdd::bddinspect(Bdd::dtrue()), f = Bdd::bddinspect(Bdd::dfalse());
  EXPECT_TRUE(t.is_bool && t.value);
  EXPECT_TRUE(f.is_bool && !f.value);
  // For not (x3 or x7), the top node is variable 3. Its then branch is false, and its else branch
  // is not x7.
  const Bdd::Inspect n = Bdd::bddinspect(Bdd::dnot(Bdd::dor(x3, x7)));
  EXPECT_FALSE(n.is_bool);
  EXPECT_EQ(n.index, 3);
  EXPECT_TRUE(Bdd::is_false(n.dthen));
  EXPECT_TRUE(Dd::is_equal(n.delse, Bdd::nithvar(7)));
}

TEST_F(BddLayer, InspectingAnAddLeafStops) {
  try {
    // An ADD constant is rejected by ending the library run with status 255 and this message,
    // caught here as LibraryExit.
    Bdd::bddinspect(Idd::cst(4));
    ADD_FAILURE() << "no stop";
  } catch (const LibraryExit& e) {
    EXPECT_EQ(e.status(), 255);
    EXPECT_EQ(e.message(), "bdd: _vorn_bdd_bddinspect called on an ADD\n");
  }
}

TEST_F(BddLayer, CubeWalkOrder) {
  // Each cube has one entry per manager variable: 0, 1, or 2 for a free variable, printed as
  // "01-". Only the first three entries are compared.
  const int nv = static_cast<int>(Dd::manager().num_vars());
  const Bdd::t f = Bdd::dor(Bdd::dand(Bdd::ithvar(0), Bdd::ithvar(2)), Bdd::nithvar(1));
  std::vector<std::string> cubes;
  Bdd::iter_cube(
      [&](const Bdd::Cube& c) {
        EXPECT_EQ(static_cast<int>(c.size()), nv);
        std::string s;
        for (int v : c) s += "01-"[v];
        cubes.push_back(s.substr(0, 3));
      },
      f);
  // The walk takes else branches first. x0 = 0 with x1 = 0 comes first, then x0 = 1 with x1 = 0,
  // then the cube with all three set.
  EXPECT_EQ(cubes, (std::vector<std::string>{"00-", "10-", "111"}));
  // Reordering suspended during the walk and restored afterwards, also on a throw.
  Dd::autodyn_enable(4);
  // Inside the callback automatic reordering must be off. After the callback throws, it must be on
  // again with the method given to autodyn_enable, 4.
  EXPECT_THROW(Bdd::iter_cube(
                   [](const Bdd::Cube&) {
                     int method;
                     EXPECT_FALSE(Dd::manager().autodyn(&method));
                     throw 1;
                   },
                   f),
               int);
  int method = 0;
  EXPECT_TRUE(Dd::manager().autodyn(&method));
  EXPECT_EQ(method, 4);
  Dd::autodyn_disable();
}

TEST_F(BddLayer, PrintedForms) {
  const Bdd::t a = Bdd::ithvar(0), b = Bdd::ithvar(1), c = Bdd::ithvar(2);
  struct Case {
    const char* what;
    void (*printer)(const Dd::Namer&, const Dd::Sink&, const Bdd::t&);
    Bdd::t f;
    std::string expect;
  };
  // The printers emit box markup: @[ and @] open and close boxes, and @, and "@ " mark break
  // points. Out keeps the markup verbatim. Cubes appear in else-first order, so a or b prints
  // "!a^b" before "a".
  const std::vector<Case> cases = {
      {"true", &Bdd::print, Bdd::dtrue(), "true"},
      {"false", &Bdd::print_ite, Bdd::dfalse(), "false"},
      {"negated literal", &Bdd::print, Bdd::dnot(a), "@[<hov>@[<h>!a@]@]"},
      {"conjunction", &Bdd::print, Bdd::dand(a, Bdd::dnot(b)), "@[<hov>@[<h>a^@,!b@]@]"},
      {"sum of cubes", &Bdd::print, Bdd::dor(a, b), "@[<hov>@[<h>!a^@,b@] +@ @[<h>a@]@]"},
      {"cube: literals only", &Bdd::print_ite, Bdd::dand(a, Bdd::dnot(c)), "@[<h>a^@,!c@]"},
      {"no essential literal", &Bdd::print_ite, Bdd::dor(a, b), "ITE(@[<hv>a;@,true;@,@[<h>b@])@]"},
      {"essential then ITE", &Bdd::print_ite, Bdd::dand(c, Bdd::dor(a, b)),
       "@[<h>c@]^ITE(@[<hv>a;@,true;@,@[<h>b@])@]"},
      {"nested", &Bdd::print_ite, Bdd::ite(a, Bdd::eq(b, c), Bdd::dnot(b)),
       "ITE(@[<hv>a;@,ITE(@[<hv>b;@,@[<h>c@];@,@[<h>!c@])@];@,@[<h>!b@])@]"},
  };
  for (const Case& k : cases) {
    Out out;
    k.printer(letter, out.sink(), k.f);
    EXPECT_EQ(out.text, k.expect) << k.what;
  }
  Out bits;
  // One line per cube and one character per variable. For x0 or not x7, the x0 = 0 cube needs x7 =
  // 0, so it comes first.
  Bdd::print_bits(bits.sink(), Bdd::dor(a, Bdd::nithvar(7)));
  EXPECT_EQ(bits.text, "@[<v>0------0@ 1-------@]");
  Out lits;
  // An @ inside a variable name is doubled to @@ so the markup does not read it as a directive.
  // Index 5 prints as "f".
  Bdd::print_literals([](int i) { return i == 1 ? std::string("x@y") : letter(i); }, lits.sink(),
                      {{0, true}, {1, false}, {5, true}});
  EXPECT_EQ(lits.text, "a^@,!x@@y^@,f");
}

// Here the markup goes to a real Formatter. At margin 14 the break after each " +" turns into a
// newline, and the % and @ in the name p%q@r print literally.
TEST_F(BddLayer, PrintersLaidOutByTheBoxPrettyPrinter) {
  const Bdd::t a = Bdd::ithvar(0), b = Bdd::ithvar(1), c = Bdd::ithvar(2);
  const auto name = [](int i) { return i == 2 ? std::string("p%q@r") : letter(i); };
  struct Case {
    int margin;
    Bdd::t f;
    void (*printer)(const Dd::Namer&, const Dd::Sink&, const Bdd::t&);
    std::string expect;
  };
  const std::vector<Case> cases = {
      {80, Bdd::dor(Bdd::dand(a, b), c), &Bdd::print, "!a^p%q@r + a^!b^p%q@r + a^b"},
      {14, Bdd::dor(Bdd::dand(a, b), c), &Bdd::print, "!a^p%q@r +\na^!b^p%q@r +\na^b"},
      {80, Bdd::ite(a, b, c), &Bdd::print_ite, "ITE(a;b;p%q@r)"},
  };
  for (const Case& k : cases) {
    fmt::Formatter f(k.margin);
    k.printer(name, Dd::sink(f), k.f);
    f.flush();
    EXPECT_EQ(f.str(), k.expect);
  }
}

}  // namespace
}  // namespace ddtest
