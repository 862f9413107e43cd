// Node listing: one line per node, the top first, then the then side, then the
// else side.
#include <cinttypes>

#include "bdd/core.h"

using namespace gbdd;

namespace {

void list_rec(const Node* n, std::int32_t stamp) {
  NodeCold* c = cold_of(n);
  // The stamp is new for each listing, so a node shared by several parents gets only one line, and
  // a second call lists everything again.
  if (c->visit == stamp) return;
  if (deep::stack_low()) return deep::call([=] { list_rec(n, stamp); });
  c->visit = stamp;
  std::printf("%3d = ", c->number);
  if (n->var == kLeafVar) {
    std::printf("[0x%" PRIxPTR "];\n", datum_of(n));
    return;
  }
  std::printf("(%3d)?", n->var);
  const int then_number = cold_of(node_of(n->hi))->number;
  const int else_number = cold_of(node_of(n->lo))->number;
  // On a Boolean then edge, each child number carries a sign: + when the edge has the complement
  // bit, - when it does not. Other nodes show bare numbers.
  if (is_bool(n->hi)) {
    std::printf((n->hi & kCompl) ? " +%3d :" : " -%3d :", then_number);
    std::printf((n->lo & kCompl) ? " +%3d ;" : " -%3d ;", else_number);
  } else {
    std::printf(" %4d :", then_number);
    std::printf(" %4d ;", else_number);
  }
  std::printf("\n");
  list_rec(node_of(n->hi), stamp);
  list_rec(node_of(n->lo), stamp);
}

}  // namespace

void GBdd::print_nodes(const GBdd& f) {
  std::printf("\n");
  // An edge of 0 is the undefined BDD, so only the blank line is printed.
  if (f.edge_ == 0) return;
  list_rec(node_of(f.edge_), new_stamp());
}
