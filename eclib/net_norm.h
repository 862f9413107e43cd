// Normalisation and minimisation of a parsed program. Normalisation replaces
// pre, current, -> and when by memories (LAST_n), first-instant flags (INIT_n)
// and conditionals (IF_n); every variable off the base clock becomes
// IF_n(clock, value, bottom). Minimisation merges the nodes that compute the
// same function of the same operands (partition refinement); each class ends
// as one final node, entered into the builder.
#pragma once

#include <deque>
#include <vector>

#include "eclib/net.h"
#include "eclib/netctr.h"

class NormNet : public Net {
 public:
  // One member of a class list.
  struct ClassCell {
    Exp* node;
    ClassCell* next;
  };

  int mode;        // 0 = minimise, 3 = keep every node as its own class
  NetCtr builder;  // owner: this network
  // Indexed by symbol (size: number of symbols + 1 when normalisation starts).
  std::vector<Exp*> init_nodes;       // INIT_n node of each clock
  std::vector<Exp*> clock_nodes;      // clock node of each clock
  std::vector<Exp*> normal_defs;      // normalised definition of outputs, locals, assertions
  std::vector<Exp*> clocked_defs;     // the same, as IF_n(clock, definition, bottom) off the base clock
  std::vector<Exp*> nodes;            // normalised nodes in creation order (the newest last)
  int node_count = 0;                 // nodes created
  bool simplify;                      // simplify Boolean operators while creating nodes
  int request_count = 0;              // creations asked for
  std::vector<ClassCell*> classes;    // index 1..class_count: the class lists
  std::deque<ClassCell> class_cells;  // the cells of every class list
  std::vector<Exp*> representatives;  // index 1..class_count: the final nodes
  int class_count = 1;
  // Minimisation by the plain passes over every class instead of the passes
  // over the classes that can split (same classes, same numbers): for
  // cross-checks.
  bool plain_refinement = false;

  NormNet(SymbolTable* symbols, int mode, bool simplify);

  // The whole pass: normalise every output, local and assertion, then
  // minimise (or not, in mode 3) and build the final nodes.
  void normalise_and_minimise();
  // The final clocked definition of an output, local or assertion, or the
  // reference leaf of an identifier without normalised definition.
  Exp* normal_def(int symbol);
  NetCtr* netctr() { return &builder; }
  // Follows references to outputs and locals to their normalised definitions.
  Exp* through_ref(Exp* e);
  // The final node standing for a normalised node, reference or leaf.
  Exp* final_node(Exp* e);

 private:
  std::vector<Exp*> resolved;   // through_ref of each output's and local's reference
  std::vector<char> resolving;  // copy chains being followed

  Exp* make_node(OperatorCode op, int arity, Exp* const* operands, int extra = 0);
  Exp* make1(OperatorCode op, Exp* a) { return make_node(op, 1, &a); }
  Exp* make2(OperatorCode op, Exp* a, Exp* b);
  Exp* make3(OperatorCode op, Exp* a, Exp* b, Exp* c);
  Exp* simplified(OperatorCode op, int arity, Exp* const* operands);
  Exp* clock_node(int clock);
  Exp* init_node(int clock);
  Exp* clocked_form(Exp* e);
  Exp* translate(Exp* e);
  void normalise(int symbol);
  Exp* resolve(int symbol);
  void resolve_references();
  void no_minimisation();
  void minimise();
  void refine();
  void refine_by_passes();
  bool split(int a);
  bool equivalent(Exp* m, Exp* h, int a);
  bool same_class(Exp* x, Exp* y, int a);
  void build_representatives();
  void check_cycles();
};
