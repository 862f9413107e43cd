#pragma once
// The engine of the numeric verifier: sequences of tests and actions along
// the arcs of the automaton and their sequentialisation from the program's
// transition.
#include "numeric/engine/dependance.h"
#include "numeric/engine/seq.h"
#include "numeric/engine/sequentialisation.h"
#include "numeric/engine/banalyse.h"
#include "numeric/engine/postpre.h"
