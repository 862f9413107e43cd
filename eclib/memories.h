// The memories that the atomic conditions of a program depend on, beyond its
// state variables, and the locals those conditions and memories read: what a
// counter-model program must recompute from explicit pre-state variables.
#pragma once

#include <vector>

#include "eclib/pnet.h"

// A flag per local variable of the program (by declaration rank): the node
// carrying the local's name when the local is marked, else null.
struct MarkedLocals {
  std::vector<Exp*> nodes;
  explicit MarkedLocals(int nb_locals) : nodes(nb_locals, nullptr) {}
  bool marked(int rank) const { return nodes[rank] != nullptr; }
};

// Marks the locals that e reads, through their definitions; a named node is
// a use of its name unless top is set (e is then the definition itself).
// Returns the number of locals newly marked.
int mark_locals(PNetInterface* program, Exp* e, MarkedLocals& flags, bool top);

// Marks the locals read by the program's conditions.
void mark_locals_from_conditions(PNetInterface* program, MarkedLocals& flags);

// Fills the interface's extra-memory list (newest first) with the memories
// that are not state variables and that the conditions depend on, directly or
// through the locals they read; sets the number of memories (state variables
// then extra memories). Returns the number of extra memories.
int collect_extra_memories(PNetInterface* program);

// Memory k from 0: state variable k, then the extra memories from the front
// of the list.
Exp* memory_node(PNetInterface* program, int k);
// The 1-based extra-memory number of a node, 0 when it is none.
int extra_memory_index(PNetInterface* program, Exp* e);
