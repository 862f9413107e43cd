/*
 * Builds the parts of a diagnosis: simplification by exactly-one assertions, names for the BDD
 * variables, printers for necessary literals and transition lists, and the backward walks that
 * turn reachability frontiers into a bad scenario. name_variables fills a DiagnosisNames whose
 * pointers every printer passes to the sum-of-products printer, so it runs before them. The
 * scenario functions only combine the operations given in ScenarioOps and fill the scenario with
 * the first step first.
 */
#include "verifier/diagnosis.h"

#include <cstdint>

#include "eclib/messages.h"
#include "eclib/ptystream.h"

// ---------------------------------------------------------------- exactly one

void ExactlyOneList::add(Exp* assertion, const Translate& translate) {
  ExactlyOneEntry entry;
  entry.op = assertion->op;
  entry.arity = assertion->arity;
  for (int i = 0; i < assertion->arity; i++) {
    entry.operands.push_back(assertion->arg(i));
    entry.operand_bdds.push_back(translate(assertion->arg(i)));
  }
  entry.whole = translate(assertion);
  // Inserting at the front keeps the newest entry first, the order in which simplify applies them.
  entries_.insert(entries_.begin(), std::move(entry));
}

void ExactlyOneList::translate(const std::function<GBdd(const GBdd&)>& f) {
  for (ExactlyOneEntry& entry : entries_) {
    for (GBdd& x : entry.operand_bdds) x = f(x);
    entry.whole = f(entry.whole);
  }
}

// Where x[depth] holds, no later operand does; where it does not, the split
// goes on with the next operand; with no operand left nothing holds.
GBdd ExactlyOneList::split(const GBdd& g, const ExactlyOneEntry& entry, int depth) {
  // With operands a and b the result is ite(a, g under a and not b, ite(b, g under not a and b,
  // false)), with each false branch left out.
  if (depth == entry.arity) return GBdd::bdd_false();
  const std::vector<GBdd>& x = entry.operand_bdds;
  GBdd t = GBdd::constrain(g, x[depth]);
  for (int i = depth + 1; i < entry.arity; i++) t = GBdd::constrain(t, !x[i]);
  GBdd e = split(GBdd::constrain(g, !x[depth]), entry, depth + 1);
  // A region where x[depth] holds but g does not gets no node: only the split of the remaining
  // operands is kept.
  return t != GBdd::bdd_false() ? GBdd::ite(x[depth], t, e) : e;
}

GBdd ExactlyOneList::simplify(const GBdd& f) const {
  GBdd g = f;
  for (const ExactlyOneEntry& entry : entries_) {
    // Conjoining with whole first lets split drop regions the assertion excludes; restrict
    // afterwards removes what whole forces, so the result agrees with f where the assertion holds.
    g = GBdd::bdd_and(g, entry.whole);
    g = split(g, entry, 0);
    g = GBdd::restrict(g, entry.whole);
  }
  return g;
}

// ---------------------------------------------------------------- names

void name_variables(PNetInterface* program, FreshNames& names, int nb_bdd_vars, const std::function<int(int)>& cond_var,
                    const std::function<int(int)>& statevar_var, const std::function<bool(int)>& unused,
                    const LinearConditions& linear, DiagnosisNames& out, std::FILE* stream) {
  // Every name starts empty, so left-out conditions and unclaimed variables print with an empty
  // name.
  out.by_var.assign(nb_bdd_vars, "");
  out.by_condition.assign(program->nb_conds(), "");
  out.by_linear.assign(linear.comparisons.size(), "");
  int counter = 0;
  for (int i = 0; i < program->nb_conds(); i++) {
    if (unused(i)) continue;
    Exp* c = program->cond(i);
    std::string name;
    if (c->op == INPUT_n) {
      name = program->ident_name(c->ident);
    } else {
      // fresh returns the kept name for the same base and purpose, so repeated diagnoses reuse the
      // same C names; counter counts only non-input conditions, so conditions [input, expr, expr]
      // are named C_0 and C_1.
      name = names.fresh("C_" + std::to_string(counter), "condition");
      std::fflush(stream);
      std::fprintf(stream, "LOCAL VARIABLE %s IS\n", name.c_str());
      {
        PtyStream text(stream, 80);
        c->Iprint(&text, program->symbol_table(), new_mark());
        text.flush();
      }
      std::fprintf(stream, "\n");
      counter++;
    }
    out.by_condition[i] = name;
    out.by_var[cond_var(i)] = name;
  }
  for (size_t k = 0; k < linear.comparisons.size(); k++) {
    // Linear conditions continue the same counter and are never left out: after C_0 and C_1 the
    // first one is C_2.
    std::string name = names.fresh("C_" + std::to_string(counter++), "condition");
    std::fflush(stream);
    std::fprintf(stream, "LOCAL VARIABLE %s IS\n", name.c_str());
    std::fflush(stream);
    program->print_exp(linear.comparisons[k]);
    std::fflush(stdout);
    std::fprintf(stream, "\n");
    out.by_linear[k] = name;
    out.by_var[linear.vars[k]] = name;
  }
  // name_memories gives every memory its pre name before those names are read.
  name_memories(program, names);
  for (int k = 0; k < program->nb_statevars(); k++)
    out.by_var[statevar_var(k)] = program->ident_name(program->pre_names()[k]);
  out.pointers.clear();
  // The pointers point into by_var's strings, so they are built last and go stale if by_var
  // changes.
  for (const std::string& name : out.by_var) out.pointers.push_back(name.c_str());
}

