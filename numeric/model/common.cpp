#include "numeric/model/common.h"

#include <memory>

#include "numeric/base/failure.h"
#include "numeric/format/format.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/option.h"
#include "numeric/model/var.h"
#include "numeric/polyhedra/poly.h"
#include "numeric/polyhedra/text.h"

namespace numeric {

namespace pl = polyhedra;

bool VectorLeaf::equal(const pl::Vector& a, const pl::Vector& b) {
  return a.length() == b.length() && pl::Vector::compare(a, b) == 0;
}

bool MatrixLeaf::equal(const pl::Matrix& a, const pl::Matrix& b) {
  return a.nbrows() == b.nbrows() && a.nbcolumns() == b.nbcolumns() && pl::Matrix::compare(a, b) == 0;
}

namespace Common {

namespace {

// The modules and their operators. The modules live as long as the process,
// so that a leaf keeps its identifier and the manager's cached results stay
// right; the operators are registered again whenever the manager is
// (re)initialised, since that empties the operator tables.
struct Modules {
  VddModule vdd;
  MddModule mdd;
  int add = 0, sub = 0, scale = 0, conj = 0;
  Modules() { register_operators(); }
  void register_operators() {
    add = vdd.alloc_binop([](const pl::Vector& a, const pl::Vector& b) { return pl::Vector::add_expr(a, b); });
    sub = vdd.alloc_binop([](const pl::Vector& a, const pl::Vector& b) { return pl::Vector::sub_expr(a, b); });
    // The second operand is the constant leaf (den, num).
    scale = vdd.alloc_binop([](const pl::Vector& e, const pl::Vector& k) {
      return pl::Vector::scale_expr(mpz_get_si(k.coeff(1)), mpz_get_si(k.coeff(0)), e);
    });
    conj = mdd.alloc_binop([](const pl::Matrix& a, const pl::Matrix& b) {
      if (a.nbrows() == 0) return b;
      if (b.nbrows() == 0) return a;
      return pl::Matrix::merge(a, b);
    });
  }
};

std::unique_ptr<Modules> modules;

Modules& the_modules() {
  if (!modules) modules = std::make_unique<Modules>();
  return *modules;
}

}  // namespace

void initialise() {
  pl::Polycommon::initialize(settings.strict, settings.pmaxrows, settings.pmaxcols, settings.gpoly);
  Dd::init_manager(settings.bmaxmem, settings.gbdd);
  if (modules)
    modules->register_operators();
  else
    modules = std::make_unique<Modules>();
}

VddModule& vdd_module() { return the_modules().vdd; }
MddModule& mdd_module() { return the_modules().mdd; }

Idd::t vdd_add(const Idd::t& a, const Idd::t& b) { return Idd::apply_binop(the_modules().add, a, b); }
Idd::t vdd_sub(const Idd::t& a, const Idd::t& b) { return Idd::apply_binop(the_modules().sub, a, b); }

Idd::t vdd_scale(const Idd::t& d, long num, long den) {
  if (den == 0) throw InvalidArgument("vector_vorn: Vector.scale_expr");
  pl::Vector k = pl::Vector::make(2);
  k.set(0, den);
  k.set(1, num);
  Modules& m = the_modules();
  return Idd::apply_binop(m.scale, d, m.vdd.cst(k));
}

Idd::t mdd_and(const Idd::t& a, const Idd::t& b) { return Idd::apply_binop(the_modules().conj, a, b); }

Idd::t mdd_true() {
  Modules& m = the_modules();
  return m.mdd.cst(empty_matrix());
}

pl::Matrix empty_matrix() { return pl::Matrix::make(0, 0); }

pl::Poly empty_poly() { return pl::Poly::empty(1); }

int dec() { return settings.strict ? 3 : 2; }

}  // namespace Common

}  // namespace numeric
