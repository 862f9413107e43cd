/*
 * Holds the two leaf-diagram modules and their four binary operators, which vdd_add, vdd_sub,
 * vdd_scale and mdd_and apply. Both the modules and the operators are reached lazily through
 * the_modules. Common::initialise configures the polyhedra library and the diagram manager from
 * the settings, and must follow the reading of the command line. Calcul::calcule_constantes
 * combines the final correspondence tables into cubes and the bottom and top states, and reset
 * restores the placeholders. The Impression printers name variables from the same tables and
 * shorten diagrams larger than settings.bool_limit.
 */
#include "numeric/model/printers.h"

#include <memory>

#include "numeric/failure.h"
#include "numeric/format/format.h"
#include "numeric/model/settings.h"
#include "numeric/model/var.h"
#include "numeric/polyhedra/params.h"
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
  // Operator identifiers returned by alloc_binop; they stay 0 until register_operators has run.
  int add = 0, sub = 0, scale = 0, conj = 0;
  Modules() { register_operators(); }
  void register_operators() {
    add = vdd.alloc_binop([](const pl::Vector& a, const pl::Vector& b) { return pl::Vector::add_expr(a, b); });
    sub = vdd.alloc_binop([](const pl::Vector& a, const pl::Vector& b) { return pl::Vector::sub_expr(a, b); });
    // The second operand is the constant leaf (den, num).
    scale = vdd.alloc_binop([](const pl::Vector& e, const pl::Vector& k) {
      // The constant leaf holds the denominator in coefficient 0 and the numerator in coefficient
      // 1 (see vdd_scale), so the call receives (num, den, e).
      return pl::Vector::scale_expr(mpz_get_si(k.coeff(1)), mpz_get_si(k.coeff(0)), e);
    });
    conj = mdd.alloc_binop([](const pl::Matrix& a, const pl::Matrix& b) {
      // A matrix without rows, such as the leaf of mdd_true, acts as the neutral element: the
      // other operand is returned without a merge.
      if (a.nbrows() == 0) return b;
      if (b.nbrows() == 0) return a;
      return pl::Matrix::merge(a, b);
    });
  }
};

std::unique_ptr<Modules> modules;

// Creates the modules on first use, so the accessors and operators work even when they are reached
// before initialise.
Modules& the_modules() {
  if (!modules) modules = std::make_unique<Modules>();
  return *modules;
}

}  // namespace

void initialise() {
  // The polyhedra library and the diagram manager are set up before the operators are registered,
  // because registering fills the manager's fresh tables.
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
  // The check comes before any leaf is built, so a zero denominator never reaches scale_expr.
  if (den == 0) throw InvalidArgument("vector_vorn: Vector.scale_expr");
  // For num=3 and den=2, k is (2, 3), and each leaf e of d becomes scale_expr(3, 2, e).
  pl::Vector k = pl::Vector::make(2);
  k.set(0, den);
  k.set(1, num);
  Modules& m = the_modules();
  // Wrapping k as a constant diagram pairs every leaf of d with the same factor.
  return Idd::apply_binop(m.scale, d, m.vdd.cst(k));
}

Idd::t mdd_and(const Idd::t& a, const Idd::t& b) { return Idd::apply_binop(the_modules().conj, a, b); }

Idd::t mdd_true() {
  Modules& m = the_modules();
  // The single leaf is the 0x0 matrix, which the conj operator treats as neutral, so
  // mdd_and(mdd_true(), d) yields the leaves of d.
  return m.mdd.cst(empty_matrix());
}

pl::Matrix empty_matrix() { return pl::Matrix::make(0, 0); }

pl::Poly empty_poly() { return pl::Poly::empty(1); }

int dec() { return settings.strict ? 3 : 2; }

}  // namespace Common

namespace Calcul {

Cubes cubes;

namespace {

struct Values {
  // Both are placeholders until calcule_constantes replaces them.
  Etat bottom = Etat::bottom_constant();
  Etat top = Etat::bottom_constant();
};

std::unique_ptr<Values> values;

Values& the_values() {
  if (!values) values = std::make_unique<Values>();
  return *values;
}

}  // namespace

const Etat& etat_bottom() { return the_values().bottom; }
const Etat& etat_top() { return the_values().top; }

void reset() {
  // Assigning fresh records drops the cubes and the dimensioned states of the previous program.
  cubes = Cubes{};
  the_values() = Values{};
}

void calcule_constantes() {
  Cubes c;
  // Each cube joins Boolean variables from BCorresp with constraint variables from CCorresp. The
  // cubes are built in a local record and moved in at the end, so `cubes` is left unchanged if a
  // step throws.
  c.state_vars = Bdd::dand(BCorresp::table.state_cube, CCorresp::table.state_cont_cube);
  c.input_vars = Bdd::dand(BCorresp::table.input_cube, CCorresp::table.input_cont_cube);
  c.cont_and_input_vars = Bdd::dand(CCorresp::table.state_cont_cube, c.input_vars);
  c.bstate_and_input_vars = Bdd::dand(BCorresp::table.state_cube, c.input_vars);
  c.state_and_input_cont_vars = Bdd::dand(c.state_vars, CCorresp::table.input_cont_cube);
  cubes = std::move(c);
  Values& v = the_values();
  v.bottom = Etat::bottom(NCorresp::table.nb_dims);
  v.top = Etat::top(NCorresp::table.nb_dims);
}

}  // namespace Calcul