// ---------------------------------------------------------------- printers

void print_necessary(std::FILE* stream, const GBdd& f, const DiagnosisNames& names) {
  GBdd p = f;
  GBdd conj = GBdd::bdd_true();
  // The support is the disjunction of its variables: a chain on the else side.
  for (GBdd s = GBdd::support(f); !s.is_leaf(); s = s.else_part()) {
    int v = s.top_var();
    // A variable whose positive cofactor is false is false at every point of f, so it joins the
    // conjunction and p keeps only the other side; f = a and (b or c) gives the conjunction a and
    // the disjunction b or c.
    if (GBdd::pos_cofactor(p, v) == GBdd::bdd_false()) {
      p = GBdd::neg_cofactor(p, v);
      conj = GBdd::bdd_and(conj, GBdd::nithvar(v));
    } else if (GBdd::neg_cofactor(p, v) == GBdd::bdd_false()) {
      p = GBdd::pos_cofactor(p, v);
      conj = GBdd::bdd_and(conj, GBdd::ithvar(v));
    }
  }
  if (conj != GBdd::bdd_true()) {
    std::fprintf(stream, "*** NECESSARY CONJUNCTION:\n");
    GBdd::set_sop_strings("true", "false", "not ", " and\n", " or ", "", "", "");
    GBdd::print_sop_names(conj, stream, names.pointers.data());
    std::fprintf(stream, "\n");
  }
  if (p != GBdd::bdd_true()) {
    std::fprintf(stream, "\n*** NECESSARY DISJUNCTION:\n");
    std::fprintf(stream, "and (\n");
    GBdd::set_sop_strings("true", "false", "not ", " and ", "\nor\n", "", "", "");
    GBdd::print_sop_names(p, stream, names.pointers.data());
    std::fprintf(stream, "\n)\n");
  }
}

void print_enum_transitions(std::FILE* stream, int state, const GBdd& violating, const PredecessorOf& predecessor,
                            const DiagnosisNames& names) {
  GBdd::set_sop_strings("true", "false", "not ", " and ", " or\n", "", "", "");
  // The path back to state 0, printed from its start.
  std::vector<const GBdd*> conditions;
  // The walk stops at state 0; a state with no recorded predecessor on the way is an internal
  // error.
  for (int t = state; t != 0;) {
    int pred = 0;
    const GBdd* c = predecessor(t, pred);
    if (!c) internal_error("Selvic::print_enum_diagnosis : no recorded predecessor");
    conditions.push_back(c);
    t = pred;
  }
  int number = 1;
  for (auto it = conditions.rbegin(); it != conditions.rend(); ++it, ++number) {
    std::fprintf(stream, "\n---\n--- TRANSITION %d ---\n---\n", number);
    GBdd::print_sop_names(**it, stream, names.pointers.data());
  }
  // The violating inputs are numbered one past the path, so from state 0 itself they are
  // TRANSITION 1.
  std::fprintf(stream, "\n---\n--- TRANSITION %d ---\n---\n", number);
  GBdd::print_sop_names(violating, stream, names.pointers.data());
}

