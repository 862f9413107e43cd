/*
 * Gives each distinct normalised linear comparison in the program conditions a BDD variable of its
 * own and decides whether a conjunction of such literals is satisfiable. search registers
 * comparisons while translating each used condition's BDD; number_and_build then numbers the
 * linear variables, groups related conditions into classes and builds rows for both truth values.
 * is_feasible, linear_simplify and linear_restrict work on those rows, caching feasible sign
 * vectors in signs_ and infeasible cubes in infeasible_. With global they return their input
 * unchanged, and the feasible sign combinations of each class, conjoined, form the linear
 * assertion instead.
 */
#include "verifier/linear_search.h"

#include <algorithm>
#include <cstdio>

#include "eclib/error.h"
#include "eclib/messages.h"
#include "intpoly/intpoly.h"

// ------------------------------------------------------------------ rows

OneConstraint::OneConstraint(Kind kind, const std::vector<long>& values, long constant) : kind(kind) {
  // checked in row order: the first value that does not fit is the one reported
  coefs.reserve(values.size());
  for (long v : values) coefs.push_back(correct_coef(v));
  this->constant = correct_coef(constant);
}

// Values inside the 32-bit range are returned unchanged; anything outside throws a user error that
// names the value.
int OneConstraint::correct_coef(long value) {
  if (value < INT32_MIN || value > INT32_MAX) {
    throw EcError(EcErrorKind::User, format_text("OneConstraint:correct_coef, Sorry, internal error :\n"
                                                 "long int '%ld' too big for the current polyedra package\n",
                                                 value));
  }
  return int(value);
}

// row needs coefs.size() + 2 ints; strictly_empty uses nb_linear_variables() + 3 columns, which is
// that length because coefs holds epsilon plus every linear variable.
void OneConstraint::write_row(int* row) const {
  row[0] = kind == INEQUALITY ? 1 : 0;
  std::copy(coefs.begin(), coefs.end(), row + 1);
  row[coefs.size() + 1] = constant;
}

void OneConstraint::print() const {
  std::printf("(");
  for (int c : coefs) std::printf(" %4d ", c);
  // For example a constant of -3 prints as ">= 3".
  std::printf(kind == EQUALITY ? " == %ld" : " >= %ld", -long(constant));
  std::printf(")");
}

void ConstraintPair::print() const {
  if (first) first->print();
  if (second) {
    std::printf(" OR ");
    second->print();
  }
  std::printf("\n");
}

void LinearClass::print() const {
  std::printf("class :");
  conditions.print();
  std::printf(" depends on :");
  variables.print();
  if (assertion != GBdd::undefined()) {
    std::printf("\ncorrespondig assertion :\n");
    GBdd::print_tree_stdout(assertion);
  }
}

// ------------------------------------------------------------- the search

LinearSearch::LinearSearch(Engine engine)
    : engine_(std::move(engine)), linear_key_(engine_.linear_key != 0 ? engine_.linear_key : new_mark()) {}

// Inverse of linear_var: with 3 state variables and 4 conditions, variable 7 gives k = 1. Before
// number_and_build fills conditions_, every variable gives 0.
int LinearSearch::linear_of_var(int v) const {
  int k = v - (engine_.nb_statevars + engine_.nb_conditions) + 1;
  return k >= 1 && k <= nb_linear_conditions() ? k : 0;
}

void LinearSearch::search() {
  verbose_printf("\nsearching linear constraints ...");
  // A fresh stamp keeps translate from reusing cache entries made under any earlier stamp.
  memo_stamp_ = GBdd::new_stamp();
  int n = engine_.nb_conditions;
  flags_.assign(n, 0);
  working_.assign(n, GBdd::undefined());
  for (int k = 1; k <= n; k++) {
    // Conditions outside the used set keep their original BDD and are never translated, so they
    // register no linear condition.
    if (k - 1 < int(engine_.unused.size()) && engine_.unused[k - 1]) {
      flags_[k - 1] = 1;
      working_[k - 1] = engine_.condition_bdds[k - 1];
    }
  }
  for (int k = 1; k <= n; k++)
    if (flags_[k - 1] == 0) linear_condition_bdd(k);
  number_and_build();
}

