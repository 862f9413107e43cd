#include "eclib/normnet.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <unordered_map>
#include <utility>

#include "eclib/messages.h"

// Marks a clock node under construction, so that a clock depending on itself
// is caught instead of recursing for ever.
static Exp* const CLOCK_IN_PROGRESS = reinterpret_cast<Exp*>(static_cast<intptr_t>(1));

NormNet::NormNet(SymbolTable* symbols, int mode, bool simplify)
    : Net(symbols), mode_(mode), builder_(this), simplify_(simplify) {}

// ---------------------------------------------------------------------------
// Node creation

Exp* NormNet::make2(OperatorCode op, Exp* a, Exp* b) {
  Exp* ops[2] = {a, b};
  return make_node(op, 2, ops);
}

Exp* NormNet::make3(OperatorCode op, Exp* a, Exp* b, Exp* c) {
  Exp* ops[3] = {a, b, c};
  return make_node(op, 3, ops);
}

Exp* NormNet::make_node(OperatorCode op, int arity, Exp* const* operands, int extra) {
  request_count_++;
  if (simplify_) {
    if (Exp* s = simplified(op, arity, operands)) return s;
  }
  Exp* e = new_node(op, arity, operands);
  e->extra = extra;
  e->number = 1;
  node_count_++;
  nodes_.push_back(e);
  return e;
}

