/*
 * Explores a program's automaton one state at a time and also computes images of sets of states.
 * The constructor enters the initial bit vector in the state table as state 0. next_state then
 * hands out unexplored states in table order, and next_value cofactors the next-state functions
 * and the assertion by that state's bits. successors splits them over the condition variables
 * until every function is constant, and get_next_state_value turns each such leaf into a state
 * number. When predecessors are recorded, each new state keeps its first source and the path
 * conditions into it. image and range work on BDD sets of states instead, with scratch blocks kept
 * per level.
 */
#include "verifier/data_auto_ctr.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

#include "bdd/deep_call.h"
#include "eclib/messages.h"

DataAutoCtr::DataAutoCtr(int state_limit, AutoCtrParam* param)
    : param_(param),
      n_(param->nb_statevars()),
      next_(param->next_state_functions(), size_t(n_)),
      initial_(param->initial_state()),
      initial_bdd_(param->initial_bdd()),
      c_(param->nb_conditions()),
      nb_assertions_(param->nb_assertions()),
      assertions_(param->assertion_bdds(), size_t(nb_assertions_)),
      assertion_(param->assertion()),
      state_limit_(state_limit),
      table_(n_, state_limit),
      record_(param->record_predecessors()),
      // The node count printed in verbose mode includes the path conditions,
      // so they are built whenever it can be seen.
      paths_(record_ || param->checks_feasibility() || verbose_level() > 0),
      last_statevar_var_(param->last_statevar_var()),
      true_(&GBdd::bdd_true()),
      false_(&GBdd::bdd_false()) {
  if (n_ == 0) internal_error("DataAutoCtr: at least one state variable expected\n");
  substitution_.resize(size_t(n_) + size_t(c_));
  // statevar_var is 1-based over state variables, while the vector is indexed by BDD variable, so
  // it spans all n_ + c_ variables.
  for (int i = 0; i < n_; i++) substitution_[param->statevar_var(i + 1)] = next_[i];
  table_.clear_current();
  initial_->rewind();
  // next yields 1-based state variable numbers and 0 at the end, so state variable k is bit k of
  // the vector.
  for (int k = initial_->next(); k != 0; k = initial_->next()) table_.set_current(k);
  // The initial vector becomes state 0; a result below zero is taken as a full table.
  if (table_.insert() < 0) fatal_error("Sorry, too much states");
  // State 0 has no predecessor: -1 and an empty transition slot, which predecessor returns as
  // null.
  if (record_) {
    predecessors_.push_back(-1);
    transitions_.emplace_back();
  }
}

bool DataAutoCtr::next_state(int& number, const uint32_t*& bits, GBdd& diagram) {
  if (!table_.next_unexplored(number, bits)) {
    verbose_printf("\rDONE => %5d states %5d transitions           \n", table_.count(), nb_transitions_);
    return false;
  }
  verbose_printf("\r     state no : %5d, remain : %5d               ", number, table_.count() - number - 1);
  diagram = next_value(bits, number);
  return true;
}

GBdd DataAutoCtr::next_value(const uint32_t* bits, int number) {
  // Enough blocks of n handles for a recursion over every condition variable,
  // made on the first state explored: the symbolic methods never need them.
  if (pool_.empty()) {
    // Each recursion level of successors takes 2n handles, and with state variables already
    // cofactored out it splits at most once per condition variable, so 2c + 1 blocks of n suffice;
    // with n = 3 and c = 4 that is 27 handles.
    pool_.resize((2 * size_t(c_) + 1) * size_t(n_));
    tops_.resize(pool_.size());
  }
  GBdd* block = pool_.data();
  for (int i = 0; i < n_; i++) {
    block[i] = cofactor_state(next_[i], bits);
    tops_[i] = block[i].top_var();
  }
  // The assertion restricted to this state: false means no input is legal here.
  scratch_ = cofactor_state(assertion_, bits);
  GBdd result;
  if (scratch_ != GBdd::bdd_false()) {
    // Block 0 holds the cofactored functions, so deeper levels take blocks from offset n.
    pool_top_ = size_t(n_);
    result = successors(block, scratch_, GBdd::bdd_true(), number);
    pool_top_ = 0;
    if (result == GBdd::undefined()) fatal_error("inconsistant or non causal non-boolean assertions");
  } else if (param_->sink_mode()) {
    if (number != sink_) internal_error("DataAutoCtr::next_value: bad sink index");
    result = GBdd::leaf(GBddDatum(sink_));
  } else if (param_->fatal_non_causal()) {
    fatal_error("non causal boolean assertions");
  }
  return result;
}

