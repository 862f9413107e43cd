#include "numeric/model/ta.h"

#include <algorithm>

namespace numeric::ta {

namespace {

std::shared_ptr<Expr> node(Kind kind, std::vector<ExprPtr> operands) {
  auto e = std::make_shared<Expr>();
  e->kind = kind;
  int deepest = 0;
  for (const ExprPtr& o : operands) deepest = std::max(deepest, o->depth);
  e->depth = deepest + 1;
  if (e->depth > kMaxDepth) throw TooDeep();
  e->operands = std::move(operands);
  return e;
}

}  // namespace

ExprPtr bool_const(bool b) {
  auto e = std::make_shared<Expr>();
  e->kind = Kind::BoolConst;
  e->value = b ? 1 : 0;
  return e;
}

ExprPtr int_const(int n) {
  auto e = std::make_shared<Expr>();
  e->kind = Kind::IntConst;
  e->value = n;
  return e;
}

ExprPtr var(std::string name) {
  auto e = std::make_shared<Expr>();
  e->kind = Kind::Var;
  e->name = std::move(name);
  return e;
}

ExprPtr unary(UnaryOp op, ExprPtr a) {
  auto e = node(Kind::Unary, {std::move(a)});
  e->unary_op = op;
  return e;
}

ExprPtr binary(BinaryOp op, ExprPtr a, ExprPtr b) {
  auto e = node(Kind::Binary, {std::move(a), std::move(b)});
  e->binary_op = op;
  return e;
}

ExprPtr if_then_else(ExprPtr c, ExprPtr a, ExprPtr b) {
  return node(Kind::If, {std::move(c), std::move(a), std::move(b)});
}

ExprPtr diese(std::vector<ExprPtr> operands) { return node(Kind::Diese, std::move(operands)); }

}  // namespace numeric::ta