// The Boolean simplification of op(operands), or null when none applies.
Exp* NormNet::simplified(OperatorCode op, int arity, Exp* const* operands) {
  Exp* T = true_exp();
  Exp* F = false_exp();
  if (arity < 1) return nullptr;
  Exp* x = operands[0];
  if (op == NOT_n) {
    if (x == T) return F;
    if (x == F) return T;
    return nullptr;
  }
  if (arity < 2) return nullptr;
  Exp* y = operands[1];
  switch (op) {
    case AND_n:
      if (x == T) return y;
      if (y == F) return y;
      if (x == F) return x;
      if (y == T) return x;
      return nullptr;
    case OR_n:
      if (x == T) return x;
      if (y == F) return x;
      if (x == F) return y;
      if (y == T) return y;
      return nullptr;
    case XOR_n:
    case NEQ_n:
      if (type(x) != bool_type()) return nullptr;
      if (x == F) return y;
      if (y == F) return x;
      if (x == T) return make1(NOT_n, y);
      if (y == T) return make1(NOT_n, x);
      return nullptr;
    case IMPL_n:
      if (x == T || y == T) return y;
      if (x == F || y == F) return make1(NOT_n, x);
      return nullptr;
    case EQUAL_n:
      if (type(x) != bool_type()) return nullptr;
      if (x == T) return y;
      if (y == T) return x;
      if (x == F) return make1(NOT_n, y);
      if (y == F) return make1(NOT_n, x);
      return nullptr;
    case IF_n: {
      if (arity < 3) return nullptr;
      Exp* b = operands[2];
      if (x == T) return y;
      if (x == F) return b;
      // IF_n(k, e, bottom) is the shape of a clocked value: keep it, or a
      // clocked memory would stop holding its value while its clock is off.
      if (b == bottom_exp()) return nullptr;
      if (y == T) return make2(OR_n, x, b);
      if (y == F) return make2(AND_n, make1(NOT_n, x), b);
      if (b == T) return make2(OR_n, make1(NOT_n, x), y);
      if (b == F) return make2(AND_n, x, y);
      return nullptr;
    }
    default:
      return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Clocks

Exp* NormNet::clock_node(int k) {
  if (k == base_clock()) return true_exp();
  Exp*& slot = clock_nodes_.at(k);
  if (slot == CLOCK_IN_PROGRESS) fatal_error("NormNet::normalise : clock '%s' depends on itself", ident_name(k));
  if (slot) return slot;
  IdentInfo* v = ident_info(k);
  if (!v || !v->ref) fatal_error("NormNet::normalise : clock '%s' is not a declared variable", ident_name(k));
  if (v->clock == base_clock()) return slot = v->ref;
  slot = CLOCK_IN_PROGRESS;
  Exp* outer = clock_node(v->clock);
  Exp* n = make3(IF_n, outer, v->ref, false_exp());
  clock_nodes_.at(k) = n;
  return n;
}

Exp* NormNet::init_node(int k) {
  Exp* n = clock_node(k);
  Exp*& slot = init_nodes_.at(k);
  if (!slot) slot = make1(INIT_n, n);
  return slot;
}

Exp* NormNet::clocked_form(Exp* e) {
  Exp* n = clock_node(clock(e));
  return clocked(n, translate(e));
}

Exp* NormNet::clocked(Exp* clock_node, Exp* value) {
  if (clock_node == true_exp()) return value;
  return make3(IF_n, clock_node, value, bottom_exp());
}

// ---------------------------------------------------------------------------
// Translation

Exp* NormNet::translate(Exp* e) {
  switch (e->op) {
    case CONST_n:
    case INPUT_n:
    case ECREF_n:
      return e;
    case PRE_n:
      return make1(LAST_n, clocked_form(e->args[0]));
    case CURRENT_n: {
      Exp* x = e->args[0];
      Exp* n = clock_node(clock(x));
      const long before = ++currents_translated_;
      Exp* t = translate(x);
      // The memory translates the operand a second time, which minimisation
      // merges with the first. With a current inside the operand that copy
      // would double at every level: the memory takes the first translation.
      Exp* m = make1(LAST_n, currents_translated_ == before ? clocked_form(x) : clocked(n, t));
      return make3(IF_n, n, t, m);
    }
    case ARROW_n: {
      int k = clock(e);
      Exp* b = translate(e->args[1]);
      Exp* a = translate(e->args[0]);
      Exp* first = init_node(k);
      return make3(IF_n, first, a, b);
    }
    case WHEN_n:
      return translate(e->args[0]);
    case CALL_n: {
      if (e->arity != 1) internal_error("net_norm::Ximpl: bad CALL_n arity\n");
      Exp* x = e->args[0];
      // A tuple argument off the base clock keeps its clock with it.
      Exp* t = (x->op != TUPLE_n || clock(e) == base_clock()) ? translate(x) : clocked_form(x);
      return make_node(CALL_n, 1, &t, e->extra);
    }
    default: {
      std::vector<Exp*> ops(e->arity);
      for (int i = 0; i < e->arity; i++) ops[i] = translate(e->args[i]);
      return make_node(e->op, e->arity, ops.data(), e->extra);
    }
  }
}

void NormNet::normalise(int s) {
  IdentInfo* info = ident_info(s);
  if (!info) fatal_error("NormNet::normalise : undeclared variable '%s'", ident_name(s));
  if (!info->definition) fatal_error("NormNet::normalise : undefined variable '%s'", ident_name(s));
  Exp* d = translate(info->definition);
  normal_defs_.at(s) = d;
  if (info->clock == base_clock())
    clocked_defs_.at(s) = d;
  else
    clocked_defs_.at(s) = clocked(clock_node(info->clock), d);
}

// ---------------------------------------------------------------------------
// References

// The end of the copy chain that starts at the output or local s; a chain
// that comes back to itself (x = y; y = x;) is a fatal error.
Exp* NormNet::resolve(int s) {
  std::vector<int> chain;
  Exp* result = nullptr;
  int cur = s;
  for (;;) {
    if (resolved[cur]) {
      result = resolved[cur];
      break;
    }
    if (resolving[cur]) fatal_error("NormNet::normalise : cyclic definition of variable '%s'", ident_name(cur));
    Exp* d = normal_defs_[cur];
    if (!d) {  // not normalised (yet): the reference stays
      result = ident_info(cur)->ref;
      break;
    }
    resolving[cur] = 1;
    chain.push_back(cur);
    if (d->op != ECREF_n) {
      result = d;
      break;
    }
    IdentInfo* info = ident_info(d->ident);
    if (!info || (info->kind != IdentInfo::OUTPUT && info->kind != IdentInfo::LOCAL))
      internal_error("file 'net_norm':\nNormNet::through_ref (%s) 'ECREF_n' must be OUTPUT or LOCAL\n",
                     ident_name(d->ident));
    cur = d->ident;
  }
  if (result && result->op != ECREF_n)
    for (int c : chain) resolved[c] = result;
  for (int c : chain) resolving[c] = 0;
  return result;
}

Exp* NormNet::through_ref(Exp* e) {
  if (e->op != ECREF_n) return e;
  // Minimisation asks for every operand of every node: a resolved chain is
  // answered without going back to the identifier table.
  if (e->ident >= 0 && e->ident < static_cast<int>(resolved.size()) && resolved[e->ident]) return resolved[e->ident];
  IdentInfo* info = ident_info(e->ident);
  if (!info || (info->kind != IdentInfo::OUTPUT && info->kind != IdentInfo::LOCAL))
    internal_error("file 'net_norm':\nNormNet::through_ref (%s) 'ECREF_n' must be OUTPUT or LOCAL\n",
                   ident_name(e->ident));
  if (e->ident >= static_cast<int>(normal_defs_.size())) return e;
  return resolve(e->ident);
}

void NormNet::resolve_references() {
  resolved.assign(normal_defs_.size(), nullptr);
  resolving.assign(normal_defs_.size(), 0);
  for (ItemList* l = outputs(); l; l = l->next()) resolve(static_cast<int>(l->value()));
  for (ItemList* l = locals(); l; l = l->next()) resolve(static_cast<int>(l->value()));
}

Exp* NormNet::final_node(Exp* e) {
  Exp* t = through_ref(e);
  if (t->number != 0 && t->number < static_cast<int>(representatives_.size()) && representatives_[t->number])
    return representatives_[t->number];
  return t;
}

Exp* NormNet::normal_def(int s) {
  Exp* d = s >= 0 && s < static_cast<int>(clocked_defs_.size()) ? clocked_defs_[s] : nullptr;
  if (!d) {
    IdentInfo* info = ident_info(s);
    return info ? info->ref : nullptr;
  }
  return final_node(d);
}

// ---------------------------------------------------------------------------
// The whole pass

void NormNet::normalise_and_minimise() {
  verbose_printf("start normalisation ... ");
  size_t n = static_cast<size_t>(symbol_table()->size()) + 1;
  init_nodes_.assign(n, nullptr);
  clock_nodes_.assign(n, nullptr);
  normal_defs_.assign(n, nullptr);
  clocked_defs_.assign(n, nullptr);
  for (ItemList* l = outputs(); l; l = l->next()) normalise(static_cast<int>(l->value()));
  for (ItemList* l = locals(); l; l = l->next()) normalise(static_cast<int>(l->value()));
  for (ItemList* l = assertions(); l; l = l->next()) normalise(static_cast<int>(l->value()));
  resolve_references();
  verbose_printf("done\n");
  if (simplify_) verbose_printf("Bool optimization : %d -> %d nodes\n", request_count_, node_count_);
  if (mode_ < 0 || mode_ > 3) fatal_error("unknown option");
  if (mode_ == 3)
    no_minimisation();
  else
    minimise();
  build_representatives();
  check_cycles();
}

void NormNet::no_minimisation() {
  class_count_ = static_cast<int>(nodes_.size());
  classes_.assign(class_count_ + 1, nullptr);
  // The newest node is class 1.
  for (int i = 1; i <= class_count_; i++) {
    Exp* e = nodes_[nodes_.size() - i];
    e->number = i;
    classes_[i] = &class_cells_.emplace_back(ClassCell{e, nullptr});
  }
  verbose_printf("no network minimization (%d nodes)\n", class_count_);
}

void NormNet::minimise() {
  verbose_printf("start minimal network generation .");
  classes_.assign(1, nullptr);
  class_count_ = 0;
  // Initial partition by operator, numbered by first appearance among the
  // newest nodes; each list ends up holding its nodes from the oldest on.
  std::vector<int> class_of_op(op_number(NB_OPERATOR_CODES), 0);
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
    Exp* e = *it;
    OperatorCode op = through_ref(e)->op;
    int& c = class_of_op[op_number(op)];
    if (c == 0) {
      c = ++class_count_;
      classes_.push_back(&class_cells_.emplace_back(ClassCell{e, nullptr}));
    } else {
      classes_[c] = &class_cells_.emplace_back(ClassCell{e, classes_[c]});
    }
    e->number = c;
  }
  if (plain_refinement_)
    refine_by_passes();
  else
    refine();
  verbose_printf(" done (%d -> %d nodes)\n", node_count_, class_count_);
}

void NormNet::refine_by_passes() {
  bool split_in_pass = false;
  int i = 1;
  for (;;) {
    if (i > class_count_) {
      if (!split_in_pass) break;
      verbose_printf(".");
      split_in_pass = false;
      i = 1;
      continue;
    }
    if (split(i)) {
      class_count_++;
      verbose_spinner(100);
      split_in_pass = true;
    }
    i++;
  }
}

// The passes of refine_by_passes, with the same splits in the same order,
// without the tests whose answer cannot have changed. A class split when one
// of its members is not equivalent to the head, and equivalence depends only
// on the classes of the members' operands: a class examined before splits
// again only when an operand of a member has changed class since, and then
// only those members can have left the head's company, unless the head is one
// of them. So each pass visits the classes with such members only, in the
// order of their numbers, and tests only those members.
//
// A class is kept as a set ordered by a key that follows its list order:
// unlinking keeps the order of the others, and the list of moved members,
// built by putting each at the front, is the reverse order, which negated
// keys give.
void NormNet::refine() {
  const int n = static_cast<int>(nodes_.size());
  std::unordered_map<Exp*, int> index;
  index.reserve(static_cast<size_t>(n) * 2);
  for (int k = 0; k < n; k++) index.emplace(nodes_[k], k);
  // users[user_start[k] .. user_start[k + 1]): the nodes with node k as an operand.
  std::vector<int> user_start(n + 1, 0), users;
  std::vector<std::pair<int, int>> uses;  // (operand, user)
  for (int k = 0; k < n; k++)
    for (Exp* o : through_ref(nodes_[k])->args) {
      if (!o) continue;
      auto it = index.find(through_ref(o));
      if (it != index.end()) uses.emplace_back(it->second, k);
    }
  std::sort(uses.begin(), uses.end());
  uses.erase(std::unique(uses.begin(), uses.end()), uses.end());
  users.reserve(uses.size());
  for (const auto& [operand, user] : uses) {
    user_start[operand + 1]++;
    users.push_back(user);
  }
  for (int k = 0; k < n; k++) user_start[k + 1] += user_start[k];
  std::vector<std::pair<int, int>>().swap(uses);

  // Each class as a doubly linked list in list order; key grows along it.
  std::vector<long> key(n);
  std::vector<int> prev(n, -1), next(n, -1);
  std::vector<char> dirty(n, 0);
  std::vector<int> first(class_count_ + 1, -1);
  std::vector<std::vector<int>> changed(class_count_ + 1);
  std::vector<char> examined(class_count_ + 1, 0);
  for (int c = 1; c <= class_count_; c++) {
    long k = 0;
    int last = -1;
    for (ClassCell* cell = classes_[c]; cell; cell = cell->next) {
      const int m = index.at(cell->node);
      key[m] = ++k;
      prev[m] = last;
      if (last < 0)
        first[c] = m;
      else
        next[last] = m;
      last = m;
    }
  }
  // Classes to visit in this pass, smallest number first, and in the next.
  std::priority_queue<int, std::vector<int>, std::greater<int>> pending;
  std::vector<char> queued(class_count_ + 1, 0);
  std::vector<int> next_pass;
  for (int c = 1; c <= class_count_; c++) {
    pending.push(c);
    queued[c] = 1;
  }
  std::vector<int> moved;
  for (;;) {
    bool split_in_pass = false;
    while (!pending.empty()) {
      const int a = pending.top();
      pending.pop();
      queued[a] = 0;
      const int head = first[a];
      Exp* head_node = nodes_[head];
      moved.clear();
      std::vector<int>& members_changed = changed[a];
      if (!examined[a] || dirty[head]) {
        for (int m = next[head]; m >= 0; m = next[m])
          if (!equivalent(nodes_[m], head_node, a)) moved.push_back(m);
      } else {
        std::sort(members_changed.begin(), members_changed.end(), [&](int x, int y) { return key[x] < key[y]; });
        for (int m : members_changed)
          if (!equivalent(nodes_[m], head_node, a)) moved.push_back(m);
      }
      for (int m : members_changed) dirty[m] = 0;
      members_changed.clear();
      examined[a] = 1;
      if (moved.empty()) continue;
      const int b = ++class_count_;
      first.push_back(-1);
      changed.emplace_back();
      examined.push_back(0);
      queued.push_back(1);
      pending.push(b);
      // Unlinked in list order and pushed at the front of the new list.
      for (int m : moved) {
        if (prev[m] >= 0) next[prev[m]] = next[m];
        if (next[m] >= 0) prev[next[m]] = prev[m];
        key[m] = -key[m];
        prev[m] = -1;
        next[m] = first[b];
        if (first[b] >= 0) prev[first[b]] = m;
        first[b] = m;
        nodes_[m]->number = b;
      }
      // The users of the moved nodes may no longer match their heads.
      for (int m : moved)
        for (int u = user_start[m]; u < user_start[m + 1]; u++) {
          const int user = users[u];
          const int c = nodes_[user]->number;
          if (dirty[user] || !examined[c]) continue;  // an unexamined class is tested in full
          dirty[user] = 1;
          changed[c].push_back(user);
          if (queued[c]) continue;
          queued[c] = 1;
          if (c > a)
            pending.push(c);
          else
            next_pass.push_back(c);
        }
      verbose_spinner(100);
      split_in_pass = true;
    }
    if (!split_in_pass) break;
    verbose_printf(".");
    for (int c : next_pass) pending.push(c);
    next_pass.clear();
  }
  // The class lists, in list order.
  classes_.assign(class_count_ + 1, nullptr);
  for (int c = 1; c <= class_count_; c++) {
    int last = first[c];
    while (next[last] >= 0) last = next[last];
    ClassCell* list = nullptr;
    for (int m = last; m >= 0; m = prev[m]) list = &class_cells_.emplace_back(ClassCell{nodes_[m], list});
    classes_[c] = list;
  }
}

// Moves the members of class a that are not equivalent to its head into a
// new class (class_count + 1); true when it did.
bool NormNet::split(int a) {
  ClassCell* head = classes_[a];
  ClassCell* moved = nullptr;
  ClassCell* prev = head;
  for (ClassCell* c = head->next; c;) {
    ClassCell* next = c->next;
    if (!equivalent(c->node, head->node, a)) {
      prev->next = next;
      c->next = moved;
      moved = c;
      c->node->number = class_count_ + 1;
    } else {
      prev = c;
    }
    c = next;
  }
  if (!moved) return false;
  classes_.push_back(moved);
  return true;
}

bool NormNet::same_class(Exp* x, Exp* y, int a) {
  Exp* X = through_ref(x);
  Exp* Y = through_ref(y);
  if (X->number == 0 || Y->number == 0) return X == Y;
  int cx = X->number > class_count_ ? a : X->number;
  int cy = Y->number > class_count_ ? a : Y->number;
  return cx == cy;
}

bool NormNet::equivalent(Exp* m, Exp* h, int a) {
  Exp* M = through_ref(m);
  Exp* H = through_ref(h);
  if (M->op != H->op || M->arity != H->arity) return false;
  if ((M->op == PROJ_n || M->op == CALL_n) && M->extra != H->extra) return false;
  if (is_commutative_op(M->op) && M->arity >= 2) {
    return (same_class(M->args[0], H->args[0], a) && same_class(M->args[1], H->args[1], a)) ||
           (same_class(M->args[1], H->args[0], a) && same_class(M->args[0], H->args[1], a));
  }
  for (int i = 0; i < M->arity; i++)
    if (!same_class(M->args[i], H->args[i], a)) return false;
  return true;
}

void NormNet::build_representatives() {
  representatives_.assign(class_count_ + 1, nullptr);
  for (int i = 1; i <= class_count_; i++) representatives_[i] = builder_.new_exp();
  for (int i = 1; i <= class_count_; i++) {
    Exp* h = classes_[i]->node;
    type(h);
    Exp* r = representatives_[i];
    builder_.update(r, h);
    r->args.assign(r->arity, nullptr);
    for (int j = 0; j < r->arity; j++) {
      Exp* o = through_ref(h->args[j]);
      if (o->number != 0) o = representatives_[o->number];
      r->args[j] = o;
    }
    builder_.put_in_hash_tab(r);
  }
}

// A cycle of final nodes that passes through no memory (LAST_n) and no
// first-instant flag (INIT_n) is a combinational loop: no value can be
// computed for it. Such a cycle always passes through the final definition of
// some output or local, which the message names.
void NormNet::check_cycles() {
  std::vector<int> owner(class_count_ + 1, 0);
  auto name_class = [&](int s) {
    Exp* f = final_node(normal_defs_[s]);
    if (f->number > 0 && f->number <= class_count_ && !owner[f->number]) owner[f->number] = s;
  };
  for (ItemList* l = outputs(); l; l = l->next()) name_class(static_cast<int>(l->value()));
  for (ItemList* l = locals(); l; l = l->next()) name_class(static_cast<int>(l->value()));

  enum { WHITE, GREY, BLACK };
  std::vector<char> colour(class_count_ + 1, WHITE);
  struct Frame {
    int cls;
    int next;
  };
  std::vector<Frame> stack;
  for (int root = 1; root <= class_count_; root++) {
    if (colour[root] != WHITE) continue;
    colour[root] = GREY;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      Frame& f = stack.back();
      Exp* r = representatives_[f.cls];
      bool memory = r->op == LAST_n || r->op == INIT_n;
      if (memory || f.next >= r->arity) {
        colour[f.cls] = BLACK;
        stack.pop_back();
        continue;
      }
      Exp* o = r->args[f.next++];
      int c = o->number;
      if (c == 0) continue;
      if (colour[c] == GREY) {
        size_t from = 0;
        while (stack[from].cls != c) from++;
        for (size_t j = from; j < stack.size(); j++)
          if (owner[stack[j].cls])
            fatal_error("NormNet::normalise : combinational cycle through variable '%s'",
                        ident_name(owner[stack[j].cls]));
        fatal_error("NormNet::normalise : combinational cycle");
      }
      if (colour[c] == WHITE) {
        colour[c] = GREY;
        stack.push_back({c, 0});
      }
    }
  }
}
