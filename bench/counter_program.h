// The k-bit counter enabled by an input, shared by the selvic benchmarks.
// With wrap, the counter goes back to 0 after 2^k - 2 (every bit set but the
// lowest) and the property "not every bit set" holds; without it the property
// fails at depth 2^k - 1.
#pragma once

#include <string>

inline std::string counter_program(int k, bool wrap) {
  auto b = [](int i) { return "b" + std::to_string(i); };
  std::string s = "node counter (tick: bool) returns (ok: bool);\nvar ";
  for (int i = 0; i < k; i++) s += b(i) + ", ";
  s += "wrap: bool;\nlet\n  wrap = ";
  if (wrap) {
    s += "not b0";
    for (int i = 1; i < k; i++) s += " and " + b(i);
  } else {
    s += "false";
  }
  s += ";\n";
  for (int i = 0; i < k; i++) {
    std::string carry = "tick";
    for (int j = 0; j < i; j++) carry += " and pre " + b(j);
    s += "  " + b(i) + " = false -> if pre wrap then false else if " + carry + " then not pre " + b(i) + " else pre " +
         b(i) + ";\n";
  }
  s += "  ok = not (b0";
  for (int i = 1; i < k; i++) s += " and " + b(i);
  return s + ");\ntel\n";
}
