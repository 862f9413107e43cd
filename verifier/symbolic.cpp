#include "verifier/symbolic.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "bdd/dump.h"
#include "eclib/atomic_file.h"
#include "eclib/error.h"
#include "eclib/messages.h"
#include "verifier/data_auto_ctr.h"
#include "verifier/selvic.h"

namespace {

// Throws a user EcError with exit code 1 and the verdict text; it never returns.
[[noreturn]] void stop_with(const char* verdict) { throw EcError(EcErrorKind::User, verdict, 1, EcStream::Out); }

// restrict that treats an empty care set as "nothing to keep": every value is
// then as good as another, and f itself is the simplest.
GBdd restrict_to(const GBdd& f, const GBdd& care) {
  // restrict is never called with a false care set.
  if (care == GBdd::bdd_false()) return f;
  return GBdd::restrict(f, care);
}

}  // namespace

// The feasibility filter is set only when the model checks feasibility. It captures model by
// reference, so the Selvic must outlive the returned value.
SymbolicModel symbolic_model(Selvic& model, DataAutoCtr& automaton) {
  SymbolicModel m;
  m.nb_statevars = model.nb_statevars();
  m.nb_vars = automaton.nb_vars();
  m.substitution = automaton.substitution();
  m.initial = model.initial_bdd();
  m.condition_cube = model.condition_cube();
  if (model.checks_feasibility()) m.feasible = [&model](const GBdd& f) { return model.linear_restrict(f); };
  return m;
}

SymbolicMethods::SymbolicMethods(DataAutoCtr* automaton, const SymbolicModel& model,
                                 const std::vector<GBdd>* invariants)
    : automaton_(automaton), model_(model), invariants_(invariants) {}

SymbolicMethods::~SymbolicMethods() = default;

// The precondition computer is built on the first call and reused afterwards. Progress is shown
// with f's size only in verbose mode; otherwise the prefix, which may be null, is passed with 0.
GBdd SymbolicMethods::precondition(const GBdd& f, const char* prefix) {
  if (!shared_) shared_ = std::make_unique<PrecondComputer>(model_.substitution, model_.nb_vars);
  if (verbose_level() > 0)
    shared_->set_progress(prefix ? prefix : "\rcomputing precondition   ", static_cast<unsigned long>(f.size()));
  else
    shared_->set_progress(prefix, 0);
  return (*shared_)(f);
}

// Returns 0 and leaves the assertion as it is when no causal assertion can be derived.
int SymbolicMethods::make_assertion_causal() {
  GBdd c = causal_assertion(automaton_->assertion(), -1);
  if (c == GBdd::undefined()) return 0;
  automaton_->set_assertion(c);
  return 1;
}

// The dump is written to a temporary file and takes its name only once
// complete, never over an existing file or link of that name; a file that
// cannot be made or written costs a warning, not the run.
void SymbolicMethods::dump_frontier(const GBdd& frontier, int step) {
  // The name joins the process id and the step, for example bdd-1234-3.bdd.
  const std::string name = "bdd-" + std::to_string(getpid()) + "-" + std::to_string(step) + ".bdd";
  AtomicFile file;
  std::FILE* out = file.open(name);
  if (!out) {
    warning_message("BddDump: can't open \"%s\"", name.c_str());
    return;
  }
  bool written = false;
  try {
    BddDump dump(out);
    dump.add(frontier, "x");
    // An EcError thrown while writing counts as a failed write, and the temporary file is
    // discarded.
    written = dump.write();
  } catch (const EcError&) {
    written = false;
  }
  if (!written) {
    file.discard();
    warning_message("BddDump: can't write \"%s\"", name.c_str());
  } else if (!file.commit(false)) {
    warning_message("BddDump: can't open \"%s\"", name.c_str());
  }
}

// reach is the union of the initial states and all images; the frontier keeps only the states with
// a legal, feasible input. With keep_frontiers set, each new frontier minus the states already
// seen is inserted first, so the latest comes first. Frontiers larger than 1000 nodes are dumped.
GBdd SymbolicMethods::reachable_states() {
  const GBdd& a = automaton_->assertion();
  GBdd reach = model_.initial;
  GBdd seen = GBdd::bdd_false();
  GBdd frontier = feasible(GBdd::bdd_and(model_.initial, a));
  for (int step = 1; frontier != GBdd::bdd_false(); step++) {
    automaton_->set_message("computing states space %d  ", step);
    if (keep_frontiers) frontiers.insert(frontiers.begin(), GBdd::bdd_and(frontier, !seen));
    seen = GBdd::bdd_or(seen, frontier);
    const std::int64_t size = frontier.size();
    std::printf("size=%lld\n", static_cast<long long>(size));
    if (size > 1000) dump_frontier(frontier, step);
    GBdd next = automaton_->image(frontier);
    reach = GBdd::bdd_or(reach, next);
    frontier = feasible(GBdd::bdd_and(next, a));
    // When everything has been seen, the frontier is cleared directly rather than restricted to a
    // false care set.
    if (seen == GBdd::bdd_true())
      frontier = GBdd::bdd_false();
    else
      frontier = GBdd::restrict(frontier, !seen);
  }
  verbose_printf("done\n");
  return reach;
}

