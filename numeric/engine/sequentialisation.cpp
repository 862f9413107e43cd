// Sequentialisation of a transition: the opening of tests on the constraints
// of the arc's condition, then the scheduling of the assignments under them.
#include "numeric/engine/sequentialisation.h"

#include "numeric/model/correspondences.h"
#include "numeric/model/formule.h"
#include "numeric/model/common.h"
#include "numeric/model/option.h"

namespace numeric::Sequentialisation {

namespace pl = polyhedra;

namespace {

Seq::t prepend(Seq::Item first, Seq::t rest) {
  rest.insert(rest.begin(), std::move(first));
  return rest;
}

Seq::t sequentialise_leaf(int k, const Etat& a, const Bdd::t& g, const Bdd::t& b,
                          const std::vector<Assignment>& assigns) {
  // From depth seq_level on, the continuous variables are quantified out of b before it is added
  // to the value.
  const Bdd::t b2 = k >= settings.seq_level ? Bdd::exist(CCorresp::table.cont_cube, b) : b;
  const Etat a2 = Etat::etat_and_cond(a, BoolCond{b2});
  // The care set, made of the path guard, the condition and the global care set, is used to
  // simplify the assignments.
  const Bdd::t care = Bdd::dand(Bdd::dand(g, b), Semantique::cells.careset);
  const std::vector<Assignment> simplified = Transition::simplifie(assigns, care);
  // The free schedule works over nb_dims plus n buffer dimensions; those dimensions are added
  // before it with ext(n) and removed after it with ext(-n).
  const auto [graph, n] = buffer_cycles(build_graph(simplified));
  const int nb_dims = NCorresp::table.nb_dims;
  Seq::t s = sequentialise_libre(n, Etat::top(nb_dims + n), care, graph);
  if (n > 0) {
    s.insert(s.begin(), Seq::action(Seq::Action::ext(n)));
    s.push_back(Seq::action(Seq::Action::ext(-n)));
  }
  // The leading point holds the leaf's value as `def` and an empty `acc`.
  return prepend(Seq::point(a2, Etat::bottom(nb_dims)), std::move(s));
}

}  // namespace

Seq::t open_tests(int k, const Etat& a, const Bdd::t& g, const Bdd::t& b, const std::optional<pl::Matrix>& rays,
                  const std::vector<Assignment>& assigns) {
  // Assert is the signal for an empty path; callers catch it to drop that branch.
  if (Bdd::is_inter_empty(Bdd::dand(g, b), Semantique::cells.careset)) throw Assert();
  // The essential part e of b, with the variables of var_cube quantified out, is moved out of b
  // into the guard and into the value.
  const Bdd::t e = Bdd::exist(BCorresp::table.var_cube, Bdd::essential(b));
  const Bdd::t b1 = Dd::cofactor(b, e);
  const Bdd::t g1 = Bdd::dand(g, e);
  Etat a1 = a;
  if (!Bdd::is_true(e)) {
    pl::Poly p = Formule::poly_of_monome(0, e);
    if (rays) p = relax_vs_derivative(p, *rays);
    a1 = Etat::meet(a, Etat{Bdd::dtrue(), p});
  }
  // A test is opened only while the top variable of the remaining condition is a
  // continuous-condition variable and the depth is below seq_level.
  if (!Dd::is_cst(b1) && Dd::topvar(b1) < CCorresp::table.nb_cont && k < settings.seq_level) {
    const int v = Dd::topvar(b1);
    const auto [then_b, else_b] = Dd::cofactors(v, b1);
    const Etat at = Etat::etat_and_cond(a1, NumCond{v, true}), ae = Etat::etat_and_cond(a1, NumCond{v, false});
    const Bdd::t gt = Bdd::dand(g1, Bdd::ithvar(v)), ge = Bdd::dand(g1, Bdd::nithvar(v));
    Seq::t st;
    // If one branch is empty, the other's sequence is returned alone, with no test or point; if
    // both are empty, the else-branch's Assert propagates.
    try {
      st = open_tests(k + 1, at, gt, then_b, rays, assigns);
    } catch (const Assert&) {
      return open_tests(k + 1, ae, ge, else_b, rays, assigns);
    }
    Seq::t se;
    try {
      se = open_tests(k + 1, ae, ge, else_b, rays, assigns);
    } catch (const Assert&) {
      return st;
    }
    return {Seq::point(a1, Etat::bottom(NCorresp::table.nb_dims)),
            Seq::test(Seq::Condition::variable(v), std::move(st), std::move(se))};
  }
  return sequentialise_leaf(k, a1, g1, b1, assigns);
}

Seq::t sequentialise_discrete(const Etat& a, const std::optional<pl::Matrix>& rays, const Bdd::t& b,
                              const std::vector<Assignment>& assigns) {
  return open_tests(0, a, Bdd::dtrue(), b, rays, assigns);
}

Seq::t sequentialise(const Etat& a, const Bdd::t& b, const Transition& t) {
  if (Bdd::is_inter_empty(b, Semantique::cells.careset)) throw Assert();
  if (!t.continuous) return sequentialise_discrete(a, std::nullopt, b, t.assigns);
  const ContinuousPart& c = *t.continuous;
  // A branch that carries no behaviour is left out; the other one stays.
  std::optional<Seq::t> urgent, elapse;
  // The urgent part is sequentialised as discrete, without rays; the rest goes to the continuous
  // form after its essential part is moved into the value.
  const Bdd::t b1 = Bdd::dand(b, c.urgent);
  if (!Bdd::is_false(b1)) {
    try {
      urgent = sequentialise_discrete(a, std::nullopt, b1, t.assigns);
    } catch (const Assert&) {
    }
  }
  const Bdd::t b0 = Bdd::dand(b, Bdd::dnot(c.urgent));
  if (!Bdd::is_false(b0)) {
    const Bdd::t e = Bdd::exist(CCorresp::table.cont_cube, Bdd::essential(b0));
    try {
      elapse = sequentialise_continuous(Etat::etat_and_cond(a, BoolCond{e}), Dd::cofactor(b0, e),
                                        Dd::cofactor(c.invariant, e), Dd::cofactor(c.derivative, e),
                                        Transition::cofactor(t.assigns, e));
    } catch (const Assert&) {
    }
  }
  // Both branches present give a test on the urgency condition; neither gives Assert.
  if (urgent && elapse) return {Seq::test(Seq::Condition::cond(c.urgent), std::move(*urgent), std::move(*elapse))};
  if (urgent) return std::move(*urgent);
  if (elapse) return std::move(*elapse);
  throw Assert();
}

}  // namespace numeric::Sequentialisation
