#pragma once
// The choice of divisions: which locations to split, and along which
// condition, when neither analysis of a cycle proves the property.
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "numeric/containers/setlist.h"
#include "numeric/engine/auto.h"
#include "numeric/engine/scfc_levels.h"
#include "numeric/base/failure.h"

namespace numeric::Heuristique {

// (location, condition) pairs, the last selected first; empty when no
// heuristic finds a condition.
std::vector<std::pair<int, Bdd::t>> choix_divisions(const Auto::Automaton& a);

// Carries the split condition a binarisation has found.
class Bin : public Control {
 public:
  explicit Bin(Bdd::t c) : Control("Heuristique.Bin", {Control::other_arg()}), cond(std::move(c)) {}
  Bdd::t cond;
};

// The generalised cofactor of the refinement mode: restrict with "-simpl" r0,
// top-down restrict otherwise.
Bdd::t simplifie(const Bdd::t& f, const Bdd::t& care);

// Throws Bin with the first variable of the positive cube k that cuts d:
// state constraints first, then Boolean state variables ("-div" b swaps the
// two). Returns when none does.
void choix_variable(const Etat& d, const Bdd::t& k);

// Throws Bin with one condition that cuts d drawn from the formula f, or
// prints warnings and returns. f must not be constant.
void binarise_formule(const Etat& d, const Bdd::t& f);
// The same for a forward and a backward formula together, the backward
// literals tried first.
void binarise_formules(const Etat& d, const Bdd::t& fa, const Bdd::t& fr);

// Candidate locations, and the selections so far with the last one first.
using Candidates = SetList<int>;
using Divisions = std::deque<std::pair<int, Bdd::t>>;

// The heuristics; each takes at most one condition per candidate, removes
// the chosen candidates and puts their selections in front of divs.
void mauvaises_unions(const Auto::Automaton& g, Candidates& cand, Divisions& divs);
void assertions_non_convexes(const Auto::Automaton& g, Candidates& cand, Divisions& divs);
void bposts_non_convexes(const Auto::Automaton& g, Candidates& cand, Divisions& divs);

// Discriminating formulas: per depth of the order, (location, formula) pairs
// with the newest first, forward (av) and backward (ar).
using Formulas = std::vector<std::deque<std::pair<int, Bdd::t>>>;
struct Discriminantes {
  Formulas av, ar;
};
struct FormulaPair {
  std::optional<Bdd::t> avant, arriere;
};

Discriminantes formules_discriminantes(const Auto::Automaton& g, const Scfc::Order& order, const Candidates& cand);
// x is a component of its own with its self-loop.
FormulaPair formules_boucle(const Auto::Automaton& g, int x);
FormulaPair formules_composante(const Auto::Automaton& g, const Scfc::Order& comp, const Scfc::Order& sub, int x);
void divisions_discriminantes(const Auto::Automaton& g, const Discriminantes& f, Candidates& cand, Divisions& divs);

}  // namespace numeric::Heuristique
