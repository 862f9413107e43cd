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
  // How deep a walk over this node recurses: the longest path down to a leaf,
  // the node included, where a left-nested chain of sums and differences
  // counts as one level, since the walks loop along it.
  int depth = 1;
  // The line of the operator of "+", "-", "*" and "/" nodes (0: none).
  long line = 0;

  Expr() = default;
  Expr(const Expr&) = delete;
  Expr& operator=(const Expr&) = delete;
  // Releases the operands in a loop: a long chain would otherwise be freed by
  // as many nested calls.
  ~Expr();
};

// Whether `e` is a sum or a difference, a link of a chain that the walks
// follow in a loop.
inline bool is_sum(const Expr& e) {
  return e.kind == Kind::Binary && (e.binary_op == BinaryOp::Plus || e.binary_op == BinaryOp::Minus);
}

// The deepest expression ever accepted.
inline constexpr int kMaxDepth = 10000;

// The deepest expression accepted under the stack this process may use: at
// most kMaxDepth, fewer where the stack is small, so that every recursive walk
// over a tree stays well within it.
int max_depth();

// Thrown by the parser when an expression would be deeper.
struct TooDeep : std::exception {
  const char* what() const noexcept override { return "expression nested too deeply"; }
};

ExprPtr bool_const(bool b);
ExprPtr int_const(int n);
ExprPtr var(std::string name);
ExprPtr unary(UnaryOp op, ExprPtr e);
ExprPtr binary(BinaryOp op, ExprPtr a, ExprPtr b, long line = 0);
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

// An equation "x = e" (definition) or "x' = e" (transition), with the line
// of its name.
struct Equation {
  std::string name;
  ExprPtr expr;
  long line = 0;
};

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
