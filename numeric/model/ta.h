#pragma once
// The parse tree of a ta file: immutable expression nodes shared through
// pointers, and the program record the parser returns.
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace numeric::ta {

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

enum class Kind { BoolConst, IntConst, Var, Unary, Binary, If, Diese };
enum class UnaryOp { Not, NonNeg, Positive };
enum class BinaryOp { Or, And, Implies, Equal, Plus, Minus, Times, Div };

// One node. Which fields are meaningful depends on `kind`: a constant holds
// `value` (0 or 1 for a Boolean), a variable `name`, an operator node its
// operator and `operands` (one, two, three for if-then-else: condition, then,
// else; one or more for "#").
struct Expr {
  Kind kind;
  int value = 0;
  std::string name;
  UnaryOp unary_op = UnaryOp::Not;
  BinaryOp binary_op = BinaryOp::Or;
  std::vector<ExprPtr> operands;
  // Length of the longest path from this node down to a leaf, the node
  // included; bounded by kMaxDepth.
  int depth = 1;
};

// The deepest expression accepted; deeper nesting is refused while parsing so
// that every recursive walk over a tree stays well within the stack.
inline constexpr int kMaxDepth = 10000;

// Thrown by the node constructors below when a node would be deeper.
struct TooDeep : std::exception {
  const char* what() const noexcept override { return "expression nested too deeply"; }
};

ExprPtr bool_const(bool b);
ExprPtr int_const(int n);
ExprPtr var(std::string name);
ExprPtr unary(UnaryOp op, ExprPtr e);
ExprPtr binary(BinaryOp op, ExprPtr a, ExprPtr b);
ExprPtr if_then_else(ExprPtr c, ExprPtr a, ExprPtr b);
ExprPtr diese(std::vector<ExprPtr> operands);

// A declaration: identifiers in source order and the type name.
struct Declaration {
  std::vector<std::string> names;
  std::string type;
};

struct Declarations {
  std::vector<Declaration> states, inputs, locals;
};

// An equation "x = e" (definition) or "x' = e" (transition).
using Equation = std::pair<std::string, ExprPtr>;

struct Continuous {
  ExprPtr invariant, derivative, urgent;
};

struct Program {
  Declarations declarations;
  std::vector<Equation> transitions;
  std::vector<Equation> definitions;
  std::optional<Continuous> continuous;
  ExprPtr initial;
  ExprPtr assertion;
  ExprPtr invariant;
};

}  // namespace numeric::ta
