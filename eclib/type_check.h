// Types and clocks of a program checked while it is read: each node as the
// parser builds it (its operands are complete and typed by then), each
// equation and assertion against its declaration, each declared type name
// and each declared clock. A violation is a user error naming the line.
#pragma once

#include <vector>

#include "eclib/lists.h"
#include "eclib/net.h"

class TypeCheck {
 public:
  explicit TypeCheck(Net* net) : net_(net) {}

  // The operand types of a node just built; the clock of a `current` node.
  void node(Exp* e, int line);
  // The right side of an equation against the declared type of its variable.
  void definition(int symbol, Exp* e, int line);
  // A tuple equation: one member of the right type per name.
  void tuple_definition(ItemList* names, Exp* e, int line);
  void assertion(Exp* e, int line);
  // bool, int, real or a declared type.
  void type_name(int symbol, int line);
  // A variable declared on a clock: the clock must be a Boolean variable;
  // checked once every declaration is read.
  void declared_clock(int symbol, int clock, int line);
  void check_declared_clocks();

 private:
  struct PendingClock {
    int symbol, clock, line;
  };

  std::string type_text(EcType* t);
  std::string type_text(ListWord name);
  EcType* type(Exp* e) { return net_->type(e); }
  bool is_wildcard(Exp* e);
  bool is_numeric(EcType* t) { return t == net_->int_type() || t == net_->real_type(); }
  [[noreturn]] void fail(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void expect_bool(Exp* e, int i, int line);
  void expect_same(Exp* e, int line);
  void expect_numeric(Exp* e, int line);
  const char* op_label(Exp* e);

  Net* net_;
  std::vector<PendingClock> clocks_;
};
