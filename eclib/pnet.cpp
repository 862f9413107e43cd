/*
 * Loads an ec program into a NormNet and exposes its inputs, outputs, assertions and locals as
 * final nodes. On request it also numbers the Boolean atoms by a pre-order walk that visits
 * lower-ranked operands first. Per-node data lives in PNetExpInfo records, which info creates
 * lazily and attaches under info_key_. Registration lists are built newest first and are reversed
 * into the 0-based arrays at the end.
 */
#include "eclib/pnet.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "eclib/ec_actions.h"
#include "eclib/error.h"
#include "eclib/messages.h"

PNetInterface::PNetInterface() : info_key_(new_mark()) {}

PNetInterface::PNetInterface(const char* file_name, const EcLoadOptions& options) : info_key_(new_mark()) {
  if (load(file_name, options) != 0) throw EcError(EcErrorKind::User, "syntax errors...\n");
}

int PNetInterface::load(const char* file_name, const EcLoadOptions& options) {
  symbols_ = std::make_unique<SymbolTable>();
  // Mode 3 keeps every node as its own class, and mode 0 minimises. Both members are replaced
  // here, so the reader and the network share the new symbol table.
  net_ = std::make_unique<NormNet>(symbols_.get(), options.no_minimisation ? 3 : 0, options.simplify);
  EcReader reader(net_.get(), symbols_.get(), options.parser_max_depth);
  if (options.values_only) reader.refuse_valueless_constants();
  if (reader.read(file_name, options.grammar) != 0) return 1;
  net_->normalise_and_minimise();
  for (ItemList* l = net_->inputs(); l; l = l->next()) {
    int s = static_cast<int>(l->value());
    register_input(net_->normal_def(s), s);
  }
  for (ItemList* l = net_->outputs(); l; l = l->next()) {
    int s = static_cast<int>(l->value());
    register_output(net_->normal_def(s), s);
  }
  for (ItemList* l = net_->assertions(); l; l = l->next())
    register_assertion(net_->normal_def(static_cast<int>(l->value())));
  for (ItemList* l = net_->locals(); l; l = l->next()) {
    int s = static_cast<int>(l->value());
    Exp* e = net_->normal_def(s);
    // A clocked local is registered with its value part.
    if (e->op == IF_n && e->args[2] == net_->bottom_exp()) e = e->args[1];
    // A local whose value part is a leaf (arity 0) is not registered, so nb_locals can be smaller
    // than the program's number of locals.
    if (e->arity >= 1) register_local(e, s);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Registration and information

PNetExpInfo* PNetInterface::find_info(Exp* e) const { return static_cast<PNetExpInfo*>(e->find_attribute(info_key_)); }

PNetExpInfo* PNetInterface::info(Exp* e) {
  PNetExpInfo* i = find_info(e);
  if (!i) {
    // info_store_ is a deque, and emplace_back there does not move earlier records, so pointers
    // already attached to nodes stay valid.
    i = &info_store_.emplace_back();
    e->set_attribute(info_key_, i);
  }
  return i;
}

void PNetInterface::register_input(Exp* e, int symbol) {
  inputs_.push_back(e);
  input_symbols_.push_back(symbol);
  info(e)->input_index = ++nb_inputs_;
}

void PNetInterface::register_output(Exp* e, int symbol) {
  outputs_.push_back(e);
  output_symbols_.push_back(symbol);
  PNetExpInfo* i = info(e);
  // Minimisation can give several outputs one final node, so each index is prepended to a list
  // (newest first) rather than overwriting one int.
  i->output_indices = cells_.item(static_cast<ListWord>(++nb_outputs_), i->output_indices);
}

void PNetInterface::register_assertion(Exp* e) {
  assertions_.push_back(e);
  info(e)->assertion_index = ++nb_assertions_;
}

void PNetInterface::register_local(Exp* e, int symbol) {
  locals_.push_back(e);
  local_symbols_.push_back(symbol);
  PNetExpInfo* i = info(e);
  i->local_indices = cells_.item(static_cast<ListWord>(++nb_locals_), i->local_indices);
  // The node takes the local's symbol only when it has no name yet, so the first local registered
  // on a shared node names it.
  if (e->ident == 0) e->ident = symbol;
}

int PNetInterface::cond_index(Exp* e) const {
  PNetExpInfo* i = find_info(e);
  return i ? i->cond_index : 0;
}

int PNetInterface::statevar_index(Exp* e) const {
  PNetExpInfo* i = find_info(e);
  return i ? i->statevar_index : 0;
}

int PNetInterface::bdd_arg_index(Exp* e) const {
  PNetExpInfo* i = find_info(e);
  return i ? i->bdd_arg_index : 0;
}

// ---------------------------------------------------------------------------
// Atoms

bool PNetInterface::is_statevar(Exp* e) { return (e->op == INIT_n || e->op == LAST_n) && type(e) == bool_type(); }

bool PNetInterface::is_comparison(Exp* e) {
  switch (e->op) {
    case GTE_n:
    case GT_n:
    case LTE_n:
    case LT_n:
      return true;
    case EQUAL_n:
    case NEQ_n:
      return type(e->args[0]) != bool_type();
    default:
      return false;
  }
}

bool PNetInterface::is_cond(Exp* e) {
  if (e->op == INPUT_n || e->op == CALL_n || e->op == PROJ_n) return type(e) == bool_type();
  return is_comparison(e);
}

// ---------------------------------------------------------------------------
// Ranks

// A sum of ranks past the int range becomes one less than the largest int.
static int64_t add_ranks(int64_t sum, int64_t rank) {
  sum += rank;
  // Saturating one below INT32_MAX keeps the memo, which is stored as rank plus one, inside the
  // int range.
  return sum > INT32_MAX ? INT32_MAX - 1 : sum;
}

int PNetInterface::rank(Exp* root) {
  if (rank_key_ < 0) rank_key_ = new_mark();
  // A memo holds rank plus one, so 0 means not yet computed. Boolean state variables and
  // conditions have rank 1, other LAST_n nodes and leaves have rank 0, and every other node has
  // the sum of its operands' ranks. For example, AND(c1, NOT(c2)) over conditions c1 and c2 has
  // rank 2.
  intptr_t memo = root->get_attribute(rank_key_);
  if (memo) return static_cast<int>(memo - 1);

  // Iterative post-order: memory chains can be as deep as the program is long.
  struct Frame {
    Exp* e;
    int next;
    int64_t sum;
    int value;
  };
  std::vector<Frame> stack;
  auto enter = [&](Exp* x, int64_t& known) {
    intptr_t m = x->get_attribute(rank_key_);
    if (m) {
      known = m - 1;
      return false;
    }
    int v = 0;
    if (is_statevar(x) || is_cond(x))
      v = 2;
    else if (x->op == LAST_n || x->arity == 0)
      v = 1;
    // Atoms are memoised on entry, before their operands are walked, so a walk that comes back to
    // a memory through its own operands stops at the memo.
    if (v) x->set_attribute(rank_key_, static_cast<intptr_t>(v));
    // Atoms still get a frame, so their operands are walked and memoised, but their own sum is
    // dropped when they are popped.
    stack.push_back({x, 0, 0, v});
    return true;
  };
  int64_t r = 0;
  if (!enter(root, r)) return static_cast<int>(r);
  for (;;) {
    Frame& f = stack.back();
    if (f.next < f.e->arity) {
      Exp* o = f.e->args[f.next++];
      int64_t known = 0;
      // f is written only when enter pushed nothing, because a push_back can move the stack and
      // leave f dangling.
      if (!enter(o, known)) f.sum = add_ranks(f.sum, known);
      continue;
    }
    int64_t result;
    if (f.value) {
      result = f.value - 1;
    } else {
      f.e->set_attribute(rank_key_, static_cast<intptr_t>(f.sum + 1));
      result = f.sum;
    }
    stack.pop_back();
    if (stack.empty()) return static_cast<int>(result);
    Frame& p = stack.back();
    p.sum = add_ranks(p.sum, result);
  }
}

void PNetInterface::compute_ranks() {
  rank_key_ = new_mark();
  for (Exp* e : outputs_) rank(e);
  for (Exp* e : assertions_) rank(e);
}

// ---------------------------------------------------------------------------
// Numbering of the Boolean atoms

void PNetInterface::add_statevar(Exp* e) {
  PNetExpInfo* i = info(e);
  // Each node gets its numbers once; the visit mark in select_bdd_args keeps a node from coming
  // here twice.
  if (i->bdd_arg_index) internal_error("PNetInterface::add_statevar::unexpected case");
  i->statevar_index = ++nb_statevars_;
  // State variables and conditions share the bdd_arg counter, so BDD argument numbers follow the
  // order in which both kinds are found.
  i->bdd_arg_index = ++nb_bdd_args_;
  statevar_list_ = cells_.counted(list_word(e), statevar_list_);
  bdd_arg_list_ = cells_.counted(list_word(e), bdd_arg_list_);
}

void PNetInterface::add_cond(Exp* e) {
  PNetExpInfo* i = info(e);
  if (i->bdd_arg_index) internal_error("PNetInterface::add_cond::unexpected case");
  i->cond_index = ++nb_conds_;
  i->bdd_arg_index = ++nb_bdd_args_;
  cond_list_ = cells_.counted(list_word(e), cond_list_);
  bdd_arg_list_ = cells_.counted(list_word(e), bdd_arg_list_);
}

// The list's values, the oldest first.
static std::vector<Exp*> oldest_first(CountedList* l) {
  std::vector<Exp*> v(CountedList::length(l));
  // The vector is filled from the back: a list c3, c2, c1 gives [c1, c2, c3], so element k-1 has
  // index k.
  for (size_t i = v.size(); l; l = l->next()) v[--i] = l->ptr<Exp>();
  return v;
}

void PNetInterface::select_bdd_args(bool dummy) {
  visit_mark_ = new_mark();
  nb_conds_ = nb_statevars_ = nb_bdd_args_ = 0;
  compute_ranks();

  // Pre-order walk with an explicit stack; operands are pushed in reverse of
  // their visiting order, and a node is taken when it is popped unmarked,
  // which gives the same order as the recursive walk.
  std::vector<Exp*> stack;
  auto walk = [&](Exp* root) {
    stack.push_back(root);
    while (!stack.empty()) {
      Exp* e = stack.back();
      stack.pop_back();
      // A node reached again through a shared operand is skipped, so each atom is numbered at its
      // first pop.
      if (e->is_marked(visit_mark_)) continue;
      // The atom test comes before marking, and the operands of atoms are still pushed, so atoms
      // under a memory or inside a comparison are found too.
      if (is_statevar(e))
        add_statevar(e);
      else if (is_cond(e))
        add_cond(e);
      e->set_mark(visit_mark_);
      int n = e->arity;
      if (n == 2) {
        // The lower-ranked operand is popped first; on equal ranks args[0] goes first, because
        // swap needs a strictly lower rank.
        bool swap = rank(e->args[1]) < rank(e->args[0]);
        stack.push_back(e->args[swap ? 0 : 1]);
        stack.push_back(e->args[swap ? 1 : 0]);
      } else if (n == 3) {
        int order[3] = {0, 1, 2};
        int r[3] = {rank(e->args[0]), rank(e->args[1]), rank(e->args[2])};
        // stable_sort keeps index order among equal ranks, so ranks {2, 0, 2} give the order 1, 0,
        // 2.
        std::stable_sort(order, order + 3, [&](int x, int y) { return r[x] < r[y]; });
        for (int i = 2; i >= 0; i--) stack.push_back(e->args[order[i]]);
      } else {
        for (int i = n - 1; i >= 0; i--) stack.push_back(e->args[i]);
      }
    }
  };
  for (Exp* e : assertions_) walk(e);
  for (Exp* e : outputs_) walk(e);

  // The dummy is numbered after the walk, so it is state variable 1 and the last BDD argument.
  if (nb_statevars_ == 0 && dummy) add_statevar(netctr()->make_unary(INIT_n, false_exp()));

  conds_ = oldest_first(cond_list_);
  statevars_ = oldest_first(statevar_list_);
  bdd_args_ = oldest_first(bdd_arg_list_);
}
