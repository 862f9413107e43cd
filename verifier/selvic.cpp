#include "verifier/selvic.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "eclib/error.h"
#include "eclib/messages.h"
#include "eclib/netctr.h"
#include "eclib/netsemantic.h"
#include "eclib/memories.h"
#include "verifier/bdd_constructor.h"
#include "verifier/linear_search.h"
#include "verifier/method.h"

namespace {

// IF_n(clock, e, bottom): the shape of a definition on a clock other than the base one.
bool is_clocked(Exp* e, Exp* bottom) { return e->op == IF_n && e->arity == 3 && e->arg(2) == bottom; }

// The conjuncts of e, each new one in front: a and (b and c) gives c, b, a.
// Conjunctions nest as deep as the program is long, so the walk keeps its
// own stack; each frame fills the list of its caller.
void split_property(NetCtr* builder, Exp* e, std::vector<Exp*>& list) {
  struct Frame {
    Exp* e;
    std::vector<Exp*>* target;
    int stage;
    std::vector<Exp*> sub;  // the conjuncts under an implication
  };
  std::deque<Frame> frames;
  frames.push_back({e, &list, 0, {}});
  while (!frames.empty()) {
    Frame& f = frames.back();
    if (f.e->op == AND_n && f.stage < 2) {
      Exp* operand = f.e->arg(f.stage++);
      frames.push_back({operand, f.target, 0, {}});
    } else if (f.e->op == IMPL_n && f.stage == 0) {
      f.stage = 1;
      frames.push_back({f.e->arg(1), &f.sub, 0, {}});
    } else {
      if (f.e->op == IMPL_n) {
        // sub is kept newest first, like the list itself.
        for (auto it = f.sub.rbegin(); it != f.sub.rend(); ++it)
          f.target->push_back(builder->make_binary(IMPL_n, f.e->arg(0), *it));
      } else if (f.e->op != AND_n) {
        f.target->push_back(f.e);
      }
      frames.pop_back();
    }
  }
}

}  // namespace

LoadedProgram load_program(const char* file_name, const selvicArgs& settings) {
  LoadedProgram loaded;
  loaded.program =
      std::make_unique<PNetInterface>(file_name, EcLoadOptions{.no_minimisation = settings.no_minimisation(),
                                                               .simplify = settings.boolean_optimisation(),
                                                               .values_only = true});
  PNetInterface* program = loaded.program.get();
  program->select_bdd_args(true);
  collect_extra_memories(program);
  NetCtr* builder = program->netctr();

  if (program->nb_outputs() == 0 || program->type(program->output(0)) != program->bool_type())
    fatal_error("the first output must be booleen");
  Exp* property = program->output(0);
  if (is_clocked(property, program->bottom_exp()))
    property = builder->make_ternary(IF_n, property->arg(0), property->arg(1), program->false_exp());
  loaded.property = property;

  if (settings.split())
    split_property(builder, property, loaded.conjuncts);
  else
    loaded.conjuncts.push_back(property);
  if (settings.split() && settings.trace_mode() == TraceMode::Order)
    for (auto it = loaded.conjuncts.rbegin(); it != loaded.conjuncts.rend(); ++it) program->print_exp(*it);
  return loaded;
}

Selvic::Selvic(LoadedProgram loaded, const selvicArgs& settings)
    : settings_(settings), program_(std::move(loaded.program)) {
  fresh_names_ = std::make_unique<FreshNames>(program_.get());
  nb_statevars_ = program_->nb_statevars();
  nb_conditions_ = program_->nb_conds();
  nb_assertions_ = program_->nb_assertions();

  // The cone of influence of the property and the assertions.
  used_statevars_ = BitSet(nb_statevars_);
  used_conditions_ = BitSet(nb_conditions_);
  init_flags_ = BitSet(nb_statevars_);
  int mark = new_mark();
  mark_support(mark, loaded.property);
  for (int i = 0; i < nb_assertions_; i++) mark_support(mark, program_->assertion(i));

  translate(loaded.conjuncts);

  verbose_printf("\n");
  search_linear_conditions();
  relevant_.assign(nb_statevars_, 0);
  if (settings_.no_static_optimisation()) {
    relevant_.assign(nb_statevars_, 1);
    nb_relevant_ = nb_statevars_;
  } else {
    relevant_statevars();
  }
  condition_cube_ = GBdd::bdd_true();
  for (int k = nb_conditions(); k >= 1; k--)
    condition_cube_ = GBdd::ite_var(condition_var(k), condition_cube_, GBdd::bdd_false());
}

