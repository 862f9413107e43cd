#include "numeric/model/ta.h"

#include <algorithm>
#include <cstddef>

#include <sys/resource.h>

namespace numeric::ta {

namespace {

std::shared_ptr<Expr> node(Kind kind, std::vector<ExprPtr> operands) {
  auto e = std::make_shared<Expr>();
  e->kind = kind;
  int deepest = 0;
  for (const ExprPtr& o : operands) deepest = std::max(deepest, o->depth);
  e->depth = deepest + 1;
  e->operands = std::move(operands);
  return e;
}

}  // namespace

Expr::~Expr() {
  std::vector<ExprPtr> pending = std::move(operands);
  while (!pending.empty()) {
    ExprPtr e = std::move(pending.back());
    pending.pop_back();
    // The last owner takes the operands over before the node goes, which then
    // has none left to free.
    if (e.use_count() == 1) {
      auto& children = const_cast<Expr&>(*e).operands;
      for (ExprPtr& c : children) pending.push_back(std::move(c));
      children.clear();
    }
  }
}

int max_depth() {
#if defined(__SANITIZE_ADDRESS__)
  constexpr std::size_t per_level = 8192;  // instrumented frames are many times larger
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  constexpr std::size_t per_level = 8192;
#else
  constexpr std::size_t per_level = 640;
#endif
#else
  constexpr std::size_t per_level = 640;
#endif
  constexpr std::size_t reserve = std::size_t(256) << 10;  // the driver, the reports, the diagram operations
  rlimit limit;
  std::size_t stack = std::size_t(1) << 30;
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) stack = std::size_t(limit.rlim_cur);
  const std::size_t levels = stack > 2 * reserve ? (stack - reserve) / per_level : 16;
  return levels < std::size_t(kMaxDepth) ? int(levels) : kMaxDepth;
}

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

ExprPtr binary(BinaryOp op, ExprPtr a, ExprPtr b, long line) {
  // A sum whose left operand is a sum continues its chain: the walks loop
  // along it and recurse into each right operand only.
  const bool continues = (op == BinaryOp::Plus || op == BinaryOp::Minus) && is_sum(*a);
  auto e = node(Kind::Binary, {std::move(a), std::move(b)});
  e->binary_op = op;
  e->line = line;
  if (continues) e->depth = std::max(e->operands[0]->depth, e->operands[1]->depth + 1);
  return e;
}

ExprPtr if_then_else(ExprPtr c, ExprPtr a, ExprPtr b) {
  return node(Kind::If, {std::move(c), std::move(a), std::move(b)});
}

ExprPtr diese(std::vector<ExprPtr> operands) { return node(Kind::Diese, std::move(operands)); }

}  // namespace numeric::ta
