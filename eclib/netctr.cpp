/*
 * Each make_* hashes the creation serials of its operands into one of NB_BUCKETS chains. It then
 * walks that chain for a node with the same operator, arity, operands and extra field, and only
 * when none matches does it ask the owning Net for a new node and push it at the front. Linear
 * combinations are first put in a canonical form, so that sums written with their terms in a
 * different order meet in one node. new_exp, update and put_in_hash_tab let a client make blank
 * nodes, fill them in later and enter them without a lookup.
 */
#include "eclib/netctr.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "eclib/messages.h"

// A node's identity for hashing and for ordering terms: its creation serial,
// so that buckets and canonical forms never depend on the heap layout.
static inline uint32_t identity(const Exp* e) { return static_cast<uint32_t>(e->serial); }

NetCtr::NetCtr(Net* net) : owner(net) {
  for (auto& b : buckets) b = nullptr;
}

unsigned NetCtr::unary_bucket(const Exp* a) { return identity(a) % NB_BUCKETS; }

// The sum is symmetric, so op(a, b) and op(b, a) fall in one bucket; make_binary relies on this to
// find the commuted form of a commutative operator.
unsigned NetCtr::binary_bucket(const Exp* a, const Exp* b) { return (identity(a) + identity(b)) % NB_BUCKETS; }

unsigned NetCtr::ternary_bucket(const Exp* a, const Exp* b, const Exp* d) {
  return (identity(a) + identity(b) + identity(d)) % NB_BUCKETS;
}

// Only the last 16 operands are hashed, as a base-4 polynomial. For example, serials 5 and 7 give
// h = 7, then 5 + 4 * 7 = 33, which is bucket 33.
unsigned NetCtr::nary_bucket(int count, Exp* const* operands) {
  uint32_t h = 0;
  int first = count > 16 ? count - 16 : 0;
  for (int i = count - 1; i >= first; i--) h = identity(operands[i]) + 4u * h;
  return h % NB_BUCKETS;
}

// A combination's bucket mixes its constant and coefficients into the operand
// hash: the combinations over one operand (x + 1, x + 2, ... of a chain of
// locals) would otherwise share one chain, and each lookup walk all of them.
static uint32_t word_of(int32_t k) { return static_cast<uint32_t>(k); }
// The numerator and denominator are mixed, so that 1/2 and 2/1 get different words.
static uint32_t word_of(const Fract& x) { return static_cast<uint32_t>(x.num) * 31u + static_cast<uint32_t>(x.den); }

template <class C>
unsigned NetCtr::combination_bucket(int count, Exp* const* operands, const C* coefs, const C& constant) {
  uint32_t h = nary_bucket(count, operands);
  int first = count > 16 ? count - 16 : 0;
  // The same last 16 coefficients as the operand hash are folded in. The final shift-xor brings
  // the high bits into the low ones before the modulo.
  for (int i = count - 1; i >= first; i--) h = h * 0x9e3779b1u + word_of(coefs[i]);
  h = h * 0x9e3779b1u + word_of(constant);
  h ^= h >> 16;
  return h % NB_BUCKETS;
}

void NetCtr::push(unsigned bucket, Exp* e) {
  // Putting the new node at the head of the chain means the most recent nodes are found first.
  buckets[bucket] = owner->list_cells().counted(list_word(e), buckets[bucket]);
}

// A literal goes through its printed text. For reals, "%f" keeps six decimals, so floats that
// differ only below that precision give the same text.
Exp* NetCtr::int_const(int32_t k) { return owner->int_literal(owner->symbol_table()->intern("%d", k)); }

Exp* NetCtr::real_const(float x) {
  return owner->real_literal(owner->symbol_table()->intern("%f", static_cast<double>(x)));
}

// Constants and double negations are folded before any hashing, so NOT_n(NOT_n(a)) is never built.
Exp* NetCtr::make_not(Exp* a) {
  if (a == owner->true_exp()) return owner->false_exp();
  if (a == owner->false_exp()) return owner->true_exp();
  if (a == owner->nil_exp()) return a;
  if (a->op == NOT_n) return a->args[0];
  return make_unary(NOT_n, a);
}