// Walks F and a together in variable order; path is the conjunction of condition literals chosen
// so far, and s is the source state, used only for recording.
GBdd DataAutoCtr::successors(GBdd* F, const GBdd& a, const GBdd& path, int s) {
  if (a == *false_) return GBdd();
  if (paths_ && !param_->is_feasible(path)) return GBdd();
  // FT is the slice of tops_ that matches F, so the top variables are read without touching the
  // BDDs.
  const int* FT = tops_.data() + (F - pool_.data());
  int v = a.top_var();
  // v is the lowest variable on top of the assertion or of any function; INT_MAX means every
  // function is a constant, so one successor vector is fixed.
  for (int i = 0; i < n_; i++)
    if (FT[i] < v) v = FT[i];
  if (v == INT_MAX) {
    nb_transitions_++;
    int t = get_next_state_value(F);
    if (record_) record_predecessor(s, path, t);
    return GBdd::leaf(GBddDatum(t));
  }
  GBdd* L = pool_.data() + pool_top_;
  GBdd* H = L + n_;
  int* LT = tops_.data() + pool_top_;
  int* HT = LT + n_;
  pool_top_ += 2 * size_t(n_);
  // A function whose top is not v does not depend on v here and is shared by both sides.
  for (int i = n_ - 1; i >= 0; i--) {
    if (FT[i] == v) {
      L[i] = F[i].else_part();
      H[i] = F[i].then_part();
      LT[i] = L[i].top_var();
      HT[i] = H[i].top_var();
    } else {
      L[i] = F[i];
      H[i] = F[i];
      LT[i] = HT[i] = FT[i];
    }
  }
  GBdd a0 = a, a1 = a;
  if (a.top_var() == v) {
    a0 = a.else_part();
    a1 = a.then_part();
  }
  // The then side first: it decides the order in which successors are numbered.
  GBdd h = successors(H, a1, paths_ ? GBdd::bdd_and(path, GBdd::ithvar(v)) : path, s);
  GBdd l = successors(L, a0, paths_ ? GBdd::bdd_and(path, GBdd::nithvar(v)) : path, s);
  pool_top_ -= 2 * size_t(n_);
  // A side that yields undefined is dropped, so v gets a node only when both sides have
  // successors.
  if (h == GBdd::undefined()) return l;
  if (l == GBdd::undefined()) return h;
  return GBdd::ite_var(v, h, l);
}

int DataAutoCtr::get_next_state_value(const GBdd* F) {
  table_.clear_current();
  // Every function must have become a constant by now; bit k is set just for the true ones.
  for (int k = n_; k >= 1; k--) {
    if (F[k - 1] == *true_)
      table_.set_current(k);
    else if (F[k - 1] != *false_)
      internal_error("DataAutoCtr::get_next_state_value : unexpected value\n");
  }
  int t;
  if (!param_->sink_mode()) {
    t = table_.insert();
  } else {
    GBdd a = cofactor_state(assertion_, table_.current());
    if (a != GBdd::bdd_false()) {
      t = table_.insert();
    } else if (sink_ >= 0) {
      t = sink_;
    } else {
      t = table_.insert();
      sink_ = t;
    }
  }
  if (t == -1) fatal_error("Sorry, too much states");
  // Record slots grow with the largest number seen; new ones hold -1 and no conditions until a
  // transition is recorded.
  if (record_ && size_t(t) >= predecessors_.size()) {
    predecessors_.resize(size_t(t) + 1, -1);
    transitions_.resize(size_t(t) + 1);
  }
  return t;
}

void DataAutoCtr::record_predecessor(int s, const GBdd& path, int t) {
  // Only the first source of t is kept, so predecessor chains follow the order of exploration;
  // more paths from that same source are or-ed in, and paths from other sources are ignored.
  if (!transitions_[t]) {
    predecessors_[t] = s;
    transitions_[t] = std::make_unique<GBdd>(path);
  } else if (predecessors_[t] == s) {
    *transitions_[t] = GBdd::bdd_or(*transitions_[t], path);
  }
}

const GBdd* DataAutoCtr::predecessor(int number, int& pred) const {
  if (!record_ || number < 0 || size_t(number) >= transitions_.size()) return nullptr;
  pred = predecessors_[number];
  return transitions_[number].get();
}

// Condition-variable nodes are rebuilt; a memo keeps shared ones from being
// walked once per path.
GBdd DataAutoCtr::cofactor_rec(const GBdd& f, const uint32_t* bits, int stamp) {
  // Follows state-variable nodes down by the state's bits without building anything, stopping at a
  // condition variable or past the last state variable.
  GBdd g = f;
  for (;;) {
    int v = g.top_var();
    if (v == INT_MAX || v > last_statevar_var_) return g;
    int k = param_->statevar_of_var(v);
    if (k == 0) break;
    g = BitVectorTable::test(bits, k) ? g.then_part() : g.else_part();
  }
  // The cache is keyed by the node and this call's stamp, so a node reached along several paths is
  // rebuilt once and results for other states are never reused.
  GBdd memo = GBdd::get_cache(g, 0, stamp);
  if (memo != GBdd::undefined()) return memo;
  GBdd t = cofactor_rec(g.then_part(), bits, stamp);
  GBdd e = cofactor_rec(g.else_part(), bits, stamp);
  GBdd r = GBdd::ite_var(g.top_var(), t, e);
  GBdd::put_cache(g, 0, stamp, r);
  return r;
}