namespace Impression {

std::string string_of_nvar(int column) {
  // A name is returned only when the column lies below both dim and the size of the names table.
  // Column 7 beyond them prints "I7", and -1 prints "I-1".
  if (column >= 0 && column < NCorresp::table.dim && column < static_cast<int>(NCorresp::table.dim_names.size()))
    return NCorresp::table.dim_names[static_cast<std::size_t>(column)];
  return "I" + std::to_string(column);
}

std::string string_of_bvar(int index) {
  // Boolean variables are checked first. A constraint variable is printed as its constraint text,
  // and any other index as "B" followed by the index.
  if (BCorresp::is_bool_index(index)) return BCorresp::name_of_index(index);
  if (CCorresp::is_constraint_index(index)) return pl::to_constraint(CCorresp::vector_of_id(index, true));
  return "B" + std::to_string(index);
}

void print_markup(fmt::Formatter& f, const std::string& markup) {
  std::string escaped;
  // Each '%' is doubled so that no character of the markup is read as a conversion: "a%b" becomes
  // "a%%b".
  for (char c : markup) {
    escaped += c;
    if (c == '%') escaped += '%';
  }
  fmt::detail::Lexer lexer(escaped);
  fmt::detail::lay_out_until_conversion(f, lexer);
}

void print_bdd(fmt::Formatter& f, const Bdd::t& b) {
  const int nodes = Dd::size(b);
  // With the default limit of 10, a diagram of 11 nodes prints only "(11 nodes)".
  if (nodes > settings.bool_limit) {
    fmt::fprintf(f, "(%i nodes)", nodes);
    return;
  }
  Bdd::print(
      string_of_bvar, [&f](const std::string& markup) { print_markup(f, markup); }, b);
}

void print_vdd(fmt::Formatter& f, const Idd::t& d) {
  VddModule& m = Common::vdd_module();
  const std::vector<pl::Vector> leaves = m.leaves(d);
  // A diagram without leaves is treated as an error rather than printed as empty braces.
  if (leaves.empty()) throw Failure("semantique: Impression: print_vdd");
  fmt::fprintf(f, "{ @[<v>");
  for (std::size_t k = 0; k < leaves.size(); ++k) {
    if (k > 0) fmt::fprintf(f, ",@ ");
    // Each guard also goes through print_bdd, so a large guard is shortened to its node count.
    fmt::fprintf(f, "%s IF %a", pl::to_expression(leaves[k]), print_bdd, m.guard(d, leaves[k]));
  }
  fmt::fprintf(f, "@] }");
}

void print_mdd(fmt::Formatter& f, const Idd::t& d) {
  MddModule& m = Common::mdd_module();
  const std::vector<pl::Matrix> leaves = m.leaves(d);
  if (leaves.empty()) throw Failure("semantique: Impression: print_mdd");
  fmt::fprintf(f, "{ @[<v>");
  // The explicitly typed pointer fixes which print_constraints is handed to %a.
  void (*print_matrix)(fmt::Formatter&, const pl::Matrix&) = pl::print_constraints;
  for (std::size_t k = 0; k < leaves.size(); ++k) {
    if (k > 0) fmt::fprintf(f, ",@ ");
    fmt::fprintf(f, "%a IF %a", print_matrix, leaves[k], print_bdd, m.guard(d, leaves[k]));
  }
  fmt::fprintf(f, "@] }");
}

void print_bdd_stats(fmt::Formatter& f, const Bdd::t& b) {
  // Statistics ignore bool_limit. Monomials are counted over var.nb_bool_states.
  fmt::fprintf(f, "(%i nodes, %g monomials)", Dd::size(b), Bdd::bddcardinal(var.nb_bool_states, b));
}

void print_vdd_stats(fmt::Formatter& f, const Idd::t& d) {
  fmt::fprintf(f, "(%i nodes, %i leaves)", Dd::size(d), Idd::nbleaves(d));
}

void print_mdd_stats(fmt::Formatter& f, const Idd::t& d) {
  fmt::fprintf(f, "(%i nodes, %i leaves)", Dd::size(d), Idd::nbleaves(d));
}

}  // namespace Impression

}  // namespace numeric