void LinearSearch::number_and_build() {
  // Linear conditions keep registration order, the same k that new_bdd_arg stored in each node's
  // attribute.
  conditions_ = list_;

  // Linear variables in creation order, numbered from 1.
  variables_ = engine_.variables->list;
  // stable_sort by serial gives creation order; each variable's attribute is then set to its
  // 1-based position.
  std::stable_sort(variables_.begin(), variables_.end(),
                   [](const Exp* a, const Exp* b) { return a->serial < b->serial; });
  for (size_t j = 0; j < variables_.size(); j++) variables_[j]->set_attribute(engine_.variables->key, intptr_t(j + 1));

  int nv = nb_linear_variables();
  variable_sets_.clear();
  for (int k = 1; k <= nb_linear_conditions(); k++) {
    // Bit j is set when linear variable j occurs in the condition's linear combination; the size
    // nv + 1 lets numbers 1..nv fit.
    BitSet s(nv + 1);
    Exp* l = conditions_[k - 1]->arg(0);
    for (int i = 0; i < l->arity; i++) s.add(engine_.variables->number(l->arg(i)));
    if (engine_.debug) {
      std::printf("Linear condition %d depends on linear variables :", k);
      s.print();
      std::printf("\n");
    }
    variable_sets_.push_back(std::move(s));
  }
  classes_.clear();
  // make_all_constraints runs even with no linear condition, so the fixed rows and the sign table
  // always exist.
  if (nb_linear_conditions() > 0) linear_classes();
  make_all_constraints();
  verbose_printf(" done : %d variables, %d constraints", nv, nb_linear_conditions());
  if (engine_.global) {
    linear_assertion_ = global_linear_assertion();
    if (engine_.debug) {
      std::printf("\n%d linear conditions classes :\n", int(classes_.size()));
      for (const LinearClass& c : classes_) {
        c.print();
        std::printf("\n");
      }
    }
  } else {
    // Without global, feasibility is tested per cube on demand, so the assertion adds nothing.
    linear_assertion_ = GBdd::bdd_true();
  }
}

GBdd LinearSearch::linear_condition_bdd(int k) {
  GBdd& w = working_[k - 1];
  // working_ doubles as the memo: undefined means the condition is not yet translated.
  if (w == GBdd::undefined()) {
    Exp* c = engine_.program->cond(k - 1);
    // Only a binary comparison of two numeric expressions is turned into linear literals; any
    // other condition keeps its own BDD variable.
    if (SelvicSemantic::is_comparison_op(c->op) && c->arity == 2 && engine_.semantic->is_numeric_exp(c->arg(0)) &&
        engine_.semantic->is_numeric_exp(c->arg(1))) {
      flags_[k - 1] = 1;
      GBdd t = translate_linear(engine_.condition_bdds[k - 1]);
      working_[k - 1] = t;
    } else {
      working_[k - 1] = GBdd::ithvar(engine_.condition_var[k - 1]);
    }
  }
  return working_[k - 1];
}

GBdd LinearSearch::translate_linear(const GBdd& f) {
  // Takes a stamp on first use when search has not yet taken one.
  if (memo_stamp_ == 0) memo_stamp_ = GBdd::new_stamp();
  return translate(f);
}

GBdd LinearSearch::translate(const GBdd& f) {
  if (f == GBdd::bdd_true() || f == GBdd::bdd_false()) return f;
  // Results are cached per node under memo_stamp_, so a shared subgraph is translated once for the
  // whole search.
  GBdd memo = GBdd::get_cache(f, 0, memo_stamp_);
  if (memo != GBdd::undefined()) return memo;
  GBdd r;
  // A non-constant leaf holds a comparison expression, which becomes the literal of its linear
  // condition.
  if (f.is_leaf()) {
    r = new_bdd_arg(reinterpret_cast<Exp*>(f.leaf_value()));
  } else {
    int v = f.top_var();
    int k = v < int(engine_.condition_of_var.size()) ? engine_.condition_of_var[v] : 0;
    GBdd t = translate(f.then_part());
    GBdd e = translate(f.else_part());
    // A condition variable is replaced by that condition's working BDD; any other variable is
    // rebuilt over the translated branches.
    r = k != 0 ? GBdd::ite(linear_condition_bdd(k), t, e) : GBdd::ite_var(v, t, e);
  }
  GBdd::put_cache(f, 0, memo_stamp_, r);
  return r;
}

