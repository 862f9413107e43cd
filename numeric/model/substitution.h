#pragma once
// Compilation of a parsed ta program into decision diagrams: local
// definitions are compiled once and substituted where they are used, each
// transition becomes the assignment of a diagram to a state variable, the
// continuous section becomes matrix diagrams, and the initial condition, the
// assertion and the invariant become BDDs. Linear constraints met on the way
// are registered in the constraint table.
#include <string>

#include "numeric/dd/dd.h"
#include "numeric/base/failure.h"
#include "numeric/model/ta.h"
#include "numeric/polyhedra/vector.h"

namespace numeric::Substitution {

// A declaration or typing error found while compiling.
class ErreurDecl : public Control {
 public:
  explicit ErreurDecl(std::string message)
      : Control("Substitution.Erreur_decl", {Control::string_arg(message)}), message_(std::move(message)) {}
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

// Ends the run normally after an error in a definition or a transition has
// been reported on standard output.
struct Stop {};

// Compiles the program into the cells of the semantics (numeric/model/semantique.h).
void substitution(const ta::Program& program);

// The expression compilers over the definitions compiled so far.
Bdd::t bdd_of_expr(const ta::ExprPtr& e);
Idd::t vdd_of_expr(const ta::ExprPtr& e);
long constant_of_expr(const ta::ExprPtr& e);
bool is_numeric_expr(const ta::ExprPtr& e);
polyhedra::Vector vector_of_clock_expr(const ta::ExprPtr& e);
Idd::t mdd_of_constraint(const ta::ExprPtr& e);
Idd::t mdd_of_continuous(const ta::ExprPtr& e);
// The constraint BDD of a value diagram: at each leaf w, w >= 0 (w > 0 when
// `strict`).
Bdd::t constraint_of_vdd(const Idd::t& d, bool strict);

// Forgets the definitions compiled so far.
void reset();

}  // namespace numeric::Substitution
