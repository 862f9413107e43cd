#pragma once
// Simplification of diagrams under a care set and the ADD helpers built on the
// core's node level: restrict and top-down restrict for BDDs and ADDs, the
// if-then-else of two ADDs under a BDD condition, guards of leaves, leaf lists and
// an occurrence test. Every function returns kNull when memory runs out (and the
// ADD restricts also for an empty care set).
#include <vector>

#include "numeric/dd/core/core.h"

namespace numeric::Tolvex {

using ddcore::Edge;
using ddcore::Manager;

// Computed-table tags of these recursions.
enum : std::uint32_t {
  kTagTDRestrict = 0xE1,
  kTagAddRestrict = 0xE2,
  kTagAddTD = 0xE3,
  kTagMerge = 0xE4,
  kTagGuard = 0xE5,
  kTagOccurs = 0xE6,
  kTagAddBite = 0xED,
  kTagAddIte = 0xEE,
};

Edge bddRestrict(Manager& m, Edge f, Edge c);
Edge bddTDRestrict(Manager& m, Edge f, Edge c);
Edge addRestrict(Manager& m, Edge f, Edge c);
Edge addTDRestrict(Manager& m, Edge f, Edge c);
Edge addBddIte(Manager& m, Edge c, Edge f, Edge g);
Edge addGuardOfNode(Manager& m, Edge f, Edge n);
// The distinct nodes of f that are the first at or below `level` on some path, the
// ADD 0.0 leaf excluded, most recently found first (depth first, then-child
// first). False when memory ran out.
bool NodesBelowLevel(Manager& m, Edge f, unsigned level, std::vector<Edge>* out);
bool IsVarIn(Manager& m, unsigned v, Edge f);

}  // namespace numeric::Tolvex