Exp* NetCtr::find_unary(OperatorCode op, Exp* a, int k, unsigned bucket) const {
  for (CountedList* c = buckets[bucket]; c; c = c->next()) {
    Exp* e = c->ptr<Exp>();
    // k is compared with extra, so a plain unary node (k 0) and PROJ_n or CALL_n nodes with
    // different indices stay distinct.
    if (e->op == op && e->arity == 1 && e->args[0] == a && e->extra == k) return e;
  }
  return nullptr;
}

Exp* NetCtr::make_unary(OperatorCode op, Exp* a) {
  unsigned b = unary_bucket(a);
  if (Exp* e = find_unary(op, a, 0, b)) return e;
  Exp* e = owner->new_node(op, a);
  push(b, e);
  return e;
}

Exp* NetCtr::make_unary_int(OperatorCode op, Exp* a, int k) {
  unsigned b = unary_bucket(a);
  if (Exp* e = find_unary(op, a, k, b)) return e;
  Exp* e = owner->new_node(op, a, k);
  push(b, e);
  return e;
}

Exp* NetCtr::make_binary(OperatorCode op, Exp* a, Exp* b) {
  unsigned bk = binary_bucket(a, b);
  bool comm = is_commutative_op(op);
  for (CountedList* c = buckets[bk]; c; c = c->next()) {
    Exp* e = c->ptr<Exp>();
    if (e->op != op || e->arity != 2) continue;
    if (e->args[0] == a && e->args[1] == b) return e;
    // The swapped order is accepted only for the commutative codes; for the others, op(b, a) is a
    // different node.
    if (comm && e->args[0] == b && e->args[1] == a) return e;
  }
  Exp* e = owner->new_node(op, a, b);
  push(bk, e);
  return e;
}

Exp* NetCtr::make_ternary(OperatorCode op, Exp* a, Exp* b, Exp* d) {
  unsigned bk = ternary_bucket(a, b, d);
  for (CountedList* c = buckets[bk]; c; c = c->next()) {
    Exp* e = c->ptr<Exp>();
    if (e->op == op && e->arity == 3 && e->args[0] == a && e->args[1] == b && e->args[2] == d) return e;
  }
  Exp* e = owner->new_node(op, a, b, d);
  push(bk, e);
  return e;
}

static bool same_operands(const Exp* e, int count, Exp* const* operands) {
  if (e->arity != count) return false;
  for (int i = 0; i < count; i++)
    if (e->args[i] != operands[i]) return false;
  return true;
}

// The bucket is the one put_in_hash_tab gives n-ary operators, so nodes entered there are found
// here.
Exp* NetCtr::make_nary(OperatorCode op, int count, Exp* const* operands) {
  unsigned bk = nary_bucket(count, operands);
  for (CountedList* c = buckets[bk]; c; c = c->next()) {
    Exp* e = c->ptr<Exp>();
    if (e->op == op && same_operands(e, count, operands)) return e;
  }
  Exp* e = owner->new_node(op, count, operands);
  push(bk, e);
  return e;
}

// Sorts the terms by operand identity, merges equal operands and drops the
// terms whose coefficients cancel; returns the number of terms kept.
template <class C, class Add>
static int merge_terms(int count, Exp** operands, C* coefs, Add add) {
  // Equal operands are the same object, so after the stable sort by serial they are adjacent. For
  // example, x(serial 3)*2 + y(serial 1)*1 + x*-2 sorts to y, x, x and merges to y:1, x:0. The x
  // term is then dropped, leaving 1 term.
  std::vector<int> order(count);
  for (int i = 0; i < count; i++) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return operands[x]->serial < operands[y]->serial; });
  std::vector<Exp*> ops;
  std::vector<C> cs;
  for (int i : order) {
    if (!ops.empty() && ops.back() == operands[i]) {
      cs.back() = add(cs.back(), coefs[i]);
    } else {
      ops.push_back(operands[i]);
      cs.push_back(coefs[i]);
    }
  }
  int n = 0;
  for (size_t i = 0; i < ops.size(); i++) {
    // A coefficient that sums to zero removes its term, so every operand could go and give a node
    // of arity 0 holding only the constant.
    if (cs[i] == C(0)) continue;
    operands[n] = ops[i];
    coefs[n] = cs[i];
    n++;
  }
  return n;
}

