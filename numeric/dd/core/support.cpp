// Support, sizes, minterm counts, essential literals and literal sets.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "numeric/dd/core/core.h"

namespace ddcore {

// Records each variable index once, the first time walk_nodes reaches one of its nodes, then sorts
// the indices by current level, top first.
std::vector<unsigned> Manager::support_indices(Edge f) {
  std::vector<unsigned> out;
  std::vector<bool> in(num_vars(), false);
  walk_nodes(f, [&](std::uint32_t n) {
    const unsigned i = nodes_[n].index;
    if (i != kConstIndex && !in[i]) {
      in[i] = true;
      out.push_back(i);
    }
  });
  std::sort(out.begin(), out.end(), [&](unsigned a, unsigned b) { return perm_[a] < perm_[b]; });
  return out;
}

// Positive cube of the given variables, built from the deepest one up.
Edge Manager::cube_of(std::vector<unsigned> indices) {
  // Sorting deepest first lets each make place its variable above the cube built so far, giving
  // the then-chain with zero else children that is_positive_cube accepts.
  std::sort(indices.begin(), indices.end(), [&](unsigned a, unsigned b) { return perm_[a] > perm_[b]; });
  Edge c = one();
  for (unsigned i : indices) c = make(i, c, zero());
  return c;
}

Edge Manager::support(Edge f) {
  return run({f}, [&] { return cube_of(support_indices(f)); });
}

bool Manager::classify_support(Edge f, Edge g, Edge* common, Edge* only_f, Edge* only_g) {
  std::vector<unsigned> sf = support_indices(f), sg = support_indices(g);
  std::vector<unsigned> both, a, b;
  std::vector<int> where(num_vars(), 0);
  // Bit 1 marks f's support and bit 2 marks g's; for example, an index in both has the value 3 and
  // goes into the common cube.
  for (unsigned i : sf) where[i] |= 1;
  for (unsigned i : sg) where[i] |= 2;
  for (unsigned i = 0; i < where.size(); ++i) {
    if (where[i] == 3)
      both.push_back(i);
    else if (where[i] == 1)
      a.push_back(i);
    else if (where[i] == 2)
      b.push_back(i);
  }
  Edge r[3];
  // All three cubes are built in one run, and the outputs are written only if it succeeds. On
  // failure they are left untouched and false is returned.
  const Edge done = run({f, g}, [&] {
    r[0] = cube_of(both);
    r[1] = cube_of(a);
    r[2] = cube_of(b);
    return one();
  });
  if (done == kNull) return false;
  *common = r[0];
  *only_f = r[1];
  *only_g = r[2];
  return true;
}

std::size_t Manager::dag_size(Edge f) {
  std::size_t n = 0;
  // Counts every node walk_nodes reaches, constant nodes included.
  walk_nodes(f, [&](std::uint32_t) { ++n; });
  return n;
}

std::size_t Manager::count_leaves(Edge f) {
  std::size_t n = 0;
  walk_nodes(f, [&](std::uint32_t x) { n += nodes_[x].index == kConstIndex; });
  return n;
}

double Manager::count_minterm(Edge f, int nvars) {
  // Fractions of the assignments that make each regular node true and false,
  // both kept so that a complement edge never computes 1 - p (which would lose
  // every digit of a tiny count).
  struct Fractions {
    double on, off;
  };
  std::unordered_map<std::uint32_t, Fractions> memo;
  auto fractions = [&](auto&& self, Edge e) -> Fractions {
    const std::uint32_t n = node_id(e);
    Fractions r;
    if (nodes_[n].index == kConstIndex) {
      // Node 0 counts as true; any other constant is true when its value is nonzero.
      const bool on = n == 0 || value(regular(e)) != 0.0;
      r = on ? Fractions{1.0, 0.0} : Fractions{0.0, 1.0};
    } else if (auto it = memo.find(n); it != memo.end()) {
      r = it->second;
    } else {
      const Fractions t = self(self, nodes_[n].hi), el = self(self, nodes_[n].lo);
      // Each branch covers half of the assignments. For example, a node with then one and else
      // zero has on 0.5; with nvars 3, ldexp gives 0.5 × 8 = 4 minterms.
      r = Fractions{0.5 * t.on + 0.5 * el.on, 0.5 * t.off + 0.5 * el.off};
      memo.emplace(n, r);
    }
    return is_complemented(e) ? Fractions{r.off, r.on} : r;
  };
  try {
    return std::ldexp(fractions(fractions, f).on, nvars);
  } catch (const std::bad_alloc&) {
    // Running out of memory in the memo gives -1.
    return -1;
  }
}

// Builds the cube of literals that f implies. A zero then-branch forces the negative literal of
// the node's variable and a zero else-branch the positive one; otherwise only literals implied by
// both children survive. Constants give the empty cube one.
Edge Manager::essential_rec(Edge f) {
  if (is_constant(f)) return one();
  if (Edge r = cache_lookup(kTagEssential, f, 0, 0); r != kNull) return r;
  const Edge t = then_of(f), e = else_of(f);
  const unsigned i = index(f);
  Edge r;
  if (t == zero())
    r = make(i, zero(), essential_rec(e));
  else if (e == zero())
    r = make(i, essential_rec(t), zero());
  else
    r = literal_intersection_noscope(essential_rec(t), essential_rec(e));
  cache_insert(kTagEssential, f, 0, 0, r);
  return r;
}

Edge Manager::essential(Edge f) {
  return run({f}, [&] { return essential_rec(f); });
}

// Literals of a cube as (index, positive) pairs, top first.
Edge Manager::literal_intersection_noscope(Edge a, Edge b) {
  struct Lit {
    unsigned index;
    bool positive;
  };
  std::vector<Lit> keep;
  // The node's else child is zero exactly for a positive literal; the walk moves to the non-zero
  // child.
  auto step = [&](Edge& c, Lit& lit) {
    const Edge ce = else_of(c);
    lit = Lit{index(c), ce == zero()};
    c = lit.positive ? then_of(c) : ce;
  };
  // A literal that only one cube has is passed over. When either cube ends, the other's remaining
  // literals cannot be common. Example: x1 AND not x2 with x1 AND x2 keeps only x1.
  while (!is_constant(a) && !is_constant(b)) {
    const unsigned la = level(a), lb = level(b);
    Lit x, y;
    if (la < lb) {
      step(a, x);
    } else if (lb < la) {
      step(b, y);
    } else {
      step(a, x);
      step(b, y);
      if (x.positive == y.positive) keep.push_back(x);
    }
  }
  Edge c = one();
  // keep holds the literals top first, so the cube is rebuilt from its last literal up.
  for (auto it = keep.rbegin(); it != keep.rend(); ++it)
    c = it->positive ? make(it->index, c, zero()) : make(it->index, zero(), c);
  return c;
}

Edge Manager::literal_set_intersection(Edge a, Edge b) {
  return run({a, b}, [&] { return literal_intersection_noscope(a, b); });
}

}  // namespace ddcore
