#include "verifier/selvic.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "eclib/error.h"
#include "eclib/messages.h"
#include "eclib/netctr.h"
#include "eclib/netsemantic.h"
#include "verifier/bdd_constructor.h"
#include "verifier/data_auto_ctr.h"
#include "verifier/selvic_param.h"

namespace {

// IF_n(clock, e, bottom): the shape of a definition on a clock other than the base one.
bool is_clocked(Exp* e, Exp* bottom) { return e->op == IF_n && e->arity == 3 && e->arg(2) == bottom; }

}  // namespace

Selvic::Selvic(const char* file_name, selvicArgs* settings) : settings_(settings) {
  // Load the program and number its Boolean atoms; a program without
  // memories gets one dummy first-instant flag.
  program_ =
      std::make_unique<PNetInterface>(file_name, EcLoadOptions{.no_minimisation = settings_->no_minimisation() != 0,
                                                               .simplify = settings_->boolean_optimisation() != 0});
  program_->select_bdd_args(1);
  NetCtr* builder = program_->netctr();
  Exp* bottom = program_->bottom_exp();

  // The property: the first output, false off its clock.
  if (program_->nb_outputs() == 0 || program_->type(program_->output(0)) != program_->bool_type())
    fatal_error("the first output must be booleen");
  Exp* property = program_->output(0);
  if (is_clocked(property, bottom))
    property = builder->make_ternary(IF_n, property->arg(0), property->arg(1), program_->false_exp());

  // Conjuncts; the back of the vector is the front of the list.
  std::vector<Exp*> conjuncts;
  if (settings_->split())
    split_property(property, conjuncts);
  else
    conjuncts.push_back(property);

  nb_statevars_ = program_->nb_statevars();
  nb_conditions_ = program_->nb_conds();
  nb_assertions_ = program_->nb_assertions();

  // The cone of influence of the property and the assertions.
  used_statevars_ = BitSet(nb_statevars_);
  used_conditions_ = BitSet(nb_conditions_);
  init_flags_ = BitSet(nb_statevars_);
  int mark = new_mark();
  mark_support(mark, property);
  for (int i = 0; i < nb_assertions_; i++) mark_support(mark, program_->assertion(i));

  // The rewriting pass and the BDD memory, whose Boolean leaves carry the
  // network's true and false nodes.
  semantic_ = std::make_unique<NetSemantic>(builder, 0);
  GBdd::init_module(settings_->bdd_page_size(), reinterpret_cast<GBddDatum>(program_->true_exp()),
                    reinterpret_cast<GBddDatum>(program_->false_exp()));

  // The progress total counts the atoms outside the cone too.
  total_to_build_ = nb_statevars_ + nb_assertions_ + nb_conditions_ + int(conjuncts.size());
  set_bdd_order();
  translator_ = std::make_unique<VerifBddCtr>(this, builder, semantic_.get());
  memo_key_ = new_mark();
  linear_key_ = new_mark();  // taken here so that later marks do not depend on "-poly"

  // Next-state functions and the initial state.
  next_states_.resize(nb_statevars_);
  initial_bdd_ = GBdd::bdd_true();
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
      initial_bdd_ = GBdd::bdd_and(initial_bdd_, GBdd::ithvar(statevar_var_[i]));
      next = builder->make_binary(AND_n, sv, builder->make_not(sv->arg(0)));
    } else if (sv->op == LAST_n) {
      // A clocked memory keeps its value while its clock is false.
      initial_bdd_ = GBdd::bdd_and(initial_bdd_, GBdd::nithvar(statevar_var_[i]));
      next = sv->arg(0);
      if (is_clocked(next, bottom)) next = builder->make_ternary(IF_n, next->arg(0), next->arg(1), sv);
    } else {
      fatal_error("Selvic::Selvic : unexpected case");
    }
    next_states_[i] = build_bdd(next);
  }

  // Assertions, true off their clock.
  assertion_bdds_.resize(nb_assertions_);
  for (int i = 0; i < nb_assertions_; i++) {
    Exp* a = program_->assertion(i);
    if (is_clocked(a, bottom)) a = builder->make_ternary(IF_n, a->arg(0), a->arg(1), program_->true_exp());
    assertion_bdds_[i] = build_bdd(a);
  }

  // Conditions, each expanded once for its own slot.
  condition_bdds_.resize(nb_conditions_);
  for (int i = 0; i < nb_conditions_; i++) {
    if (!used_conditions_.contains(i + 1)) {
      condition_bdds_[i] = GBdd::bdd_true();
      continue;
    }
    building_condition = 1;
    condition_bdds_[i] = build_bdd(program_->cond(i));
    building_condition = 0;
  }

  // Invariants, each put in front of the list, in the order of the conjuncts.
  for (auto it = conjuncts.rbegin(); it != conjuncts.rend(); ++it)
    invariants_.insert(invariants_.begin(), build_bdd(*it));

  verbose_printf("\n");
  search_linear_conditions();
  relevant_.assign(nb_statevars_, 0);
  if (settings_->no_static_optimisation()) {
    relevant_.assign(nb_statevars_, 1);
    nb_relevant_ = nb_statevars_;
  } else {
    relevant_statevars();
  }
  condition_cube_ = GBdd::bdd_true();
  for (int k = nb_conditions_ + nb_linear_conditions(); k >= 1; k--)
    condition_cube_ = GBdd::ite_var(condition_var(k), condition_cube_, GBdd::bdd_false());

  // The automaton.
  param_ = std::make_unique<SelvicDataAutoParam>(this);
  automaton_ = std::make_unique<DataAutoCtr>(settings_->state_limit(), param_.get());

  verdict_ = enumerative_method();
  long long nodes = static_cast<long long>(GBdd::nb_allocated_nodes());
  verbose_printf("\n=>total bdd memory : %lld nodes (~ %.2lf K)", nodes, double(nodes) * 104 / 1024);
  if (verdict_ == 1) {
    std::fprintf(stderr, "\nTRUE PROPERTY\n");
  } else {
    std::fflush(stdout);
    std::fflush(stderr);
    std::fprintf(stderr, "\nFALSE PROPERTY\n");
  }
}

