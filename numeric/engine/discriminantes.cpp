// Discriminating formulas: inside a location, the conditions that separate
// the states leaving its component (or its own loop) from the others, level
// by level of the nested decomposition.
#include <unordered_map>
#include <unordered_set>

#include "numeric/engine/heuristique_internal.h"
#include "numeric/format/format.h"
#include "numeric/model/calcul.h"
#include "numeric/model/impression.h"
#include "numeric/model/semantique.h"
#include "numeric/model/option.h"

namespace numeric::Heuristique {

using namespace detail;

namespace {

const auto print_order = ilist_printer(fmt::print_int);

// The care set and the source states of the location's arcs, inputs
// abstracted.
Bdd::t bassertion(const Auto::LocationLabel& l) {
  return Bdd::dand(Semantique::cells.careset, Bdd::exist(Calcul::cubes.input_vars, l.ass));
}

void trace(const char* direction, int x, const Bdd::t& partial, const Bdd::t& p, const Bdd::t& res) {
  fmt::printf("      %s %i @[<v>partiel=%a@ bassertion=%a@ res=%a@]@.", direction, x, Impression::print_bdd, partial,
              Impression::print_bdd, p, Impression::print_bdd, res);
}

std::optional<Bdd::t> avant(int x, const Auto::LocationLabel& l, const Bdd::t& p, const Bdd::t& q) {
  // There is no formula when q is constant or p already implies q, because then every asserted
  // state meets the outgoing condition and it separates nothing. A result that simplifies to a
  // constant is dropped too.
  if (Dd::is_cst(q) || Bdd::is_leq(p, q)) return std::nullopt;
  Bdd::t res = simplifie_raffinement(q, p, l.def);
  if (settings.show_division) trace("avant", x, q, p, res);
  if (Dd::is_cst(res)) return std::nullopt;
  return res;
}

std::optional<Bdd::t> arriere(int x, const Bdd::t& p, const Bdd::t& r) {
  // The same test applies to r, the post-images of the incoming arcs. Unlike in avant, r is
  // simplified by p alone, without the location's definition.
  if (Dd::is_cst(r) || Bdd::is_leq(p, r)) return std::nullopt;
  Bdd::t res = simplifie(r, p);
  if (settings.show_division) trace("arriere", x, r, p, res);
  if (Dd::is_cst(res)) return std::nullopt;
  return res;
}

// The atoms of an order, at any depth.
std::unordered_set<int> atoms(const Scfc::Order& l) {
  std::unordered_set<int> out;
  l.iter([&](bool, const int& x) { out.insert(x); });
  return out;
}

// The formulas of x over the arcs between x and the locations of its
// component outside its sub-component.
FormulaPair composante(const Auto::Automaton& g, const std::unordered_set<int>& comp,
                       const std::unordered_set<int>& sub, int x) {
  const auto& vertex = g.vertex_map.find(x);
  const Auto::LocationLabel& l = *vertex.label;
  const Bdd::t p = bassertion(l);
  // A neighbour counts when it is in the component but outside the sub-component. q joins the
  // input-free assertions of such outgoing arcs, and r joins the fposts of such incoming ones.
  auto leaves = [&](int y) { return comp.count(y) != 0 && sub.count(y) == 0; };
  Bdd::t q = Bdd::dfalse();
  for (int y : vertex.succ)
    if (leaves(y)) q = Bdd::dor(q, Bdd::exist(Calcul::cubes.input_vars, arc(g, x, y).ass));
  Bdd::t r = Bdd::dfalse();
  for (int y : vertex.pred)
    if (leaves(y)) r = Bdd::dor(r, arc(g, y, x).fpost);
  FormulaPair out;
  out.avant = avant(x, l, p, q);
  out.arriere = arriere(x, p, r);
  return out;
}

// The newest formula of each location.
std::unordered_map<int, Bdd::t> newest(const std::deque<std::pair<int, Bdd::t>>& pairs) {
  std::unordered_map<int, Bdd::t> out;
  // emplace keeps the first entry for a key, and the deques are filled with emplace_front, so the
  // entry kept is the newest.
  for (const auto& [x, f] : pairs) out.emplace(x, f);
  return out;
}

}  // namespace

FormulaPair formules_boucle(const Auto::Automaton& g, int x) {
  const Auto::LocationLabel& l = location(g, x);
  // Only a self-loop makes a location a component of its own.
  const Auto::ArcLabel* a = g.edge_map.lookup({x, x}) ? g.edge_map.lookup({x, x})->get() : nullptr;
  if (!a) return {};
  const Bdd::t p = bassertion(l);
  FormulaPair out;
  out.avant = avant(x, l, p, Bdd::exist(Calcul::cubes.input_vars, a->ass));
  out.arriere = arriere(x, p, a->fpost);
  return out;
}

FormulaPair formules_composante(const Auto::Automaton& g, const Scfc::Order& comp, const Scfc::Order& sub, int x) {
  return composante(g, atoms(comp), atoms(sub), x);
}

Discriminantes formules_discriminantes(const Auto::Automaton& g, const Scfc::Order& order, const Candidates& cand) {
  fmt::printf("- Formules discrimantes@.");
  const std::unordered_set<int> candidates(cand.begin(), cand.end());
  const int depth = Scfc::profondeur(order);
  // Each direction gets one deque per depth, indexed by the level passed to iter_niveau.
  Discriminantes out{Formulas(static_cast<std::size_t>(depth)), Formulas(static_cast<std::size_t>(depth))};
  for (int i = 0; i < depth; ++i) {
    if (settings.show_division) fmt::printf("- profondeur %i@.", i);
    auto& av = out.av[static_cast<std::size_t>(i)];
    auto& ar = out.ar[static_cast<std::size_t>(i)];
    auto add = [&](int x, const FormulaPair& f) {
      // emplace_front puts the formula found last at the front of its depth's deque, and newest
      // relies on that order.
      if (f.avant) av.emplace_front(x, *f.avant);
      if (f.arriere) ar.emplace_front(x, *f.arriere);
    };
    const void* seen = nullptr;
    std::unordered_set<int> comp_atoms;
    Scfc::iter_niveau(i, order, [&](const Scfc::Order& comp, const Scfc::Order& sub) {
      if (settings.show_division) fmt::printf("    %a %a@.", print_order, comp, print_order, sub);
      // When comp equals sub, the location is a component of its own. It must be a single atom,
      // otherwise Failure is thrown, and it gets the formulas of its self-loop.
      if (Scfc::equal(comp, sub)) {
        const auto& items = sub.items();
        if (items.size() != 1 || !items.front().is_atom())
          throw Failure("heuristique: ldivisions_sur_formule_discriminante");
        const int x = items.front().atom();
        if (candidates.count(x) != 0) add(x, formules_boucle(g, x));
        return;
      }
      // The atom set of comp is cached by the address of its items, so consecutive calls on the
      // same component compute it once. The atoms of sub are recomputed on each call.
      if (&comp.items() != seen) {
        seen = &comp.items();
        comp_atoms = atoms(comp);
      }
      const std::unordered_set<int> sub_atoms = atoms(sub);
      sub.iter([&](bool, const int& x) {
        // Only candidates get formulas.
        if (candidates.count(x) != 0) add(x, composante(g, comp_atoms, sub_atoms, x));
      });
    });
  }
  return out;
}

void divisions_discriminantes(const Auto::Automaton& g, const Discriminantes& f, Candidates& cand, Divisions& divs) {
  std::vector<std::unordered_map<int, Bdd::t>> av, ar;
  for (const auto& pairs : f.av) av.push_back(newest(pairs));
  for (const auto& pairs : f.ar) ar.push_back(newest(pairs));
  // A location with no formula at a depth gets true, which is constant and so counts as absent.
  auto formula = [](const std::unordered_map<int, Bdd::t>& m, int x) {
    const auto it = m.find(x);
    return it == m.end() ? Bdd::dtrue() : it->second;
  };
  // The loop runs over a copy because a chosen location is removed from cand inside it.
  const Candidates snapshot = cand;
  for (int x : snapshot) {
    const Etat& d = location(g, x).def;
    try {
      // Depths are tried from 0 up, and the first Bin thrown at any depth ends the search for this
      // location.
      for (std::size_t i = 0; i < av.size(); ++i) {
        const Bdd::t fa = formula(av[i], x);
        const Bdd::t fr = formula(ar[i], x);
        const bool has_fa = !Dd::is_cst(fa), has_fr = !Dd::is_cst(fr);
        const int level = static_cast<int>(i);
        if (!has_fa && !has_fr) continue;
        // With div_combine, both formulas go to a single binarisation. Otherwise the forward
        // formula is tried, then the backward one, each alone.
        if (has_fa && has_fr && settings.div_combine) {
          try {
            binarise_formules(d, fa, fr);
          } catch (const Bin& b) {
            fmt::printf("- Sommet %i, niv %i @[ av %a, ar %a donne %a @]@.", x, level, Impression::print_bdd, fa,
                        Impression::print_bdd, fr, Impression::print_bdd, b.cond);
            // The inner handlers only print which formula gave the condition, then rethrow to the
            // outer handler.
            throw;
          }
          continue;
        }
        if (has_fa) {
          try {
            binarise_formule(d, fa);
          } catch (const Bin& b) {
            fmt::printf("- Sommet %i, niv %i @[ avant %a donne %a @]@.", x, level, Impression::print_bdd, fa,
                        Impression::print_bdd, b.cond);
            throw;
          }
        }
        if (has_fr) {
          try {
            binarise_formule(d, fr);
          } catch (const Bin& b) {
            fmt::printf("- Sommet %i, niv %i @[ arriere %a donne %a @]@.", x, level, Impression::print_bdd, fr,
                        Impression::print_bdd, b.cond);
            throw;
          }
        }
      }
    } catch (const Bin& b) {
      // The location leaves the candidates and its condition goes in front of divs. A location
      // that throws no Bin stays in cand.
      cand = cand.remove(x);
      divs.emplace_front(x, b.cond);
    }
  }
}

}  // namespace numeric::Heuristique
