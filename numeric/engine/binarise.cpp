// Binarisation: from a formula over Boolean and constraint variables to one
// condition that cuts the region of a location.
#include "numeric/engine/heuristique_internal.h"
#include "numeric/format/format.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/formule.h"
#include "numeric/model/impression.h"
#include "numeric/model/option.h"

namespace numeric::Heuristique {

namespace detail {

// Boolean variables are the seuil-based block, one index per name: seuil 10 with 3 names gives 10
// to 12.
bool is_bool_var(int v) { return v >= seuil && v < seuil + static_cast<int>(BCorresp::table.bool_names.size()); }

bool splits(const Etat& d, int v) {
  const Cond c = is_bool_var(v) ? Cond(BoolCond{Bdd::ithvar(v)}) : Cond(NumCond{v, true});
  // A variable qualifies only when the region lies on both sides of its condition.
  return Etat::etat_versus_cond(d, c) == Etat::both_sides;
}

void scan(const Etat& d, const Bdd::t& k, const Bdd::t& category) {
  // Walks the positive cube along its then-branches, top variable first, so the first splitting
  // variable in order wins. The choice leaves by the Bin exception.
  for (Bdd::t s = Bdd::cube_inter(k, category); !Dd::is_cst(s); s = Dd::dthen(s)) {
    const int v = Dd::topvar(s);
    if (splits(d, v)) throw Bin(Bdd::ithvar(v));
  }
}

Bdd::t simplifie_raffinement(const Bdd::t& f, const Bdd::t& care, const Etat& def) {
  switch (settings.simpl_refine) {
    case SimplMode::Restrict:
      return Bdd::restrict(f, care);
    case SimplMode::TopDown:
      return Bdd::tdrestrict(f, care);
    case SimplMode::Polyhedral:
      break;
  }
  // The Polyhedral mode simplifies against the location's definition instead of a care set.
  return Formule::simplifie_cond_etat(def, f);
}

}  // namespace detail

using namespace detail;

namespace {

// (e without its state-constraint literals, its state-constraint literals).
std::pair<Bdd::t, Bdd::t> split_essentials(const Bdd::t& e) {
  // Existential quantification of the state constraints keeps the Boolean part b; the cofactor by
  // b leaves the constraint literals.
  Bdd::t b = Bdd::exist(CCorresp::table.state_cont_cube, e);
  Bdd::t n = Dd::cofactor(e, b);
  return {b, n};
}

bool is_literal(const Bdd::t& f) {
  const Bdd::Inspect i = Bdd::bddinspect(f);
  if (i.is_bool) return false;
  // A literal is one variable node whose children are the two constants, in either order.
  return (Bdd::is_true(i.dthen) && Bdd::is_false(i.delse)) || (Bdd::is_false(i.dthen) && Bdd::is_true(i.delse));
}

// A whole Boolean formula is offered only when it cuts d.
bool cuts(const Etat& d, const Bdd::t& f) { return Etat::etat_versus_cond(d, BoolCond{f}) == Etat::both_sides; }

void warning(const char* n, const Etat& d, const Bdd::t& f) {
  fmt::printf("WARNING %s in binarise_formule @[etat=%a@ f=%a@]@.", n, Etat::print, d, Impression::print_bdd, f);
}

}  // namespace

Bdd::t simplifie(const Bdd::t& f, const Bdd::t& care) {
  // Unlike simplifie_raffinement, there is no Polyhedral case: every other mode uses the top-down
  // restrict.
  return settings.simpl_refine == SimplMode::Restrict ? Bdd::restrict(f, care) : Bdd::tdrestrict(f, care);
}

void choix_variable(const Etat& d, const Bdd::t& k) {
  // div_bool decides whether Boolean state variables are tried before state constraints.
  if (settings.div_bool) {
    scan(d, k, BCorresp::table.state_cube);
    scan(d, k, CCorresp::table.state_cont_cube);
  } else {
    scan(d, k, CCorresp::table.state_cont_cube);
    scan(d, k, BCorresp::table.state_cube);
  }
}

void binarise_formule(const Etat& d, const Bdd::t& f) {
  if (Dd::is_cst(f)) throw Failure("heuristique: binarise_formule");
  const int top = Dd::topvar(f);
  // A splitting literal is offered first; a whole formula topped by a Boolean variable is offered
  // only when div_atom is off.
  if (is_literal(f) && splits(d, top)) throw Bin(f);
  if (!settings.div_atom && is_bool_var(top) && cuts(d, f)) throw Bin(f);
  const Bdd::t e = Bdd::essential(f);
  // A true essential part gives no preferred literal, so any variable of the support is tried.
  if (Bdd::is_true(e)) {
    choix_variable(d, Dd::support(f));
  } else {
    const auto [eb, en] = split_essentials(e);
    if ((settings.div_numeric && !Bdd::is_true(en)) || Bdd::is_true(eb)) {
      scan(d, Dd::support(en), CCorresp::table.state_cont_cube);
      warning("1", d, f);
    } else if (settings.div_atom) {
      scan(d, Dd::support(eb), BCorresp::table.state_cube);
      warning("2", d, f);
    } else {
      // eb is offered only when neither it nor its negation already contains the region's Boolean
      // part.
      const bool one_side = Bdd::is_leq(eb, d.bdd) || Bdd::is_leq(Bdd::dnot(eb), d.bdd);
      if (!one_side && cuts(d, eb)) throw Bin(eb);
      warning("2", d, f);
    }
  }
  // Reached only when nothing was thrown; the function then returns without a choice.
  warning("N", d, f);
}

void binarise_formules(const Etat& d, const Bdd::t& fa, const Bdd::t& fr) {
  if (Dd::is_cst(fa) || Dd::is_cst(fr)) throw Failure("heuristique: binarise_formules");
  const Bdd::t ea = Bdd::essential(fa);
  const Bdd::t er = Bdd::essential(fr);
  if (Bdd::is_true(ea) && Bdd::is_true(er)) {
    choix_variable(d, Bdd::dand(Dd::support(fa), Dd::support(fr)));
  } else if (Bdd::is_true(er)) {
    binarise_formule(d, fa);
  } else if (Bdd::is_true(ea)) {
    binarise_formule(d, fr);
  } else {
    const auto [eab, ean] = split_essentials(ea);
    const auto [erb, ern] = split_essentials(er);
    // A side with a true numeric (or Boolean) part falls back to the other side's literals.
    if (settings.div_numeric && !(Bdd::is_true(ean) && Bdd::is_true(ern))) {
      scan(d, Dd::support(Bdd::is_true(ern) ? ean : ern), CCorresp::table.state_cont_cube);
      fmt::printf("WARNING 1 in binarise_formules@.");
    } else if (!(Bdd::is_true(eab) && Bdd::is_true(erb))) {
      scan(d, Dd::support(Bdd::is_true(erb) ? eab : erb), BCorresp::table.state_cube);
      fmt::printf("WARNING 2 in binarise_formules@.");
    }
  }
  // Printed whenever no variable was thrown, including after the single-formula cases returned.
  fmt::printf("WARNING N in binarise_formules@.");
}

}  // namespace numeric::Heuristique
