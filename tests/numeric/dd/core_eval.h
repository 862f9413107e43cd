#pragma once
// The value of a diagram of the core under one assignment (bit i = variable i),
// read by walking its nodes: the tests' reference for every operation.
#include "numeric/dd/core/core.h"

inline double eval(const ddcore::Manager& m, ddcore::Edge f, unsigned a) {
  bool neg = false;
  while (!m.is_constant(f)) {
    neg ^= ddcore::is_complemented(f);
    f = (a >> m.index(f) & 1) ? m.raw_then(f) : m.raw_else(f);
  }
  neg ^= ddcore::is_complemented(f);
  const double v = m.value(f);
  if (neg) return v != 0.0 ? 0.0 : 1.0;  // complement only on the BDD one
  return v;
}