// Next-state functions, the initial state, assertions, conditions and
// invariants, in that order.
void Selvic::translate(const std::vector<Exp*>& conjuncts) {
  NetCtr* builder = program_->netctr();
  Exp* bottom = program_->bottom_exp();

  // The rewriting pass and the BDD memory, whose Boolean leaves carry the
  // network's true and false nodes.
  if (settings_.polyhedra())
    semantic_ =
        std::make_unique<SelvicSemantic>(program_.get(), &linear_variables_, settings_.trace_mode() == TraceMode::Sem);
  else
    semantic_ = std::make_unique<NetSemantic>(builder, false);
  GBdd::init_module(settings_.bdd_page_size(), reinterpret_cast<GBddDatum>(program_->true_exp()),
                    reinterpret_cast<GBddDatum>(program_->false_exp()));

  // The progress total counts the atoms outside the cone too.
  total_to_build_ = nb_statevars_ + nb_assertions_ + nb_conditions_ + int(conjuncts.size());
  set_bdd_order();
  if (settings_.trace_mode() == TraceMode::Order) print_bdd_order(*this);
  translator_ = std::make_unique<VerifBddCtr>(this, builder, semantic_.get());
  memo_key_ = new_mark();
  linear_key_ = new_mark();  // taken here so that later marks do not depend on "-poly"

  next_states_.resize(nb_statevars_);
  // The initial state is a cube of one literal per memory. It is built from
  // its lowest variable up, one node per literal: conjoining the literals in
  // index order would put each below those already in the cube and rebuild
  // it every time, n * n / 2 nodes for n memories.
  std::vector<std::pair<int, bool>> initial_literals;
  for (int i = 0; i < nb_statevars_; i++) {
    if (!used_statevars_.contains(i + 1)) {
      next_states_[i] = GBdd::bdd_true();
      continue;
    }
    Exp* sv = program_->statevar(i);
    Exp* next = nullptr;
    if (sv->op == INIT_n) {
      // A first-instant flag stays true until its clock has ticked once.
      init_flags_.add(i + 1);
      initial_literals.emplace_back(statevar_var_[i], true);
      next = builder->make_binary(AND_n, sv, builder->make_not(sv->arg(0)));
    } else if (sv->op == LAST_n) {
      // A clocked memory keeps its value while its clock is false.
      initial_literals.emplace_back(statevar_var_[i], false);
      next = sv->arg(0);
      if (is_clocked(next, bottom)) next = builder->make_ternary(IF_n, next->arg(0), next->arg(1), sv);
    } else {
      fatal_error("Selvic::Selvic : unexpected case");
    }
    next_states_[i] = build_bdd(next);
  }
  std::sort(initial_literals.begin(), initial_literals.end(), std::greater<>());
  initial_bdd_ = GBdd::bdd_true();
  for (const auto& [var, positive] : initial_literals)
    initial_bdd_ = positive ? GBdd::ite_var(var, initial_bdd_, GBdd::bdd_false())
                            : GBdd::ite_var(var, GBdd::bdd_false(), initial_bdd_);

  // Assertions, true off their clock.
  assertion_bdds_.resize(nb_assertions_);
  for (int i = 0; i < nb_assertions_; i++) {
    Exp* a = program_->assertion(i);
    if (is_clocked(a, bottom)) a = builder->make_ternary(IF_n, a->arg(0), a->arg(1), program_->true_exp());
    assertion_bdds_[i] = build_bdd(a);
    if (program_->assertion(i)->op == EXACTONE)
      exactly_one_.add(program_->assertion(i), [this](Exp* e) { return translator_->build(e); });
  }

  // Conditions, each expanded once for its own slot.
  condition_bdds_.resize(nb_conditions_);
  for (int i = 0; i < nb_conditions_; i++) {
    if (!used_conditions_.contains(i + 1)) {
      condition_bdds_[i] = GBdd::bdd_true();
      continue;
    }
    building_condition = true;
    condition_bdds_[i] = build_bdd(program_->cond(i));
    building_condition = false;
  }

  // Invariants, each put in front of the list, in the order of the conjuncts.
  for (auto it = conjuncts.rbegin(); it != conjuncts.rend(); ++it)
    invariants_.insert(invariants_.begin(), build_bdd(*it));
}

Selvic::~Selvic() = default;

CountedList* Selvic::equalities() const { return semantic_->equalities; }

