// The verification methods: each is a function over the translated model and
// the automaton constructor built on it, and answers whether the property
// holds. A new method is one file defining such a function, declared here and
// entered in run_method.
#pragma once

#include <functional>

#include "verifier/data_auto_ctr.h"
#include "verifier/selvic.h"

enum class Verdict { False, True };

using Method = Verdict (*)(Selvic& model, DataAutoCtr& automaton);

// Checks every invariant in every reachable state while the states are
// enumerated.
Verdict enumerative_method(Selvic& model, DataAutoCtr& automaton);

// Symbolic verification on sets of states: forward from the initial state
// (transitions into states without legal input are removed), backward from
// the states that violate an invariant (with "-causal" over the causal
// assertion; otherwise an assertion that some state cannot satisfy ends the
// run).
Verdict forward_method(Selvic& model, DataAutoCtr& automaton);
Verdict backward_method(Selvic& model, DataAutoCtr& automaton);

// Builds the automaton constructor over the model and runs the method that
// the settings choose.
Verdict run_method(Selvic& model);

// The BDD memory in verbose mode, then the verdict line on standard error.
void report_verdict(Verdict verdict);

// The debug tables of "-dbg": the linear variables and every condition
// with its BDD.
void print_linear_tables(Selvic& model);

// The trace tables: the BDD variable of every state variable and condition
// ("-torder"); every BDD of the model ("-tbdd", "-tcl", "-tnorm"); the
// rewriting pass's equalities ("-tsem").
void print_bdd_order(Selvic& model);
void print_tables(Selvic& model);
void print_equalities(Selvic& model);

// The diagnosis of the enumerative method: the path to the state, then the
// inputs that violate the invariant there.
void print_enum_diagnosis(Selvic& model, DataAutoCtr& automaton, int state, const GBdd& violating);

// The diagnosis of the forward method for one failing invariant: frontiers
// are the forward frontiers (the newest first), legal the legal reachable
// pairs, bad the negation of the invariant, pre the precondition. Prints the
// TRANSITION blocks of a bad scenario, or with "-pavlunediag" writes the
// counter-model program; 0 when no counter-model of the asked length exists
// (a warning, the verdict stands).
int print_forward_diagnosis(Selvic& model, DataAutoCtr& automaton, const BddList& frontiers, const GBdd& legal,
                            const GBdd& bad, const std::function<GBdd(const GBdd&)>& pre);
