/*
 * Gathers the state variables an assigned value reads. The support of the value's diagram is cut
 * down to the constraint and Boolean state cubes, and add_var_deps sorts each index left. Value
 * diagrams also add each state column where some leaf vector has a nonzero coefficient.
 */
#include "numeric/engine/dependance.h"

#include "numeric/base/failure.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/common.h"
#include "numeric/model/var.h"

namespace numeric::Dependance {

namespace {

void add_var_deps(Set& set, int v) {
  // Only even offsets from seuil below twice nb_bool_states count as current copies: with seuil 40
  // and 3 states, 40, 42 and 44 do and 41 does not. Any other index must be a constraint, or
  // NotFound is thrown.
  const int d = v - seuil;
  if (d >= 0 && d % 2 == 0 && d < 2 * var.nb_bool_states) {
    set = set.add(Dep::bvar(v));
    return;
  }
  if (v < CCorresp::table.nb_cont) {
    add_constraint_deps(set, v);
    return;
  }
  throw NotFound();
}

Set of_support(const Dd::vnode& f) {
  const Bdd::t cube = Bdd::dand(CCorresp::table.cont_cube, BCorresp::table.state_cube);
  Set set;
  for (int v : Bdd::int_of_support(Bdd::cube_inter(Dd::support(f), cube))) add_var_deps(set, v);
  return set;
}

}  // namespace

void add_constraint_deps(Set& set, int v) {
  const polyhedra::Vector& c = CCorresp::vector_of_id(v, true);
  const auto [first, last] = NCorresp::table.state_dims;
  for (int j = first; j < last && j < c.length(); ++j)
    if (c.get(j) != 0) set = set.add(Dep::nvar(j));
}

Set of_bdd(const Bdd::t& f) { return of_support(f); }

Set of_vdd(const Idd::t& f) {
  Set set = of_support(f);
  const std::vector<polyhedra::Vector> leaves = Common::vdd_module().leaves(f);
  const auto [first, last] = NCorresp::table.state_dims;
  for (int j = first; j < last; ++j)
    for (const polyhedra::Vector& e : leaves)
      if (j < e.length() && e.sign(j) != 0) {
        set = set.add(Dep::nvar(j));
        break;
      }
  return set;
}

Set of_op(const Value& v) { return v.is_bool ? of_bdd(v.diagram) : of_vdd(v.diagram); }

}  // namespace numeric::Dependance