GBdd LinearSearch::new_bdd_arg(Exp* e) {
  // Anything other than a comparison of a linear combination with a constant reaches
  // internal_error.
  if (!(SelvicSemantic::is_comparison_op(e->op) && e->arity == 2 && is_lincomb_op(e->arg(0)->op) &&
        e->arg(1)->op == CONST_n))
    internal_error("Selvic::new_bdd_arg : unexpected case");
  NetCtr* builder = engine_.program->netctr();
  Exp* l = e->arg(0);
  Exp* d;
  bool negated;
  // Only = and >= nodes are stored; <> and > become the negated literal of their complement, so
  // both share one variable, and < or <= reach internal_error.
  switch (e->op) {
    case EQUAL_n:
    case GTE_n:
      d = e;
      negated = false;
      break;
    case NEQ_n:
      d = builder->make_binary(EQUAL_n, l, e->arg(1));
      negated = true;
      break;
    case GT_n:  // L > 0 is not (-L >= 0)
      d = builder->make_binary(GTE_n, engine_.semantic->apply_uminus(l), e->arg(1));
      negated = true;
      break;
    default:
      internal_error("Selvic::new_bdd_arg : unexpected case");
  }
  // The attribute under linear_key_ holds the node's 1-based number, 0 while unregistered, so
  // meeting the same node again reuses its variable.
  int k = int(d->get_attribute(linear_key_));
  if (k == 0) {
    list_.push_back(d);
    k = int(list_.size());
    d->set_attribute(linear_key_, intptr_t(k));
  }
  return negated ? GBdd::nithvar(linear_var(k)) : GBdd::ithvar(linear_var(k));
}

// Conditions that share linear variables, directly or through others.
void LinearSearch::linear_classes() {
  int n = nb_linear_conditions();
  std::vector<char> placed(n + 1, 0);
  for (int i = 1; i <= n; i++) {
    if (placed[i]) continue;
    LinearClass c(n, nb_linear_variables());
    c.conditions.add(i);
    c.variables.unite(variable_sets_[i - 1]);
    placed[i] = 1;
    // Sweeps over later conditions add any that share a variable with the class so far, until a
    // sweep adds nothing; earlier conditions are already placed. Example: 1 uses {x}, 2 {y}, 3 {x,
    // y}: the first sweep adds 3, the next adds 2, giving the single class {1, 2, 3}.
    for (bool grown = true; grown;) {
      grown = false;
      for (int j = i + 1; j <= n; j++) {
        if (placed[j] || !c.variables.intersects(variable_sets_[j - 1])) continue;
        c.conditions.add(j);
        c.variables.unite(variable_sets_[j - 1]);
        placed[j] = 1;
        grown = true;
      }
    }
    classes_.push_back(std::move(c));
  }
  if (engine_.debug) {
    std::printf("%d linear conditions classes :\n", int(classes_.size()));
    for (const LinearClass& c : classes_) {
      c.print();
      std::printf("\n");
    }
  }
}

// v becomes [epsilon, coefficient of each linear variable by number, constant], with epsilon left
// 0. Rational combinations are accepted only with integral coefficients and constant, so every row
// is integral.
void LinearSearch::normalise_coefs(Exp* l, std::vector<long>& v) {
  int nv = nb_linear_variables();
  if (l->op == ICL_n) {
    for (int i = 0; i < l->arity; i++) v[engine_.variables->number(l->arg(i))] = l->int_coefs[i];
    v[nv + 1] = l->int_const;
  } else if (l->op == RCL_n) {
    for (int i = 0; i < l->arity; i++) {
      if (l->fract_coefs[i].den != 1) internal_error("Selvic::normalise_coefs : unexpected case");
      v[engine_.variables->number(l->arg(i))] = l->fract_coefs[i].num;
    }
    if (l->fract_const.den != 1) internal_error("Selvic::normalise_coefs : unexpected case");
    v[nv + 1] = l->fract_const.num;
  } else {
    internal_error("Selvic::normalise_coefs : unexpected case");
  }
}

