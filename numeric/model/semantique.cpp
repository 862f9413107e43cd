/*
 * Operations on the assignments and continuous part of a transition: lookup, identity tests,
 * cofactoring and simplification, where settings.simpl_seq selects the restrict operator. Printers
 * for these are included, written through the Impression functions. Semantique::cells holds the
 * compiled transition and the initial, assertion, good and careset diagrams. ordonne_careset
 * renames all of them through one variable permutation, then rebuilds the careset from
 * Calcul::cubes and CCorresp::table, so calcule_constantes must have run first.
 */
#include "numeric/model/semantique.h"

#include "numeric/containers/listc.h"
#include "numeric/base/failure.h"
#include "numeric/format/format.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/common.h"
#include "numeric/model/calcul.h"
#include "numeric/model/impression.h"
#include "numeric/model/option.h"
#include "numeric/model/var.h"

namespace numeric {

namespace pl = polyhedra;

namespace {

Bdd::t simplify_bdd(const Bdd::t& f, const Bdd::t& care) {
  // Only Restrict selects restrict. TopDown and Polyhedral both use tdrestrict.
  return settings.simpl_seq == SimplMode::Restrict ? Bdd::restrict(f, care) : Bdd::tdrestrict(f, care);
}

Idd::t simplify_idd(const Idd::t& f, const Bdd::t& care) {
  return settings.simpl_seq == SimplMode::Restrict ? Idd::restrict(f, care) : Idd::tdrestrict(f, care);
}

Value simplify_value(const Value& v, const Bdd::t& care) {
  // The is_bool flag picks the simplifier and is copied into the result unchanged.
  return {v.is_bool, v.is_bool ? simplify_bdd(v.diagram, care) : simplify_idd(v.diagram, care)};
}

}  // namespace

const Value& Transition::affectation_of_id(const Target& target, const std::vector<Assignment>& assigns) {
  // The first assignment to the target wins, and a target without an assignment throws.
  for (const Assignment& a : assigns)
    if (a.target == target) return a.value;
  throw Failure("commun: Transition.affectation_of_id");
}

bool Transition::is_bool_identity(int index, const Bdd::t& value) { return Dd::is_equal(value, Bdd::ithvar(index)); }

// The value is an identity only when it is a single leaf whose length is dim, whose coefficient 0
// is 1, whose coefficient at `column` is 1 and whose other coefficients are 0. For dim 4 and
// column 2, the leaf (1,0,1,0) qualifies, and (1,0,1,5) does not.
bool Transition::is_num_identity(int column, const Idd::t& value) {
  VddModule& m = Common::vdd_module();
  const VddModule::Inspect x = m.inspect(value);
  if (!x.is_leaf) return false;
  const pl::Vector& e = *x.leaf;
  if (e.length() != NCorresp::table.dim || mpz_cmp_ui(e.coeff(0), 1) != 0) return false;
  for (int j = 1; j < e.length(); ++j) {
    if (j == column) {
      if (mpz_cmp_ui(e.coeff(j), 1) != 0) return false;
    } else if (e.sign(j) != 0) {
      return false;
    }
  }
  return true;
}

bool Transition::is_affectation_identity(const Target& target, const Value& value) {
  // A Boolean target paired with a numeric value, or the reverse, throws instead of being
  // compared.
  if (target.is_bool != value.is_bool) throw Failure("commun: Transition.is_affectation_identity");
  return target.is_bool ? is_bool_identity(target.index, value.diagram) : is_num_identity(target.index, value.diagram);
}

std::vector<Assignment> Transition::cofactor(const std::vector<Assignment>& assigns, const Bdd::t& cube) {
  std::vector<Assignment> out;
  // Targets and order are kept; only each value's diagram is cofactored.
  for (const Assignment& a : assigns) out.push_back({a.target, {a.value.is_bool, Dd::cofactor(a.value.diagram, cube)}});
  return out;
}

std::vector<Assignment> Transition::simplifie(const std::vector<Assignment>& assigns, const Bdd::t& careset) {
  std::vector<Assignment> out;
  for (const Assignment& a : assigns) out.push_back({a.target, simplify_value(a.value, careset)});
  return out;
}

ContinuousPart Transition::simplifie_continu(const ContinuousPart& c, const Bdd::t& careset) {
  return {simplify_idd(c.invariant, careset), simplify_idd(c.derivative, careset), simplify_bdd(c.urgent, careset)};
}

Transition Transition::restrict(const Transition& t, const Bdd::t& careset) {
  // An empty care set is refused before anything is simplified. An absent continuous part stays
  // absent in the result.
  if (Bdd::is_false(careset)) throw Failure("commun: Transition.restrict sur un ensemble vide");
  Transition r;
  if (t.continuous) r.continuous = simplifie_continu(*t.continuous, careset);
  r.assigns = simplifie(t.assigns, careset);
  return r;
}

// Both matrix diagrams carry no constraint and urgent is true.
ContinuousPart Transition::default_continuous() { return {Common::mdd_true(), Common::mdd_true(), Bdd::dtrue()}; }

void Transition::print_var(fmt::Formatter& f, const Target& target) {
  if (target.is_bool)
    fmt::fprintf(f, "Bool(%i)", target.index);
  else
    fmt::fprintf(f, "Num(%i)", target.index);
}

void Transition::print(fmt::Formatter& f, const Assignment& a) {
  // A target whose kind differs from its value's kind throws before anything is printed.
  if (a.target.is_bool != a.value.is_bool) throw Failure("commun: Transition.print");
  if (a.target.is_bool)
    fmt::fprintf(f, "%s':=%a", Impression::string_of_bvar(a.target.index), Impression::print_bdd, a.value.diagram);
  else
    fmt::fprintf(f, "%s':=%a", Impression::string_of_nvar(a.target.index), Impression::print_vdd, a.value.diagram);
}

void Transition::print_assigns(fmt::Formatter& f, const std::vector<Assignment>& assigns) {
  print_list(f, assigns, Transition::print);
}

void Transition::print_continu(fmt::Formatter& f, const std::optional<ContinuousPart>& c) {
  if (!c) {
    fmt::fprintf(f, "none");
    return;
  }
  fmt::fprintf(f, "@[<hov>{invariant=%a@ derivative=%a@ urgent=%a}@]", Impression::print_mdd, c->invariant,
               Impression::print_mdd, c->derivative, Impression::print_bdd, c->urgent);
}

void Transition::print_transition(fmt::Formatter& f, const Transition& t) {
  fmt::fprintf(f, "@[<v>assigns=%a@ continous=%a@]", Transition::print_assigns, t.assigns, Transition::print_continu,
               t.continuous);
}

namespace Semantique {

Cells cells;

void reset() { cells = Cells{}; }

void ordonne_careset(const std::vector<std::pair<int, int>>& renaming) {
  // The same renaming is applied to every diagram of the cells, keeping them consistent with each
  // other.
  auto bdd = [&renaming](const Bdd::t& f) { return Bdd::permute(renaming, f); };
  auto idd = [&renaming](const Idd::t& f) { return Idd::permute(renaming, f); };
  Transition& t = cells.transition;
  if (t.continuous) {
    t.continuous->urgent = bdd(t.continuous->urgent);
    t.continuous->invariant = idd(t.continuous->invariant);
    t.continuous->derivative = idd(t.continuous->derivative);
  }
  // Each value is renamed with the permute that matches its kind.
  for (Assignment& a : t.assigns) a.value.diagram = a.value.is_bool ? bdd(a.value.diagram) : idd(a.value.diagram);
  cells.initial = bdd(cells.initial);
  cells.assertion = bdd(cells.assertion);
  cells.good = bdd(cells.good);
  cells.careset = bdd(cells.careset);

  // Only the implications between constraints over the program's variables
  // are kept; the ones added while compiling are dropped.
  const Bdd::t kept = Bdd::dand(Calcul::cubes.state_vars, Calcul::cubes.input_vars);
  const std::vector<int> kept_vars = Bdd::int_of_support(kept);
  Bdd::t dropped = Bdd::dtrue();
  // For a careset support of {0,1,5} with kept variables {0,1}, only variable 5 is quantified
  // away. binary_search requires kept_vars to be in ascending order.
  for (int v : Bdd::int_of_support(Dd::support(cells.careset)))
    if (!std::binary_search(kept_vars.begin(), kept_vars.end(), v)) dropped = Bdd::dand(dropped, Bdd::ithvar(v));
  cells.careset = Bdd::exist(dropped, cells.careset);

  const CCorresp::Table& c = CCorresp::table;
  // The implications are added after the quantification so that they cannot be removed with it. If
  // last_parallel[2] is 4, the careset gains "variable 2 implies variable 3".
  for (int j = 0; j < c.nb_cont; ++j)
    if (j < c.last_parallel[static_cast<std::size_t>(j)])
      cells.careset = Bdd::dand(cells.careset, Bdd::imply(Bdd::ithvar(j), Bdd::ithvar(j + 1)));
}

// The cells are printed in a fixed order: variables, transition, initial, assertion, good, then
// careset.
void print(fmt::Formatter& f) {
  fmt::fprintf(f, "@[<v>");
  print_vars(f, var);
  fmt::fprintf(f, "%a@ ", Transition::print_transition, cells.transition);
  fmt::fprintf(f, "initial states: %a@ ", Impression::print_bdd, cells.initial);
  fmt::fprintf(f, "assertion: %a@ ", Impression::print_bdd, cells.assertion);
  fmt::fprintf(f, "good: %a@ ", Impression::print_bdd, cells.good);
  fmt::fprintf(f, "careset: %a@ ", Impression::print_bdd, cells.careset);
  fmt::fprintf(f, "@]");
}

void print_corresp(fmt::Formatter& f) {
  NCorresp::print(f);
  BCorresp::print(f);
  CCorresp::print(f);
}

void print_ordre(fmt::Formatter& f) {
  fmt::fprintf(f, "- ordre des variables dans les bdds:@   @[<v>cons @[");
  // Each pair is (variable, level). Constraint ids come first, then 2*nb_bool_states Boolean state
  // indexes starting at seuil, then the inputs. With 3 Boolean states, the inputs start at
  // seuil+6.
  for (int id = 0; id < CCorresp::table.nb_cont; ++id) fmt::fprintf(f, "(%i,%i),@ ", id, Dd::level_of_var(id));
  fmt::fprintf(f, "@]@ bstates @[");
  const int s = 2 * var.nb_bool_states;
  for (int i = seuil; i < seuil + s; ++i) fmt::fprintf(f, "(%i,%i),@ ", i, Dd::level_of_var(i));
  fmt::fprintf(f, "@]@ binputs @[");
  for (int i = seuil + s; i < seuil + s + var.nb_bool_inputs; ++i)
    fmt::fprintf(f, "(%i,%i),@ ", i, Dd::level_of_var(i));
  fmt::fprintf(f, "@]@]@ ");
}

}  // namespace Semantique

}  // namespace numeric
