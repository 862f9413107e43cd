// The BDD memory of a test process, initialised once by whichever test needs
// it first.
#pragma once

#include "bdd/gbdd.h"

inline void ensure_bdd_memory() {
  static bool done = false;
  if (!done) GBdd::init_module(10000);
  done = true;
}
