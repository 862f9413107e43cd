// Translation of expressions of the normalised network into BDDs. Inner nodes
// test BDD variables; Boolean results end in the true and false leaves, other
// values in leaves whose datum is an expression node built at the leaves.
#pragma once

#include <deque>
#include <vector>

#include "bdd/gbdd.h"
#include "eclib/net.h"

class NetCtr;
class NetSemantic;
class Selvic;

class BddConstructor {
 public:
  BddConstructor(NetCtr* builder, NetSemantic* semantic);
  virtual ~BddConstructor() = default;

  GBdd build(Exp* e);

 protected:
  // True when e is a BDD variable.
  virtual bool is_argument(Exp*) { return false; }
  // True when e is translated as a whole.
  virtual bool is_leaf(Exp*) { return false; }
  virtual GBdd argument_bdd(Exp*) { return GBdd(); }
  virtual GBdd leaf_bdd(Exp*) { return GBdd(); }
  // Called with every translated node and its BDD.
  virtual void record(Exp*, const GBdd&) {}

  Exp* value(const GBdd& leaf) const { return reinterpret_cast<Exp*>(leaf.leaf_value()); }
  GBdd leaf_of(Exp* e) const { return GBdd::leaf(reinterpret_cast<GBddDatum>(e)); }
  Exp* rewritten(Exp* e) const;

  NetCtr* builder_;
  NetSemantic* semantic_;
  GBdd nil_;

 private:
  // How two leaves combine: Boolean connectives and comparisons have
  // shortcuts; T_NIL builds the operator's node over the two values.
  enum class Terminal { T_NONE, T_AND, T_OR, T_IMPL, T_EQUAL, T_DIFF, T_NIL };
  using enum Terminal;
  // The translation of one node under way.
  struct Frame {
    explicit Frame(Exp* node) : e(node) {}
    Exp* e;
    int stage = 0;
    GBdd first, second;          // operand BDDs received so far
    std::vector<GBdd> operands;  // of the n-ary operators
  };

  bool immediate(Exp* e, GBdd& r);
  bool step(Frame& f, const GBdd& got, Exp*& operand, GBdd& r);
  GBdd apply_rec(const GBdd& a, const GBdd& b);
  GBdd terminal(const GBdd& a, const GBdd& b);
  GBdd negation(const GBdd& f);
  GBdd numeric_negation(const GBdd& f);
  GBdd call(const GBdd& f, int function);
  GBdd ite(const GBdd& c, const GBdd& t, const GBdd& e);
  GBdd tuple(const std::vector<GBdd>& members);
  GBdd nor(const std::vector<GBdd>& ops);
  GBdd diese(const std::vector<GBdd>& ops);
  GBdd exactone(const std::vector<GBdd>& ops);

  OperatorCode op_ = ERROR_n;
  Terminal terminal_ = T_NONE;
};

// The translator of the verifier: registered conditions and state variables
// are BDD variables, memories, projections and external calls are opaque
// leaves, and every translated node keeps its BDD under a memo key.
class VerifBddCtr : public BddConstructor {
 public:
  VerifBddCtr(Selvic* owner, NetCtr* builder, NetSemantic* semantic);

 protected:
  bool is_argument(Exp* e) override;
  bool is_leaf(Exp* e) override;
  GBdd argument_bdd(Exp* e) override;
  GBdd leaf_bdd(Exp* e) override;
  void record(Exp* e, const GBdd& f) override;

 private:
  Selvic* owner_;
  std::deque<GBdd> memos_;  // the BDDs memoised in the nodes, under the memo key
  int int2real_;
};
