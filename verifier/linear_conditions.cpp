// The model's side of "-poly": the working arrays over the condition
// variables of the linear conditions, and the feasibility answers.
#include "eclib/error.h"
#include "verifier/linear_search.h"
#include "verifier/selvic.h"

int Selvic::nb_linear_conditions() const { return linear_search_ ? linear_search_->nb_linear_conditions() : 0; }

bool Selvic::is_feasible(const GBdd& cube) { return linear_search_ ? linear_search_->is_feasible(cube) : true; }

GBdd Selvic::linear_simplify(const GBdd& f) { return linear_search_ ? linear_search_->linear_simplify(f) : f; }

GBdd Selvic::linear_restrict(const GBdd& f) { return linear_search_ ? linear_search_->linear_restrict(f) : f; }

// The assertions, next-state functions, conditions and invariants over the
// linear conditions; next-state functions and invariants are restricted by
// the program's assertions, and the invariant list is read from its head and
// built in front, so it ends reversed. The linear assertion is the last
// working assertion, outside the conjunction used to restrict.
void Selvic::search_with_polyhedra() {
  LinearSearch::Engine engine;
  engine.program = program_.get();
  engine.semantic = static_cast<SelvicSemantic*>(semantic_.get());
  engine.variables = &linear_variables_;
  engine.nb_statevars = nb_statevars_;
  engine.nb_conditions = nb_conditions_;
  engine.condition_of_var = var_condition_;
  engine.condition_var = condition_var_;
  engine.condition_bdds = condition_bdds_;
  engine.unused.assign(nb_conditions_, false);
  for (int k = 1; k <= nb_conditions_; k++) engine.unused[k - 1] = !used_conditions_.contains(k);
  engine.global = settings_.global();
  engine.debug = settings_.debug() != 0;
  engine.linear_key = linear_key_;
  linear_search_ = std::make_unique<LinearSearch>(std::move(engine));
  LinearSearch& search = *linear_search_;
  search.search();

  exactly_one_.translate([&](const GBdd& f) { return search.translate_linear(f); });

  work_conditions_.assign(nb_conditions_, GBdd());
  for (int k = 1; k <= nb_conditions_; k++) work_conditions_[k - 1] = search.working_condition(k);

  work_assertions_.clear();
  GBdd conjunction = GBdd::bdd_true();
  for (const GBdd& a : assertion_bdds_) {
    work_assertions_.push_back(search.translate_linear(a));
    conjunction = GBdd::bdd_and(conjunction, work_assertions_.back());
  }
  // Contradictory assertions leave nothing to restrict to.
  if (conjunction == GBdd::bdd_false())
    throw EcError(EcErrorKind::User, "\nINCONSISTANT ASSERTIONS\n", 1, EcStream::Out);
  work_assertions_.push_back(search.linear_assertion());

  work_next_.assign(nb_statevars_, GBdd());
  for (int i = 0; i < nb_statevars_; i++)
    work_next_[i] = GBdd::restrict(search.translate_linear(next_states_[i]), conjunction);

  work_invariants_.clear();
  for (const GBdd& invariant : invariants_)
    work_invariants_.insert(work_invariants_.begin(), GBdd::restrict(search.translate_linear(invariant), conjunction));

  assertion_conj_ = GBdd::bdd_true();
  for (const GBdd& a : work_assertions_) assertion_conj_ = GBdd::bdd_and(assertion_conj_, a);
}
