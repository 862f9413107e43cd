// Sequentialisation of continuous evolution: tests on the regions of the
// invariant and of the derivative, a time elapse per derivative region, then
// the discrete assignments.
#include "numeric/engine/sequentialisation.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/common.h"
#include "numeric/model/option.h"
#include "numeric/polyhedra/poly.h"

namespace numeric::Sequentialisation {

namespace pl = polyhedra;

namespace {

using Region = std::pair<Bdd::t, pl::Matrix>;

Idd::t simplify_mdd(const Idd::t& d, const Bdd::t& care) {
  return settings.simpl_seq == SimplMode::Restrict ? Idd::restrict(d, care) : Idd::tdrestrict(d, care);
}

std::vector<Region> regions(const Idd::t& d) {
  const MddModule& m = Common::mdd_module();
  const MddModule::Inspect x = m.inspect(d);
  if (x.is_leaf) return {{Bdd::dtrue(), *x.leaf}};
  return m.guards(d);
}

// The polyhedron of a conjunction of constraint rows.
pl::Poly poly_of_rows(const pl::Matrix& m) {
  const pl::Poly top = pl::Poly::universe(NCorresp::table.nb_dims);
  if (m.nbrows() == 0) return top;
  return pl::Poly::add_constraints(top, m.copy());
}

// One region's sequence per element of the list, chained by tests on their
// guards; a region without behaviour is left out.
Seq::t chain(const std::vector<Region>& list, const std::function<Seq::t(const Region&)>& region) {
  if (list.empty()) throw Failure("Sequentialisation.sequentialise_derivative.parcours");
  std::optional<Seq::t> rest;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    std::optional<Seq::t> s;
    try {
      s = region(*it);
    } catch (const Assert&) {
    }
    if (!s) continue;
    if (rest && it != list.rbegin())
      rest = Seq::t{Seq::test(Seq::Condition::cond(it->first), std::move(*s), std::move(*rest))};
    else
      rest = std::move(*s);
  }
  if (!rest) throw Assert();
  return std::move(*rest);
}

}  // namespace

std::pair<pl::Matrix, pl::Matrix> generate_rays_from_constraints(const pl::Matrix& m) {
  // Time moves the clocks only: the integer and real state variables have
  // rate 0. Left free, they would be lines of the rates, and an elapse would
  // give them any value.
  const NCorresp::Table& t = NCorresp::table;
  std::vector<int> still;
  for (const Range& r : {t.int_states, t.real_states})
    for (int j = r.first; j < r.second; ++j) still.push_back(j);
  pl::Poly p = poly_of_rows(m);
  if (!still.empty()) {
    pl::Matrix rates = pl::Matrix::make(static_cast<int>(still.size()), t.dim);
    for (size_t i = 0; i < still.size(); ++i) rates.set(static_cast<int>(i), still[i], 1);
    p = pl::Poly::add_constraints(p, rates);
  }
  p.minimize();
  const std::optional<pl::Matrix> frames = p.is_empty() ? std::nullopt : p.frames();
  if (!frames || frames->nbrows() == 0) throw Failure("Sequentialisation.generate_rays_from_constraints");
  pl::Matrix r = *frames;
  for (int i = 0; i < r.nbrows(); ++i) {
    r.set(i, 1, 0);
    if (settings.strict) r.set(i, 2, 0);
  }
  r.sort_rows();
  pl::Matrix n = r.copy();
  pl::Scratch z;
  for (int i = 0; i < n.nbrows(); ++i)
    for (int j = pl::Polycommon::dec; j < n.nbcolumns(); ++j) {
      mpz_neg(z, n.coeff(i, j));
      n.set_coeff(i, j, z);
    }
  return {r, n};
}

pl::Poly relax_vs_derivative(const pl::Poly& p, const pl::Matrix& rays) {
  if (!settings.strict) throw Failure("Sequentialise.relax_vs_derivative: strict inequalities required");
  p.minimize();
  if (p.is_empty()) return p;
  const std::optional<pl::Matrix> constraints = p.constraints();
  if (!constraints || constraints->nbrows() == 0) throw Failure("Sequentialise.relax_vs_derivative");
  const pl::Matrix& c = *constraints;
  // The two positivity rows of the strict mode keep the system well formed.
  pl::Matrix out = pl::Matrix::make(c.nbrows() + 2, c.nbcolumns());
  for (int i = 0; i < c.nbrows(); ++i) {
    pl::Vector row = c.get_row(i);
    if (row.sign(2) != 0)
      for (int r = 0; r < rays.nbrows(); ++r) {
        const pl::Vector ray = rays.get_row(r);
        const int s = pl::Vector::scalar_product_sign(row, ray);
        if (s < 0 || (s > 0 && ray.sign(0) == 0)) {
          row.set(2, 0);
          break;
        }
      }
    out.set_row(i, row);
  }
  out.set(c.nbrows(), 0, 1);
  out.set(c.nbrows(), 2, 1);
  out.set(c.nbrows() + 1, 0, 1);
  out.set(c.nbrows() + 1, 1, 1);
  out.set(c.nbrows() + 1, 2, -1);
  return pl::Poly::of_constraints(out);
}

Seq::t sequentialise_continuous(const Etat& a, const Bdd::t& b, const Idd::t& inv, const Idd::t& der,
                                const std::vector<Assignment>& assigns) {
  const int nb_dims = NCorresp::table.nb_dims;
  return chain(regions(simplify_mdd(inv, b)), [&](const Region& invariant) {
    const pl::Poly i = poly_of_rows(invariant.second);
    const Etat inv_value = i.is_empty() ? Etat::bottom(nb_dims) : Etat{invariant.first, i};
    const Etat a1 = Etat::meet(a, inv_value);
    const Bdd::t b1 = Bdd::dand(b, invariant.first);
    return chain(regions(simplify_mdd(der, b1)), [&](const Region& derivative) {
      const auto [rays, negrays] = generate_rays_from_constraints(derivative.second);
      const Etat a2 = Etat::etat_and_cond(a1, BoolCond{derivative.first});
      // The states that time can reach from a2 without leaving the invariant.
      Etat reached = a2;
      if (!Etat::is_bottom(a2))
        reached = {a2.bdd, relax_vs_derivative(pl::Poly::intersection(pl::Poly::add_frames(a2.poly, rays), i), rays)};
      Seq::t s = sequentialise_discrete(reached, rays, Bdd::dand(b1, derivative.first), assigns);
      s.insert(s.begin(), Seq::action(Seq::Action::elapse(rays, negrays)));
      s.insert(s.begin(), Seq::point(a2, Etat::bottom(nb_dims)));
      return s;
    });
  });
}

}  // namespace numeric::Sequentialisation
