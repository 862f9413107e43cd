// Base class of the node rewriters over the normalised network: a client
// rebuilds a node from rewritten operands and hands it to apply, which
// returns an equivalent, simpler node. The default rewrite folds constant
// integer comparisons and constant sums and differences.
#pragma once

#include "eclib/lists.h"
#include "eclib/net.h"
#include "eclib/netctr.h"

class NetSemantic {
 public:
  NetCtr* builder;
  Net* net;                           // the builder's owner
  CountedList* equalities = nullptr;  // EQUAL_n(result, node) of each changing rewrite, newest first
  bool record;                        // record the equalities

  NetSemantic(NetCtr* builder, bool record);
  NetSemantic(const NetSemantic&) = delete;
  NetSemantic& operator=(const NetSemantic&) = delete;
  virtual ~NetSemantic() = default;

  // The rewrite of one node whose operands are already rewritten.
  virtual Exp* rewrite(Exp* e);

  // rewrite, recording an equality when the result differs from e.
  Exp* apply(Exp* e);
  CountedList* last_equality() const { return equalities; }

  // Constant leaves: integer and real literals, and their values.
  bool is_int_const(const Exp* e) const;
  bool is_real_const(const Exp* e) const;
  int32_t int_value(const Exp* e) const;
  float real_value(const Exp* e) const;
};