static const Fract* coefs_of(const Exp* e, const Fract*) { return e->fract_coefs.data(); }
static const int32_t* coefs_of(const Exp* e, const int32_t*) { return e->int_coefs.data(); }
static Fract constant_of(const Exp* e, const Fract&) { return e->fract_const; }
static int32_t constant_of(const Exp* e, int32_t) { return e->int_const; }

template <class C, class Add>
Exp* NetCtr::combination(OperatorCode op, int count, Exp** operands, C* coefs, C constant, Add add) {
  int n = merge_terms(count, operands, coefs, add);
  // The hash is taken after merging, so both the bucket and the comparison work on the canonical
  // form.
  unsigned bk = combination_bucket(n, operands, coefs, constant);
  for (CountedList* c = buckets[bk]; c; c = c->next()) {
    Exp* e = c->ptr<Exp>();
    // The cheaper tests on operator, operands and constant come before the coefficient comparison.
    if (e->op != op || !same_operands(e, n, operands) || !(constant_of(e, constant) == constant)) continue;
    const C* ec = coefs_of(e, coefs);
    if (std::equal(coefs, coefs + n, ec)) return e;
  }
  Exp* e = owner->new_node(op, n, operands, coefs, constant);
  push(bk, e);
  return e;
}

Exp* NetCtr::operator()(OperatorCode op, int count, Exp** operands, Fract* coefs, Fract constant) {
  if (op != RCL_n) internal_error("NetCtr::operator() RCL_n was expected");
  return combination(op, count, operands, coefs, constant, [](const Fract& x, const Fract& y) { return x + y; });
}

Exp* NetCtr::operator()(OperatorCode op, int count, Exp** operands, int32_t* coefs, int32_t constant) {
  if (op != ICL_n) internal_error("NetCtr::operator() ICL_n was expected");
  return combination(op, count, operands, coefs, constant, [](int32_t x, int32_t y) {
    // Adding as unsigned wraps modulo 2^32 instead of overflowing a signed int; for example,
    // 2147483647 + 1 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(y));
  });
}

Exp* NetCtr::new_exp() { return owner->new_node(); }

void NetCtr::update(Exp* target, Exp* source) {
  // Only a blank node (op ERROR_n) may be filled, and only once. Its own serial is put back last,
  // so its identity for hashing and ordering does not change.
  if (target->op != ERROR_n) internal_error("file 'netctr':\nbuild_net : NetCtr::update : already updated expression");
  uint64_t serial = target->serial;
  target->type_memo = source->type_memo;
  target->clock_memo = source->clock_memo;
  target->mark = source->mark;
  target->attributes = source->attributes;
  target->number = source->number;
  target->ident = source->ident;
  target->op = source->op;
  target->arity = source->arity;
  target->args = source->args;
  target->extra = source->extra;
  target->int_coefs = source->int_coefs;
  target->int_const = source->int_const;
  target->fract_coefs = source->fract_coefs;
  target->fract_const = source->fract_const;
  target->serial = serial;
}

void NetCtr::put_in_hash_tab(Exp* e) {
  OperatorCode op = e->op;
  unsigned bk;
  // The bucket is chosen by shape, matching the make_* functions. PROJ_n and CALL_n hash their
  // first operand as make_unary_int does, and IF_n uses the ternary hash of make_ternary.
  if (is_unary_op(op) || op == PROJ_n || op == CALL_n)
    bk = unary_bucket(e->args[0]);
  else if (is_binary_op(op))
    bk = binary_bucket(e->args[0], e->args[1]);
  else if (op == IF_n)
    bk = ternary_bucket(e->args[0], e->args[1], e->args[2]);
  else if (is_nary_op(op))
    bk = nary_bucket(e->arity, e->args.data());
  else
    internal_error("file 'netctr' :\nNetCtr::put_in_hash_tab : unexpected '%s' expression", op_name(op));
  // No lookup is made first, so an equal node already in the chain stays behind this one.
  push(bk, e);
}