int Selvic::get_arg_index(Exp* e) {
  if (int k = program_->cond_index(e)) return condition_var_[k - 1];
  if (int k = program_->statevar_index(e)) return statevar_var_[k - 1];
  fatal_error("Selvic::get_arg_index : unexpected case");
}

int Selvic::condition_var(int k) {
  if (k <= nb_conditions_) return condition_var_[k - 1];
  return nb_statevars_ + nb_conditions_ + (k - nb_conditions_) - 1;
}

int Selvic::statevar_of_var(int v) {
  if (v < 0 || v >= nb_bdd_args()) return 0;
  return var_statevar_[v];
}

int Selvic::condition_of_var(int v) const {
  if (v < 0 || v >= nb_bdd_args()) return 0;
  return var_condition_[v];
}

GBdd Selvic::build_bdd(Exp* e) {
  built_++;
  verbose_printf("\rbuilding bdds ... %d (on %d)   ", built_, total_to_build_);
  return translator_->build(e);
}

void Selvic::mark_support(int mark, Exp* root) {
  std::vector<Exp*> stack{root};
  while (!stack.empty()) {
    Exp* e = stack.back();
    stack.pop_back();
    if (e->is_marked(mark)) continue;
    if (int k = program_->cond_index(e))
      used_conditions_.add(k);
    else if (int k = program_->statevar_index(e))
      used_statevars_.add(k);
    e->set_mark(mark);
    for (int i = e->arity - 1; i >= 0; i--) stack.push_back(e->arg(i));
  }
}

void Selvic::set_bdd_order() {
  int n = nb_bdd_args();
  var_statevar_.assign(n, 0);
  var_condition_.assign(n, 0);
  statevar_var_.assign(nb_statevars_, 0);
  condition_var_.assign(nb_conditions_, 0);
  for (int i = 0; i < nb_statevars_; i++) {
    int v = settings_.separate() ? i : program_->bdd_arg_index(program_->statevar(i)) - 1;
    statevar_var_[i] = v;
    var_statevar_[v] = i + 1;
  }
  for (int i = 0; i < nb_conditions_; i++) {
    int v = settings_.separate() ? nb_statevars_ + i : program_->bdd_arg_index(program_->cond(i)) - 1;
    condition_var_[i] = v;
    var_condition_[v] = i + 1;
  }
}

// With "-poly" the search of verifier/linear_conditions.cpp fills them.
// Without polyhedra the working arrays are the translated ones, with one more
// assertion, true, standing for the linear assertion; the assertion
// conjunction covers them all.
void Selvic::search_linear_conditions() {
  if (settings_.polyhedra()) {
    search_with_polyhedra();
    return;
  }
  work_next_ = next_states_;
  work_conditions_ = condition_bdds_;
  work_assertions_ = assertion_bdds_;
  work_assertions_.push_back(GBdd::bdd_true());
  assertion_conj_ = GBdd::bdd_true();
  for (const GBdd& a : work_assertions_) assertion_conj_ = GBdd::bdd_and(assertion_conj_, a);
  work_invariants_ = invariants_;
}

// The state variables that the invariants and the assertions depend on,
// directly or through the next-state functions of relevant state variables;
// the others get the next-state function false.
void Selvic::relevant_statevars() {
  verbose_printf("\ncomputing relevant statevars ... ");
  relevant_.assign(nb_statevars_, 0);
  nb_relevant_ = 0;
  int key = GBdd::new_mark_key();
  std::vector<GBdd> stack;
  for (const GBdd& f : work_invariants_) stack.push_back(f);
  for (int i = 0; i < nb_assertions_; i++) stack.push_back(work_assertions_[i]);
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    GBdd f = stack.back();
    stack.pop_back();
    if (f.is_leaf() || GBdd::get_mark(f, key) != 0) continue;
    GBdd::put_mark(f, key, 1);
    if (f.is_boolean()) GBdd::put_mark(!f, key, 1);
    int k = statevar_of_var(f.top_var());
    GBdd then_side = f.then_part();
    GBdd else_side = f.else_part();
    stack.push_back(else_side);
    stack.push_back(then_side);
    if (k != 0 && !relevant_[k - 1]) {
      relevant_[k - 1] = 1;
      nb_relevant_++;
      stack.push_back(work_next_[k - 1]);
    }
  }
  for (int i = 0; i < nb_statevars_; i++)
    if (!relevant_[i]) work_next_[i] = GBdd::bdd_false();
  verbose_printf("done (%d on %d)\n", nb_relevant_, nb_statevars_);
}
