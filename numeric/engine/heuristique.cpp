// The heuristics that look at single arcs: bad convex unions along backward
// sequences, non-convex assertions, non-convex Boolean posts.
#include <map>

#include "numeric/containers/multisetlist.h"
#include "numeric/engine/heuristique_internal.h"
#include "numeric/format/format.h"
#include "numeric/model/calcul.h"
#include "numeric/model/impression.h"
#include "numeric/model/option.h"

namespace numeric::Heuristique {

using namespace detail;

namespace {

// The neighbours of x to examine, x itself first when it loops on itself.
std::vector<int> self_first(int x, const SetList<int>& neighbours) {
  // The first Bin thrown ends the search for a location, so putting x first gives its self-loop
  // priority over the other arcs.
  std::vector<int> out;
  if (neighbours.mem(x)) out.push_back(x);
  for (int y : neighbours)
    if (y != x) out.push_back(y);
  return out;
}

// Removes x from the candidates, records its condition in front of divs and prints it.
void select(int x, const Bdd::t& c, Candidates& cand, Divisions& divs) {
  cand = cand.remove(x);
  divs.emplace_front(x, c);
  fmt::printf("- Sommet %i, cond = %a@.", x, Impression::print_bdd, c);
}

}  // namespace

void mauvaises_unions(const Auto::Automaton& g, Candidates& cand, Divisions& divs) {
  fmt::printf("- Mauvaises unions convexes de sequence en arriere@.");
  // cand is changed inside the loop, so the loop runs over a copy.
  const Candidates snapshot = cand;
  for (int x : snapshot) {
    MultiSetList<int> all;
    for (int t : g.vertex_map.find(x).succ) {
      std::map<int, int> own;
      Seq::iter_tests(
          [&own](std::pair<int, int>& measures, const Seq::Condition& c) {
            const int m = measures.second;
            if (c.is_var && m > 0 && own[c.var] < m) own[c.var] = m;
          },
          arc(g, x, t).seq);
      for (const auto& entry : own) all = all.add(entry);
    }
    if (all.empty()) continue;
    const auto [i, m] = all.max();
    // A variable that does not cut the location would only repeat itself.
    if (!splits(location(g, x).def, i)) continue;
    const Bdd::t c = Bdd::ithvar(i);
    cand = cand.remove(x);
    divs.emplace_front(x, c);
    fmt::printf("- Sommet %i, cond = %a, mult = %i@.", x, Impression::print_bdd, c, m);
  }
}

void assertions_non_convexes(const Auto::Automaton& g, Candidates& cand, Divisions& divs) {
  fmt::printf("- Assertions non convexes@.");
  const Candidates snapshot = cand;
  for (int x : snapshot) {
    const Auto::LocationLabel& l = location(g, x);
    try {
      for (int t : self_first(x, g.vertex_map.find(x).succ)) {
        const Auto::ArcLabel& a = arc(g, x, t);
        // Arcs whose assertion is constant or already implied by the location's are skipped.
        // Otherwise the inputs are cofactored out of the support of the simplified assertion, and
        // choix_variable throws Bin with the first variable that cuts the location.
        if (Dd::is_cst(a.ass) || Bdd::is_leq(l.ass, a.ass)) continue;
        const Bdd::t k =
            Dd::cofactor(Dd::support(simplifie_raffinement(a.ass, l.ass, l.def)), Calcul::cubes.input_vars);
        if (Dd::is_cst(k)) continue;
        choix_variable(l.def, k);
      }
    } catch (const Bin& b) {
      // The first condition found selects x, and the loop moves on to the next candidate.
      select(x, b.cond, cand, divs);
    }
  }
}

void bposts_non_convexes(const Auto::Automaton& g, Candidates& cand, Divisions& divs) {
  fmt::printf("- Bposts non convexes@.");
  const Candidates snapshot = cand;
  for (int x : snapshot) {
    const Auto::LocationLabel& l = location(g, x);
    try {
      for (int u : self_first(x, g.vertex_map.find(x).pred)) {
        const Bdd::t& f = arc(g, u, x).fpost;
        // The same scan runs over the fposts of incoming arcs, against the Boolean part of the
        // definition, and the simplification leaves out the location's value.
        if (Dd::is_cst(f) || Bdd::is_leq(l.def.bdd, f)) continue;
        const Bdd::t k = Dd::support(simplifie(f, l.def.bdd));
        if (Dd::is_cst(k)) continue;
        choix_variable(l.def, k);
      }
    } catch (const Bin& b) {
      select(x, b.cond, cand, divs);
    }
  }
}

}  // namespace numeric::Heuristique
