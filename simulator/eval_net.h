// The simulator's loaded program: the program interface of the ec library,
// read with the simulator's grammar, and the interpreter graph built from its
// normalised network, with the step clock and the list of memories.
#pragma once

#include <memory>
#include <vector>

#include "eclib/pnet.h"
#include "simulator/eval_item.h"

class EvalNet : public PNetInterface {
 public:
  int build_mark = 0;
  std::vector<EvalItem*> output_items;     // OUTPUT items, in output order
  std::vector<EvalItem*> assertion_items;  // OUTPUT_bool_EI items, in assertion order
  std::vector<EvalItem*> input_items;      // INPUT items, in input order
  std::vector<EvalItem*> memories;         // every INIT_bool_EI and BLAST item
  int time = 0;                            // steps evaluated since the start or the last reset
  int step_in_progress = 0;                // 1 from the start of a step until end_step

  EvalNet() = default;
  // Loads the file and builds the graph; any failure, reported on standard
  // error, ends the process with exit code 1.
  explicit EvalNet(const char* file_name);

  // Loads the file (minimisation on, no Boolean simplification) and builds
  // the graph. Returns 0, or 1 after the failure is reported.
  int load_and_build(const char* file_name);
  // Returns 0 on success, 1 on failure.
  int build_eval_items();
  // The item of a network node, built on first request; null on failure.
  EvalItem* build_eval_item(Exp* e);
  // Advances every memory: all of them read, then all of them write.
  void end_step();
  // Returns the graph to its initial state; time 0.
  void reset_eval_net();

  // The text of a symbol; the empty text for 0, the value of an extern item
  // that has none yet.
  const char* symbol_text(int symbol) const;
  // The name symbol of a type.
  static int type_symbol(const EcType* t);

 private:
  std::vector<std::unique_ptr<EvalItem>> owned;  // every item built

  int load(const char* file_name);
  template <class T, class... Args>
  T* make(Args... args);
  int kind_of(EcType* t);
  // The item of node e attached under the build mark, or null.
  EvalItem* attached(Exp* e) const;
  void attach(Exp* e, EvalItem* item);
  // The value and clock nodes of an output, assertion or memory operand:
  // (x, k) from IF(k, x, bottom), else (e, true); build_clocked builds their items.
  void clocked_nodes(Exp* e, Exp*& value, Exp*& clock);
  bool build_clocked(Exp* e, EvalItem*& value, EvalItem*& clock);
  struct BuildFrame;
  EvalItem* open_item(Exp* e, std::vector<BuildFrame>& pending);
  EvalItem* build_constant(Exp* e);
  EvalItem* build_call(Exp* e, std::vector<BuildFrame>& pending);
  EvalItem* new_item(Exp* e);
};