void LinearSearch::make_constraints(int k, std::vector<long>& v) {
  int nv = nb_linear_variables();
  auto row = [&](OneConstraint::Kind kind) {
    return std::make_unique<OneConstraint>(kind, std::vector<long>(v.begin(), v.begin() + nv + 1), v[nv + 1]);
  };
  auto negate = [&] {
    for (long& x : v) x = -x;
  };
  ConstraintPair& pos = positive_[k - 1];
  ConstraintPair& neg = negative_[k - 1];
  switch (conditions_[k - 1]->op) {
    case EQUAL_n:  // L = 0; not: L > 0 or L < 0
      pos.first = row(OneConstraint::EQUALITY);
      // Setting the epsilon coefficient to -1 turns L >= 0 into L - eps >= 0, that is L > 0; after
      // negation it would be +1, so it is reset to give -L - eps >= 0, that is L < 0.
      v[0] = -1;
      neg.first = row(OneConstraint::INEQUALITY);
      negate();
      v[0] = -1;
      neg.second = row(OneConstraint::INEQUALITY);
      break;
    case GTE_n:  // L >= 0; not: -L > 0
      pos.first = row(OneConstraint::INEQUALITY);
      // v is changed in place. Example with L = x - 3, v = [0, 1, -3]: the positive row is x - 3
      // >= 0, and the negative row -eps - x + 3 >= 0, that is x <= 3 - eps.
      negate();
      v[0] = -1;
      neg.first = row(OneConstraint::INEQUALITY);
      break;
    default:
      internal_error("Selvic::make_constraints unexpected case");
  }
}

void LinearSearch::make_all_constraints() {
  int n = nb_linear_conditions(), nv = nb_linear_variables();
  positive_.clear();
  negative_.clear();
  positive_.resize(n);
  negative_.resize(n);
  for (int k = 1; k <= n; k++) {
    // A fresh v for each condition, since make_constraints negates it in place.
    std::vector<long> v(nv + 2, 0);
    normalise_coefs(conditions_[k - 1]->arg(0), v);
    make_constraints(k, v);
  }
  // Each linear condition takes two bits of a sign vector: 2k - 1 for its positive literal and 2k
  // for its negative one.
  signs_ = std::make_unique<BitVectorTable>(2 * n, 10000);
  infeasible_ = GBdd::bdd_false();
  std::vector<long> v(nv + 1, 0);
  // With zero coefficients and constant 1 this row reads 1 >= 0; the next two bound epsilon to [0,
  // 1]: eps >= 0, then 1 - eps >= 0.
  positivity_ = std::make_unique<OneConstraint>(OneConstraint::INEQUALITY, v, 1);
  v[0] = 1;
  epsilon_positive_ = std::make_unique<OneConstraint>(OneConstraint::INEQUALITY, v, 0);
  v[0] = -1;
  epsilon_below_one_ = std::make_unique<OneConstraint>(OneConstraint::INEQUALITY, v, 1);
}

// Every row list starts from these three; callers push condition rows on the back.
LinearSearch::RowStack LinearSearch::fixed_rows() const {
  return {positivity_.get(), epsilon_positive_.get(), epsilon_below_one_.get()};
}

// The rows from the front of the list (the back of the stack), the
// positivity row last; an error of the polyhedra ends the run with its own
// text and exit code.
bool LinearSearch::strictly_empty(const RowStack& rows) {
  // Columns: the kind flag, epsilon, nv variables, then the constant.
  int columns = nb_linear_variables() + 3;
  intpoly::IntMatrix m(int(rows.size()), columns);
  for (size_t i = 0; i < rows.size(); i++) {
    rows[rows.size() - 1 - i]->write_row(m[int(i)]);
  }
  try {
    intpoly::Polyhedron p(std::move(m), true);
    return p.is_strict_empty();
  } catch (const intpoly::Error& e) {
    throw EcError(EcErrorKind::User, e.text(), e.exit_code());
  }
}