GBdd SymbolicMethods::extract_sink_states(const GBdd& sinks, const GBdd& sink_pre, const GBdd& reach, const GBdd& legal,
                                          int steps) {
  // A steps value of -1 means no bound, since i starts at 1 and never equals -1. The loop ends
  // when no new state is found. The result is the precondition of the sink set, restricted to the
  // legal inputs.
  GBdd s = restrict_to(sinks, reach);
  GBdd p = restrict_to(sink_pre, reach);
  int i = 0;
  while (i != steps) {
    i++;
    verbose_printf("\rextracting sink states step %d ...", i);
    // The states in which every input is illegal or leads into a sink.
    GBdd n = forall_conditions(GBdd::bdd_or(!legal, p));
    n = restrict_to(n, reach);
    n = restrict_to(n, !s);
    if (n == GBdd::bdd_false()) break;
    // If the initial states fall within the new sink states, no legal run exists.
    if (GBdd::test_impl(model_.initial, n)) stop_with("\nINCONSISTANT ASSERTIONS\n");
    s = GBdd::bdd_or(n, s);
    p = GBdd::bdd_or(p, precondition(n));
    p = restrict_to(p, legal);
  }
  if (i != 0) verbose_printf(" done\n");
  return p;
}

// The reachable states where every input violates the assertion are sinks. Inputs that lead into
// them are then removed from the legal ones. Every invariant is checked, so each failure reaches
// forward_failure, and any single failure makes the verdict 0.
int SymbolicMethods::forward_method() {
  verbose_printf("==> SYMBOLIC FORWARD VERIFICATION OF THE INVARIANT\n");
  const GBdd a = automaton_->assertion();
  const GBdd reach = reachable_states();
  GBdd legal = feasible(GBdd::bdd_and(reach, a));
  // An initial state without legal input leaves nothing to verify.
  if (legal == GBdd::bdd_false()) stop_with("\nINCONSISTANT ASSERTIONS\n");
  // The reachable states without any legal input.
  GBdd sinks = GBdd::bdd_and(forall_conditions(!a), reach);
  sinks = GBdd::restrict(sinks, reach);
  const GBdd into_sinks = extract_sink_states(sinks, precondition(sinks), reach, legal, -1);
  legal = GBdd::bdd_and(legal, GBdd::bdd_and(a, !into_sinks));
  int verdict = 1;
  for (const GBdd& invariant : *invariants_) {
    // When legal is false, restrict_to returns the invariant itself, so the test passes only for
    // an invariant that is true.
    if (restrict_to(invariant, legal) == GBdd::bdd_true()) continue;
    // With linear feasibility, a violation reached only through infeasible condition values does
    // not count.
    if (model_.feasible && feasible(GBdd::bdd_and(legal, !invariant)) == GBdd::bdd_false()) continue;
    verdict = 0;
    if (forward_failure) {
      forward_failure(legal, !invariant);
      std::fflush(stdout);
    }
  }
  return verdict;
}

// Works backwards from the states that have a legal input violating the conjunction of the
// invariants. It returns 1 once no new bad state appears, and 0 when the initial states imply the
// new bad states. Without causal, any state where every input violates the assertion stops the
// run.
int SymbolicMethods::backward_method(bool causal) {
  GBdd a = automaton_->assertion();
  if (causal) {
    a = causal_assertion(a, -1);
    if (a == GBdd::undefined()) stop_with("\nINCONSISTANT ASSERTIONS\n");
  } else if (forall_conditions(!a) != GBdd::bdd_false()) {
    stop_with("\nNON CAUSAL ASSERTIONS\n");
  }
  GBdd all = GBdd::bdd_true();
  for (const GBdd& invariant : *invariants_) all = GBdd::bdd_and(all, invariant);
  // The states from which a legal input violates an invariant.
  GBdd bad = project_conditions(feasible(GBdd::bdd_and(a, !all)));
  GBdd seen = GBdd::bdd_false();
  const bool verbose = verbose_level() > 0;
  // Filled only in verbose mode; the same text serves as the precondition's progress prefix.
  char text[96] = "";
  for (int step = 0;;) {
    if (verbose) {
      step++;
      std::snprintf(text, sizeof text, "\r=> SYMBOLIC BACKWARD VERIFICATION STEP %d   ", step);
    }
    if (bad == GBdd::bdd_false()) return 1;
    seen = GBdd::bdd_or(seen, bad);
    if (GBdd::test_impl(model_.initial, bad)) return 0;
    GBdd q = precondition(bad, verbose ? text : nullptr);
    q = feasible(GBdd::bdd_and(q, a));
    bad = project_conditions(q);
    bad = restrict_to(bad, !seen);
  }
}

// Drains the automaton's state enumeration and takes the union of the state cubes.
GBdd SymbolicMethods::enumerated_states() {
  GBdd states = GBdd::bdd_false();
  int number;
  const uint32_t* bits;
  GBdd diagram;
  while (automaton_->next_state(number, bits, diagram)) states = GBdd::bdd_or(states, automaton_->state_cube(bits));
  return states;
}

// Both sets are compared after the ignored state variables are quantified out. In inclusion mode
// the enumerated states need only lie within the symbolic ones; otherwise they must be equal. Any
// disagreement is an internal error.
void SymbolicMethods::check_reachable(const GBdd& ignored_statevars, bool inclusion) {
  GBdd enumerated = GBdd::exist(ignored_statevars, enumerated_states());
  GBdd reach = GBdd::exist(ignored_statevars, reachable_states());
  const bool agree = inclusion ? GBdd::test_impl(enumerated, reach) : enumerated == reach;
  if (!agree) internal_error("problem in compiting reachable states...");
}
