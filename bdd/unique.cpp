// The unique table: one node per (variable, then, else) and one leaf per datum.
#include "bdd/core.h"

namespace gbdd {

namespace {

void init_node(Node* n, int v, Edge t, Edge e) {
  n->var = v;
  n->gc = 0;
  n->hi = t;
  n->lo = e;
  for (int p = 0; p < 2; ++p) {
    n->operand[p] = 0;
    n->result[p] = 0;
  }
  NodeCold* c = cold_of(n);
  // Only the node listing shows it: after 2^31 nodes it wraps.
  M.serial = static_cast<std::int32_t>(static_cast<std::uint32_t>(M.serial) + 1u);
  c->number = M.serial;
  c->visit = -1;
  for (int p = 0; p < 2; ++p) {
    c->slot_stamp[0][p] = c->slot_stamp[1][p] = -1;
    c->slot_result[0][p] = c->slot_result[1][p] = 0;
    c->mark_key[p] = -1;
    c->mark_value[p] = 0;
  }
}

}  // namespace

// Called after the search of the bucket failed; t and e are normalised.
Edge find_or_add_node_slow(int v, Edge t, Edge e) {
  Node* n = new_node(t, e);
  init_node(n, v, t, e);
  // The allocation may have collected garbage or grown the table: take the
  // bucket only now.
  Node*& head = M.buckets[node_hash(v, t, e)];
  n->next = head;
  head = n;
  return edge_of(n);
}

Edge find_or_add_leaf(Datum d) {
  if (d == M.true_datum) return M.T;
  if (d == M.false_datum) return M.F;
  for (Node* n = M.buckets[node_hash(kLeafVar, d, 0)]; n; n = n->next)
    if (n->var == kLeafVar && datum_of(n) == d) return edge_of(n);
  Node* n = new_node(0, 0);
  init_node(n, kLeafVar, d, 0);
  Node*& head = M.buckets[node_hash(kLeafVar, d, 0)];
  n->next = head;
  head = n;
  return edge_of(n);
}

Edge ithvar_edge(int v) { return find_or_add_node(v, M.T, M.F); }

}  // namespace gbdd
