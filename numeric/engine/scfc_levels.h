#pragma once
// The nested decomposition of the automaton into strongly connected
// components, looked at level by level. In an order (a nested list) an atom
// is a location and a nested list a component whose first item is its head;
// the top-level list is at depth 0, the lists directly inside it at depth 1,
// and so on. Every walk uses explicit stacks, so deep nestings are safe.
#include <functional>
#include <vector>

#include "numeric/containers/ilist.h"
#include "numeric/engine/auto.h"

namespace numeric::Scfc {

using Order = Ilist<int>;

// The order with every head that loops on itself, and is followed by other
// items of its list, wrapped as a component of its own: [x] stays [x], but
// [x, y] with an arc (x, x) becomes [[x], y].
Order composantes_scfc(const Auto::Automaton& g, const Order& order);

// The number of list levels: 0 for the empty list, 1 for a list of atoms.
int profondeur(const Order& order);

// The nested lists found at depth d, in the order of l; [l] for d = 0.
std::vector<Order> composantes_niveau(int d, const Order& l);

// One entry per top-level item of l: [x] for an atom x, the list itself for
// a nested list.
std::vector<Order> sous_composantes(const Order& l);

// f(component, sub-component) for every component at depth d and every
// sub-component of it, in order.
void iter_niveau(int d, const Order& l, const std::function<void(const Order&, const Order&)>& f);

// Structural equality of two orders.
bool equal(const Order& a, const Order& b);

}  // namespace numeric::Scfc
