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

  NormNet(SymbolTable* symbols, int mode, bool simplify);

  int mode() const { return mode_; }           // 0 = minimise, 3 = keep every node as its own class
  bool simplify() const { return simplify_; }  // simplify Boolean operators while creating nodes
  const NetCtr& builder() const { return builder_; }
  // Indexed by symbol (size: number of symbols + 1 when normalisation starts).
  const std::vector<Exp*>& init_nodes() const { return init_nodes_; }    // INIT_n node of each clock
  const std::vector<Exp*>& clock_nodes() const { return clock_nodes_; }  // clock node of each clock
  // Normalised definition of outputs, locals, assertions.
  const std::vector<Exp*>& normal_defs() const { return normal_defs_; }
  // The same, as IF_n(clock, definition, bottom) off the base clock.
  const std::vector<Exp*>& clocked_defs() const { return clocked_defs_; }
  // Normalised nodes in creation order (the newest last).
  const std::vector<Exp*>& nodes() const { return nodes_; }
  int node_count() const { return node_count_; }        // nodes created
  int request_count() const { return request_count_; }  // creations asked for
  // Index 1..class_count: the class lists and the final nodes.
  const std::vector<ClassCell*>& classes() const { return classes_; }
  const std::deque<ClassCell>& class_cells() const { return class_cells_; }
  const std::vector<Exp*>& representatives() const { return representatives_; }
  int class_count() const { return class_count_; }
  // Minimisation by the plain passes over every class instead of the passes
  // over the classes that can split (same classes, same numbers): for
  // cross-checks. Set before normalise_and_minimise.
  bool plain_refinement() const { return plain_refinement_; }
  void set_plain_refinement(bool plain) { plain_refinement_ = plain; }

  // The whole pass: normalise every output, local and assertion, then
  // minimise (or not, in mode 3) and build the final nodes.
  void normalise_and_minimise();
  // The final clocked definition of an output, local or assertion, or the
  // reference leaf of an identifier without normalised definition.
  Exp* normal_def(int symbol);
  NetCtr* netctr() { return &builder_; }
  // Follows references to outputs and locals to their normalised definitions.
  Exp* through_ref(Exp* e);
  // The final node standing for a normalised node, reference or leaf.
  Exp* final_node(Exp* e);

 private:
  int mode_;
  NetCtr builder_;  // owner: this network
  std::vector<Exp*> init_nodes_;
  std::vector<Exp*> clock_nodes_;
  std::vector<Exp*> normal_defs_;
  std::vector<Exp*> clocked_defs_;
  std::vector<Exp*> nodes_;
  int node_count_ = 0;
  bool simplify_;
  int request_count_ = 0;
  long currents_translated_ = 0;
  std::vector<ClassCell*> classes_;
  std::deque<ClassCell> class_cells_;  // the cells of every class list
  std::vector<Exp*> representatives_;
  int class_count_ = 1;
  bool plain_refinement_ = false;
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
  Exp* clocked(Exp* clock_node, Exp* value);  // value, or IF_n(clock, value, bottom) off the base clock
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