Selvic::~Selvic() = default;

int Selvic::get_arg_index(Exp* e) {
  if (int k = program_->cond_index(e)) return condition_var_[k - 1];
  if (int k = program_->statevar_index(e)) return statevar_var_[k - 1];
  fatal_error("Selvic::get_arg_index : unexpected case");
}

int Selvic::condition_var(int k) const {
  if (k <= nb_conditions_) return condition_var_[k - 1];
  return nb_statevars_ + nb_conditions_ + (k - nb_conditions_) - 1;
}

int Selvic::statevar_of_var(int v) const {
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

// The conjuncts of e, each new one in front: a and (b and c) gives c, b, a.
// Conjunctions nest as deep as the program is long, so the walk keeps its
// own stack; each frame fills the list of its caller.
void Selvic::split_property(Exp* e, std::vector<Exp*>& list) {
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
          f.target->push_back(program_->netctr()->make_binary(IMPL_n, f.e->arg(0), *it));
      } else if (f.e->op != AND_n) {
        f.target->push_back(f.e);
      }
      frames.pop_back();
    }
  }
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
    int v = settings_->separate() ? i : program_->bdd_arg_index(program_->statevar(i)) - 1;
    statevar_var_[i] = v;
    var_statevar_[v] = i + 1;
  }
  for (int i = 0; i < nb_conditions_; i++) {
    int v = settings_->separate() ? nb_statevars_ + i : program_->bdd_arg_index(program_->cond(i)) - 1;
    condition_var_[i] = v;
    var_condition_[v] = i + 1;
  }
}

// Without polyhedra the working arrays are the translated ones, with one more
// assertion, true, standing for the linear assertion.
void Selvic::search_linear_conditions() {
  work_next_ = next_states_;
  work_conditions_ = condition_bdds_;
  work_assertions_ = assertion_bdds_;
  work_assertions_.push_back(GBdd::bdd_true());
  assertion_conj_ = GBdd::bdd_true();
  for (const GBdd& a : assertion_bdds_) assertion_conj_ = GBdd::bdd_and(assertion_conj_, a);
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

int Selvic::enumerative_method() {
  const bool debug = settings_->debug() != 0;
  if (debug) print_linear_tables();
  int number;
  const uint32_t* bits;
  GBdd diagram;
  while (automaton_->next_state(number, bits, diagram)) {
    GBdd p = automaton_->assertion_in_state(bits);
    if (p == GBdd::bdd_false()) {
      throw EcError(EcErrorKind::User, "\nNON CAUSAL ASSERTIONS\n", 1, EcStream::Out);
    }
    for (const GBdd& invariant : work_invariants_) {
      GBdd q = linear_simplify(GBdd::impl(p, automaton_->cofactor_state(invariant, bits)));
      if (debug) std::printf("\nSTATE %d :\n", number);
      if (q != GBdd::bdd_true()) {
        if (debug) {
          std::printf("PROPERTY :\n");
          GBdd::print_tree_stdout(q);
        }
        verbose_printf("\n");
        return 0;
      }
      if (debug)
        GBdd::print_tree(diagram, stdout,
                         [](std::FILE* out, GBddDatum successor) { std::fprintf(out, "goto %d\n", int(successor)); });
    }
  }
  return 1;
}

// A BDD of at most 50 nodes in full: a sum of products when it is purely
// Boolean, else a tree whose leaves show their expressions.
void Selvic::print_formula(const GBdd& f) {
  std::int64_t size = f.size();
  if (size > 50) {
    std::printf("(huge formula : %d nodes)\n", int(size));
    return;
  }
  std::printf("(simple formula : %d nodes)\n", int(size));
  if (!f.is_boolean()) {
    GBdd::print_tree(f, stdout, [this](std::FILE* out, GBddDatum datum) { print_linear_leaf(out, datum); });
  } else {
    GBdd::print_sop_x(f);
    std::printf("\n");
  }
}

// Leaves hold expression nodes, printed as the program's text; the printer
// writes on standard output, where the tables go.
void Selvic::print_linear_leaf(std::FILE*, GBddDatum datum) { program_->print_exp(reinterpret_cast<Exp*>(datum)); }

// Without linear conditions there are no linear variables beyond epsilon and
// every condition of the program is listed with its BDD.
void Selvic::print_linear_tables() {
  std::printf("LINEAR VARIABLE 0 : EPS\n");
  for (int i = 0; i < nb_conditions_; i++) {
    std::printf("CONDITION %d (BDD ARG %d) :\n", i, condition_var_[i]);
    print_formula(work_conditions_[i]);
  }
}
