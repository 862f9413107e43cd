/*
 * Finds the locals that a program's conditions read and the last/init memories those conditions
 * depend on beyond the state variables. mark_locals walks expression graphs with an explicit stack
 * and records, for each local it reaches, the node that carries the local's name.
 * collect_extra_memories runs that marking first, then walks the marked definitions and the
 * conditions to gather LAST_n and INIT_n nodes into a counted list stored on the interface.
 * memory_node and extra_memory_index then number memories by their position in that list.
 */
#include "eclib/memories.h"

#include <unordered_set>
#include <utility>

namespace {

// The local's declaration rank when the symbol names a local, else -1.
int local_rank(PNetInterface* program, int symbol, const MarkedLocals& flags) {
  IdentInfo* info = program->ident_info(symbol);
  if (!info || info->kind != IdentInfo::LOCAL) return -1;
  // A rank outside the flag vector is treated as not a local, so a stale index cannot be written
  // out of bounds.
  if (info->index < 0 || info->index >= int(flags.nodes.size())) return -1;
  return info->index;
}

}  // namespace

// Depth first, operands in order, with an explicit stack. A node met again
// under a use (top 0) marks nothing new, so it is walked only once.
int mark_locals(PNetInterface* program, Exp* root, MarkedLocals& flags, int top) {
  int count = 0;
  std::vector<std::pair<Exp*, int>> stack{{root, top}};
  std::unordered_set<Exp*> seen;
  while (!stack.empty()) {
    auto [e, t] = stack.back();
    stack.pop_back();
    // A named operand is a use: its local is marked once, then the same node is pushed with t = 1
    // so its own operands, the definition, are walked once.
    if (e->ident && !t) {
      int rank = local_rank(program, e->ident, flags);
      if (rank < 0 || flags.marked(rank)) continue;
      flags.nodes[rank] = e;
      count++;
      stack.emplace_back(e, 1);
      continue;
    }
    // The seen set only filters use-position entries; a definition entered with t set is walked
    // even if it was met before.
    if (!t && !seen.insert(e).second) continue;
    if (is_leaf_op(e->op)) continue;
    // Operands are pushed last-first, so they are popped and visited in order.
    for (int i = e->arity - 1; i >= 0; i--) stack.emplace_back(e->arg(i), 0);
  }
  return count;
}

void mark_locals_from_conditions(PNetInterface* program, MarkedLocals& flags) {
  for (int i = 0; i < program->nb_conds(); i++) mark_locals(program, program->cond(i), flags, 0);
}

int collect_extra_memories(PNetInterface* program) {
  CountedList* extra = nullptr;
  MarkedLocals flags(program->norm_net()->nb_locals());
  mark_locals_from_conditions(program, flags);

  ListCells& cells = program->norm_net()->list_cells();
  std::unordered_set<Exp*> listed;
  std::unordered_set<Exp*> seen;
  int added = 0;
  // Pre-order walk, operands in order; named nodes are uses, not walked.
  auto walk = [&](Exp* root, int top) {
    std::vector<std::pair<Exp*, int>> stack{{root, top}};
    while (!stack.empty()) {
      auto [e, t] = stack.back();
      stack.pop_back();
      if (e->ident && !t) continue;
      if (!t && !seen.insert(e).second) continue;
      if (e->op == LAST_n || e->op == INIT_n) {
        // State variables and nodes already listed are skipped. counted() puts the new cell in
        // front, so the list ends up newest first.
        if (program->statevar_index(e) || listed.count(e)) continue;
        listed.insert(e);
        extra = cells.counted(list_word(e), extra);
        added++;
        // Only the memory's operand is walked, to find memories nested inside it.
        stack.emplace_back(e->arg(0), 0);
        continue;
      }
      if (is_leaf_op(e->op)) continue;
      for (int i = e->arity - 1; i >= 0; i--) stack.emplace_back(e->arg(i), 0);
    }
  };
  for (Exp* local : flags.nodes)
    if (local) walk(local, 1);
  for (int i = 0; i < program->nb_conds(); i++) walk(program->cond(i), 0);
  program->set_extra_memories(extra, added);
  return added;
}

Exp* memory_node(PNetInterface* program, int k) {
  if (k < program->nb_statevars()) return program->statevar(k);
  CountedList* l = program->extra_memories();
  // Extra memories follow the state variables: with 3 state variables, k = 4 takes one step and
  // gives the second list entry; past the end, the result is null.
  for (int i = program->nb_statevars(); l && i < k; i++) l = l->next();
  return l ? l->ptr<Exp>() : nullptr;
}

int extra_memory_index(PNetInterface* program, Exp* e) {
  int b = 1;
  for (CountedList* l = program->extra_memories(); l; l = l->next(), b++)
    if (l->ptr<Exp>() == e) return b;
  return 0;
}
