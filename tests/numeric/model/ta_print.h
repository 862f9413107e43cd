/*
 * Renders a ta expression as a prefix string by recursing over its operands. Constants and
 * variables print bare, and every other node prints its operator followed by each operand.
 * Operator names are looked up by the integer value of the enumerator.
 */
#pragma once
// Prints ta trees as prefix expressions for the tests: (and (not a) b).
#include <string>

#include "numeric/model/ta.h"

inline std::string tree(const numeric::ta::ExprPtr& e) {
  using namespace numeric::ta;
  auto args = [&](const char* op) {
    std::string s = std::string("(") + op;
    for (const ExprPtr& o : e->operands) s += " " + tree(o);
    return s + ")";
  };
  switch (e->kind) {
    case Kind::BoolConst:
      return e->value ? "true" : "false";
    case Kind::IntConst:
      return std::to_string(e->value);
    case Kind::Var:
      return e->name;
    case Kind::Unary: {
      static const char* const names[] = {"not", "nonneg", "pos"};
      return args(names[static_cast<int>(e->unary_op)]);
    }
    case Kind::Binary: {
      static const char* const names[] = {"or", "and", "=>", "=", "+", "-", "*", "/"};
      return args(names[static_cast<int>(e->binary_op)]);
    }
    case Kind::If:
      return args("if");
    case Kind::Diese:
      return args("#");
  }
  // Reached only when kind matches none of the listed cases.
  return "?";
}
