#include "numeric/model/impression.h"

#include <memory>

#include "numeric/base/failure.h"
#include "numeric/format/format.h"
#include "numeric/model/common.h"
#include "numeric/model/correspondences.h"
#include "numeric/model/option.h"
#include "numeric/model/var.h"
#include "numeric/polyhedra/poly.h"
#include "numeric/polyhedra/text.h"

namespace numeric {

namespace pl = polyhedra;

namespace Impression {

std::string string_of_nvar(int column) {
  // A column is named only when it lies below both dim and the size of dim_names; column 7 with no
  // name prints I7.
  if (column >= 0 && column < NCorresp::table.dim && column < static_cast<int>(NCorresp::table.dim_names.size()))
    return NCorresp::table.dim_names[static_cast<std::size_t>(column)];
  return "I" + std::to_string(column);
}

std::string string_of_bvar(int index) {
  // Boolean indices are tried before constraint indices.
  if (BCorresp::is_bool_index(index)) return BCorresp::name_of_index(index);
  if (CCorresp::is_constraint_index(index)) return pl::to_constraint(CCorresp::vector_of_id(index, true));
  return "B" + std::to_string(index);
}

void print_markup(fmt::Formatter& f, const std::string& markup) {
  std::string escaped;
  for (char c : markup) {
    escaped += c;
    // Doubling each % stops the markup's own percent signs from being read as conversions, so the
    // whole text is laid out.
    if (c == '%') escaped += '%';
  }
  fmt::detail::Lexer lexer(escaped);
  fmt::detail::lay_out_until_conversion(f, lexer);
}

void print_bdd(fmt::Formatter& f, const Bdd::t& b) {
  const int nodes = Dd::size(b);
  // Over bool_limit nodes only the node count is printed.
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
  if (leaves.empty()) throw Failure("semantique: Impression: print_vdd");
  fmt::fprintf(f, "{ @[<v>");
  for (std::size_t k = 0; k < leaves.size(); ++k) {
    if (k > 0) fmt::fprintf(f, ",@ ");
    fmt::fprintf(f, "%s IF %a", pl::to_expression(leaves[k]), print_bdd, m.guard(d, leaves[k]));
  }
  fmt::fprintf(f, "@] }");
}

void print_mdd(fmt::Formatter& f, const Idd::t& d) {
  MddModule& m = Common::mdd_module();
  const std::vector<pl::Matrix> leaves = m.leaves(d);
  if (leaves.empty()) throw Failure("semantique: Impression: print_mdd");
  fmt::fprintf(f, "{ @[<v>");
  // The function pointer selects the Matrix overload of print_constraints for %a.
  void (*print_matrix)(fmt::Formatter&, const pl::Matrix&) = pl::print_constraints;
  for (std::size_t k = 0; k < leaves.size(); ++k) {
    if (k > 0) fmt::fprintf(f, ",@ ");
    fmt::fprintf(f, "%a IF %a", print_matrix, leaves[k], print_bdd, m.guard(d, leaves[k]));
  }
  fmt::fprintf(f, "@] }");
}

void print_bdd_stats(fmt::Formatter& f, const Bdd::t& b) {
  // The monomial count comes from bddcardinal over var.nb_bool_states variables and is printed
  // with %g, as it can be large.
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