GBdd DataAutoCtr::cofactor_state(const GBdd& f, const uint32_t* bits) {
  int v = f.top_var();
  // Variables below a node are larger than its top, so a top past the last state variable means f
  // has no state variable at all.
  if (v == INT_MAX || v > last_statevar_var_) return f;
  return cofactor_rec(f, bits, GBdd::new_stamp());
}

GBdd DataAutoCtr::assertion_in_state(const uint32_t* bits) {
  GBdd p = cofactor_state(assertion_, bits);
  if (p == GBdd::bdd_false() && !param_->sink_mode() && param_->fatal_non_causal())
    fatal_error("non causal boolean assertions");
  return p;
}

GBdd DataAutoCtr::state_cube(const uint32_t* bits) {
  GBdd r = GBdd::bdd_true();
  // With n = 2, bit 1 set and bit 2 clear, the result is x1 and not x2 over the state variables'
  // BDD variables.
  for (int k = n_; k >= 1; k--) {
    int x = param_->statevar_var(k);
    r = GBdd::bdd_and(r, BitVectorTable::test(bits, k) ? GBdd::ithvar(x) : GBdd::nithvar(x));
  }
  return r;
}

void DataAutoCtr::set_message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(message_, sizeof message_, format, args);
  va_end(args);
}

GBdd DataAutoCtr::image(const GBdd& S) {
  std::vector<GBdd> G(n_);
  // Constraining by S keeps the functions' values on S, so the range of the vector G is the image.
  for (int i = 0; i < n_; i++) G[i] = GBdd::constrain(next_[i], S);
  image_calls_ = 0;
  return range(G.data(), 0);
}

// G[k] is the next-state function of state variable i + 1 + k under the care
// set of the path so far.
GBdd DataAutoCtr::range(GBdd* G, int i) {
  // One level per state variable: deeper than a small stack holds.
  if (deep::stack_low()) return deep::call([&] { return range(G, i); });
  image_calls_++;
  if (verbose_level() > 0) verbose_printf("\r%s image calls: %d   ", message_, image_calls_);
  int x = param_->statevar_var(i + 1);
  const GBdd& T = GBdd::bdd_true();
  const GBdd& F = GBdd::bdd_false();
  // At the last state variable a constant fixes its literal, and a function taking both values
  // leaves x free.
  if (i + 1 == n_) {
    if (G[0] == T) return GBdd::ithvar(x);
    if (G[0] == F) return GBdd::nithvar(x);
    return T;
  }
  // A constant function fixes x without splitting the care set of the later functions.
  if (G[0] == T) return GBdd::bdd_and(GBdd::ithvar(x), range(G + 1, i + 1));
  if (G[0] == F) return GBdd::bdd_and(GBdd::nithvar(x), range(G + 1, i + 1));
  // One block per recursion level, holding the functions of the later state
  // variables: the then side's, then the else side's.
  const size_t rest = size_t(n_ - i - 1);
  if (size_t(i) >= range_blocks_.size()) range_blocks_.resize(size_t(i) + 1);
  if (!range_blocks_[size_t(i)]) range_blocks_[size_t(i)] = std::make_unique<GBdd[]>(2 * rest);
  GBdd* H = range_blocks_[size_t(i)].get();
  GBdd* L = H + rest;
  GBdd not_gi = !G[0];
  bool same = true;
  for (size_t k = 0; k < rest; k++) {
    const GBdd& g = G[k + 1];
    // A constant is its own cofactor by any care set.
    if (g.is_leaf()) {
      H[k] = L[k] = g;
      continue;
    }
    // The later functions are constrained by G[0] and by its negation, giving the vectors
    // reachable with x true and with x false.
    H[k] = GBdd::constrain(g, G[0]);
    L[k] = GBdd::constrain(g, not_gi);
    if (H[k] != L[k]) same = false;
  }
  GBdd r = range(H, i + 1);
  // When both sides match, x is free and one recursive call is enough: ite(x, r, r) is r.
  if (!same) r = GBdd::ite_var(x, r, range(L, i + 1));
  // Nothing is kept alive by the block once the level is done.
  for (size_t k = 0; k < 2 * rest; k++) H[k] = GBdd::undefined();
  return r;
}