bool LinearSearch::is_feasible(const GBdd& cube) {
  // With global, infeasible combinations are excluded through the linear assertion, so every cube
  // counts as feasible here.
  if (engine_.global) return true;
  // A cube inside the union of cubes already found infeasible is infeasible with no polyhedra
  // test.
  if (GBdd::test_impl(cube, infeasible_)) return false;
  signs_->clear_current();
  // A cube has one non-false child per node. Linear literals set bit 2k - 1 when true and 2k when
  // false; other literals are skipped, so cubes with the same linear signs share one table entry.
  for (GBdd f = cube; !f.is_leaf();) {
    bool then_side = f.then_part() != GBdd::bdd_false();
    if (int k = linear_of_var(f.top_var())) signs_->set_current(then_side ? 2 * k - 1 : 2 * k);
    f = then_side ? f.then_part() : f.else_part();
  }
  // The table holds only sign vectors already found feasible.
  if (signs_->contains_current()) return true;
  RowStack rows = fixed_rows();
  if (path_is_empty(cube, rows)) {
    // infeasible_ grows by the whole cube, non-linear literals included.
    infeasible_ = GBdd::bdd_or(cube, infeasible_);
    return false;
  }
  signs_->insert();  // a full table simply forgets
  return true;
}

// Pushes one row per linear literal along the cube and tests the rows at the leaf. A literal with
// two alternative rows is empty only when both are: x = 0 false together with x >= 0 true stays
// feasible through x > 0 although x < 0 fails. The pop restores rows for the caller.
bool LinearSearch::path_is_empty(const GBdd& f, RowStack& rows) {
  if (f.is_leaf()) return strictly_empty(rows);
  bool then_side = f.then_part() != GBdd::bdd_false();
  GBdd next = then_side ? f.then_part() : f.else_part();
  int k = linear_of_var(f.top_var());
  if (k == 0) return path_is_empty(next, rows);
  const ConstraintPair& pair = then_side ? positive_[k - 1] : negative_[k - 1];
  rows.push_back(pair.first.get());
  bool empty = path_is_empty(next, rows);
  if (empty && pair.second) {
    rows.back() = pair.second.get();
    empty = path_is_empty(next, rows);
  }
  rows.pop_back();
  return empty;
}

// The classes partition the conditions, so each linear condition appears in exactly one class
// assertion; each one is also kept in its class for printing.
GBdd LinearSearch::global_linear_assertion() {
  GBdd r = GBdd::bdd_true();
  for (LinearClass& c : classes_) {
    c.assertion = class_assertion(c.conditions);
    r = GBdd::bdd_and(r, c.assertion);
  }
  return r;
}

GBdd LinearSearch::class_assertion(const BitSet& conditions) {
  std::vector<int> list;
  // Conditions in ascending order; the BDD is built on their linear_var(k) in that order.
  for (int k = 1; k <= conditions.size(); k++)
    if (conditions.contains(k)) list.push_back(k);
  RowStack rows = fixed_rows();
  return feasible_combinations(list, 0, rows);
}

GBdd LinearSearch::feasible_combinations(const std::vector<int>& list, size_t at, RowStack& rows) {
  // Tested before extending: once a prefix of sign choices is empty every extension is too, so the
  // whole subtree is false and is cut with one polyhedra test.
  if (strictly_empty(rows)) return GBdd::bdd_false();
  if (at == list.size()) return GBdd::bdd_true();
  int k = list[at];
  auto side = [&](const ConstraintPair& pair) {
    rows.push_back(pair.first.get());
    GBdd r = feasible_combinations(list, at + 1, rows);
    if (pair.second) {
      rows.back() = pair.second.get();
      // The two alternative rows of a truth value are ORed.
      r = GBdd::bdd_or(r, feasible_combinations(list, at + 1, rows));
    }
    rows.pop_back();
    return r;
  };
  GBdd pos = side(positive_[k - 1]);
  GBdd neg = side(negative_[k - 1]);
  return GBdd::ite_var(linear_var(k), pos, neg);
}

// The context is the conjunction of the linear literals above; in the part of
// f above every linear variable it is true, and results there depend on the
// node alone: they are memoised under a stamp of this call.
GBdd LinearSearch::linear_simplify(const GBdd& f) {
  // With global, f is returned unchanged.
  if (engine_.global) return f;
  return simplify(f, GBdd::bdd_true(), GBdd::new_stamp());
}

