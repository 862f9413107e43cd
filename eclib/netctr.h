// Hash-consing builder of expression nodes: asking twice for the same operator
// over the same operand objects gives the same node, so equal sub-expressions
// of the normalised network are one node and compare by identity.
#pragma once

#include <cstdint>

#include "eclib/fract.h"
#include "eclib/lists.h"
#include "eclib/net.h"

class NetCtr {
 public:
  static const int NB_BUCKETS = 5041;

  CountedList* buckets[NB_BUCKETS];  // chains of Exp*, the newest node first
  Net* owner;

  explicit NetCtr(Net* owner);
  NetCtr(const NetCtr&) = delete;
  NetCtr& operator=(const NetCtr&) = delete;

  // The owner's literal leaves for the text of k ("%d") and of x ("%f").
  Exp* int_const(int32_t k);
  Exp* real_const(float x);

  // true <-> false, nil stays nil, not(not a) is a, else the shared NOT_n(a).
  Exp* make_not(Exp* a);
  Exp* make_unary(OperatorCode op, Exp* a);
  // PROJ_n index or CALL_n function symbol in the extra field.
  Exp* make_unary_int(OperatorCode op, Exp* a, int k);
  // For the commutative codes an existing op(b, a) is returned as well.
  Exp* make_binary(OperatorCode op, Exp* a, Exp* b);
  Exp* make_ternary(OperatorCode op, Exp* a, Exp* b, Exp* d);
  Exp* make_nary(OperatorCode op, int count, Exp* const* operands);

  // The shared linear combination sum(coefs[i] * operands[i]) + constant, with
  // its terms sorted by operand creation order, equal operands merged and zero
  // terms dropped. The merged terms overwrite the two arrays from index 0;
  // their number is the arity of the result.
  Exp* operator()(OperatorCode op, int count, Exp** operands, Fract* coefs, Fract constant);
  Exp* operator()(OperatorCode op, int count, Exp** operands, int32_t* coefs, int32_t constant);

  Exp* true_exp() const { return owner->true_exp(); }
  Exp* false_exp() const { return owner->false_exp(); }
  Exp* nil_exp() const { return owner->nil_exp(); }

  Exp* new_exp();  // a blank node, not entered anywhere
  // Copies every field of source into the blank target (which keeps its own
  // creation serial).
  void update(Exp* target, Exp* source);
  // Enters an existing node at the front of its chain, without looking for a
  // duplicate.
  void put_in_hash_tab(Exp* e);

  // Bucket numbers of the four shapes (exposed for tests).
  static unsigned unary_bucket(const Exp* a);
  static unsigned binary_bucket(const Exp* a, const Exp* b);
  static unsigned ternary_bucket(const Exp* a, const Exp* b, const Exp* d);
  static unsigned nary_bucket(int count, Exp* const* operands);

 private:
  // Linear combinations: the operands, coefficients and constant.
  template <class C>
  static unsigned combination_bucket(int count, Exp* const* operands, const C* coefs, const C& constant);
  void push(unsigned bucket, Exp* e);
  Exp* find_unary(OperatorCode op, Exp* a, int k, unsigned bucket) const;
  // Both forms of operator(): merge the terms, then find or make the node.
  template <class C, class Add>
  Exp* combination(OperatorCode op, int count, Exp** operands, C* coefs, C constant, Add add);
};