void print_forward_blocks(std::FILE* stream, const std::vector<GBdd>& scenario, const std::vector<GBdd>& assertions,
                          const std::function<GBdd(const GBdd&)>& feasible, const GBdd& statevar_cube,
                          const ExactlyOneList& exactly_one, const DiagnosisNames& names) {
  std::fprintf(stream, "\nDIAGNOSIS:");
  int m = 1;
  for (const GBdd& step : scenario) {
    GBdd q = step;
    // Each step is conjoined with every assertion and cut to feasible linear combinations before
    // the state variables are quantified out.
    for (const GBdd& a : assertions) q = GBdd::bdd_and(q, a);
    q = feasible(q);
    std::fprintf(stream, "\n***************************\n");
    std::fprintf(stream, "****  TRANSITION %2d *******\n", m++);
    std::fprintf(stream, "***************************\n");
    q = GBdd::exist(statevar_cube, q);
    q = exactly_one.simplify(q);
    print_necessary(stream, q, names);
    std::fflush(stream);
  }
}

// ---------------------------------------------------------------- scenarios

bool backward_scenario(std::vector<GBdd> frontiers, const GBdd& legal, const GBdd& bad, const ScenarioOps& ops,
                       std::vector<GBdd>& scenario) {
  int chosen = -1;
  // frontiers is newest first, so chosen ends at the highest index that meets bad, the earliest
  // such frontier.
  for (size_t k = 0; k < frontiers.size(); k++) {
    frontiers[k] = ops.feasible(GBdd::bdd_and(frontiers[k], legal));
    if (ops.feasible(GBdd::bdd_and(frontiers[k], bad)) != GBdd::bdd_false()) chosen = int(k);
  }
  if (chosen < 0) return false;
  std::vector<GBdd> reversed{ops.feasible(GBdd::bdd_and(bad, frontiers[chosen]))};
  int k = 1;
  // One step per frontier older than the chosen one, each the pre-image of the previous step with
  // conditions quantified out, kept within that frontier and the assertion; with three frontiers
  // and chosen = 1 the scenario has two steps.
  for (size_t older = size_t(chosen) + 1; older < frontiers.size(); older++, k++) {
    ops.progress(k);
    GBdd step = ops.pre(ops.exist_conditions(reversed.back()));
    reversed.push_back(ops.assertion_and(GBdd::bdd_and(step, frontiers[older])));
  }
  ops.progress(0);
  scenario.assign(reversed.rbegin(), reversed.rend());
  return true;
}

bool counter_model_scenario(const std::vector<GBdd>& frontiers, const GBdd& bad, int n, const GBdd& init,
                            const ScenarioOps& ops, std::vector<GBdd>& scenario) {
  // Lengths are counted in 64 bits: n may be as large as INT_MAX, and n plus the
  // number of frontiers must not wrap around into an empty search.
  const std::int64_t i = std::int64_t(frontiers.size());
  GBdd start = GBdd::bdd_false();
  for (const GBdd& frontier : frontiers) start = GBdd::bdd_or(start, ops.feasible(GBdd::bdd_and(bad, frontier)));
  std::vector<GBdd> reversed{start};
  bool found = false;
  // At iteration j reversed holds j + 1 steps; the walk fails once the earliest step is empty and
  // succeeds once it has at least n steps and meets init, so n = 1 allows one step when start
  // already meets init.
  for (std::int64_t j = 0; j < std::int64_t(n) + i; j++) {
    const GBdd& first = reversed.back();
    if (first == GBdd::bdd_false()) break;
    if (j >= std::int64_t(n) - 1 && ops.feasible(GBdd::bdd_and(first, init)) != GBdd::bdd_false()) {
      found = true;
      break;
    }
    reversed.push_back(ops.assertion_and(ops.pre(ops.exist_conditions(first))));
  }
  if (!found) return false;
  scenario.assign(reversed.rbegin(), reversed.rend());
  // The forward pass keeps only pairs reachable from init: each step is cut to the image of the
  // previous one under the assertion.
  scenario[0] = ops.feasible(GBdd::bdd_and(scenario[0], init));
  for (size_t l = 1; l < scenario.size(); l++)
    scenario[l] = ops.feasible(GBdd::bdd_and(scenario[l], ops.image(ops.assertion_and(scenario[l - 1]))));
  return true;
}