GBdd LinearSearch::simplify(const GBdd& f, const GBdd& ctx, int stamp) {
  if (f == GBdd::bdd_true()) return f;
  // A false leaf under an infeasible set of linear literals cannot be a real counterexample, so it
  // becomes true; for example x >= 1 true with x >= 0 false.
  if (f == GBdd::bdd_false()) return is_feasible(ctx) ? f : GBdd::bdd_true();
  if (f.is_leaf()) return f;
  bool top = ctx == GBdd::bdd_true();
  if (top) {
    GBdd memo = GBdd::get_cache(f, 0, stamp);
    if (memo != GBdd::undefined()) return memo;
  }
  int v = f.top_var();
  bool linear = linear_of_var(v) != 0;
  // Only linear literals join ctx; other variables pass it down unchanged.
  GBdd t = simplify(f.then_part(), linear ? GBdd::bdd_and(ctx, GBdd::ithvar(v)) : ctx, stamp);
  GBdd e = simplify(f.else_part(), linear ? GBdd::bdd_and(ctx, GBdd::nithvar(v)) : ctx, stamp);
  GBdd r = GBdd::ite_var(v, t, e);
  if (top) GBdd::put_cache(f, 0, stamp, r);
  return r;
}

GBdd LinearSearch::linear_restrict(const GBdd& f) {
  if (engine_.global) return f;
  // prune makes infeasible branches of !f true, so negating back makes them false in f.
  return !prune(!f, GBdd::bdd_true(), GBdd::new_stamp());
}

GBdd LinearSearch::prune(const GBdd& f, const GBdd& ctx, int stamp) {
  if (f.is_leaf()) return f;
  bool top = ctx == GBdd::bdd_true();
  if (top) {
    GBdd memo = GBdd::get_cache(f, 0, stamp);
    if (memo != GBdd::undefined()) return memo;
  }
  int v = f.top_var();
  GBdd r;
  if (linear_of_var(v) != 0) {
    GBdd p = GBdd::bdd_and(ctx, GBdd::ithvar(v));
    GBdd n = GBdd::bdd_and(ctx, GBdd::nithvar(v));
    // ctx is always feasible: it starts true and grows only by a literal just found feasible. When
    // one literal is infeasible, the other holds on every point of ctx, so that branch is pruned
    // under ctx unchanged and the infeasible branch becomes true.
    if (!is_feasible(p))
      r = GBdd::ite_var(v, GBdd::bdd_true(), prune(f.else_part(), ctx, stamp));
    else if (is_feasible(n))
      r = GBdd::ite_var(v, prune(f.then_part(), p, stamp), prune(f.else_part(), n, stamp));
    else
      r = GBdd::ite_var(v, prune(f.then_part(), ctx, stamp), GBdd::bdd_true());
  } else {
    r = GBdd::ite_var(v, prune(f.then_part(), ctx, stamp), prune(f.else_part(), ctx, stamp));
  }
  // Only results computed under the true context are cached, as in simplify.
  if (top) GBdd::put_cache(f, 0, stamp, r);
  return r;
}

// ---------------------------------------------------------------- tables

void LinearSearch::print_linear_variables() const {
  // Variable 0 is the epsilon column of the rows.
  std::printf("LINEAR VARIABLE 0 : EPS\n");
  for (int j = 1; j <= nb_linear_variables(); j++) {
    std::printf("LINEAR VARIABLE %d : ", j);
    engine_.program->print_exp(variables_[j - 1]);
    std::printf("\n");
  }
}

void LinearSearch::print_linear_condition(int k, bool with_variables) const {
  // Linear conditions are numbered after the program conditions: k = 1 prints as nb_conditions.
  std::printf("CONDITION %d (BDD ARG %d) :\n", engine_.nb_conditions + k - 1, linear_var(k));
  engine_.program->print_exp(conditions_[k - 1]);
  std::printf("\n");
  if (with_variables) {
    std::printf("depends on variables : ");
    variable_sets_[k - 1].print();
  }
  std::printf("   high <=>");
  positive_[k - 1].print();
  std::printf("   low  <=>");
  negative_[k - 1].print();
}
