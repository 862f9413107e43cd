/*
 * Builds the three correspondence tables between program variables and the columns and BDD indices
 * that represent them. NCorresp::construit lays the numeric variables out as polyhedron columns
 * after the leading ones. BCorresp::construit gives each Boolean state two BDD indices and each
 * input one, all from seuil up. CCorresp registers linear constraints on demand through
 * bdd_if_ineq as BDD indices below seuil, each with its negation; construit_partition then sorts
 * and groups them, and finalise splits them into state and input cubes. CCorresp reads NCorresp's
 * column ranges, so NCorresp::construit must come first.
 */
#include "numeric/model/correspondences.h"

#include <algorithm>
#include <numeric>

#include "numeric/base/failure.h"
#include "numeric/format/format.h"
#include "numeric/model/impression.h"
#include "numeric/model/option.h"
#include "numeric/model/var.h"
#include "numeric/polyhedra/poly.h"
#include "numeric/polyhedra/text.h"

namespace numeric {

namespace pl = polyhedra;

namespace NCorresp {

Table table;

namespace {

bool in(const Range& r, int column) { return r.first <= column && column < r.second; }

}  // namespace

// Columns are contiguous ranges in the order int states, real states, clocks, int inputs, real
// inputs. E.g. strict mode with one int state, two real states, no clock and one int input gives
// int_states [3,4), real_states [4,6), clocks [6,6), int_inputs [6,7), state_dims [3,6),
// input_dims [6,7) and dim 7.
void construit() {
  Table t;
  t.first_dim = settings.strict ? 3 : 2;
  t.nb_dims = var.nb_num;
  t.dim = t.first_dim + t.nb_dims;
  // The leading columns get placeholder names so that dim_names can be indexed directly by column.
  t.dim_names.assign(static_cast<std::size_t>(t.first_dim), "unknown");
  int next = t.first_dim;
  auto range = [&](const std::vector<std::string>& names) {
    Range r{next, next + static_cast<int>(names.size())};
    next = r.second;
    t.dim_names.insert(t.dim_names.end(), names.begin(), names.end());
    return r;
  };
  t.int_states = range(var.int_states);
  t.real_states = range(var.real_states);
  t.clocks = range(var.clock_states);
  t.int_inputs = range(var.int_inputs);
  t.real_inputs = range(var.real_inputs);
  // These spans rely on the fixed order: the states end with the clocks, and the inputs end with
  // the real inputs.
  t.state_dims = {t.int_states.first, t.clocks.second};
  t.input_dims = {t.int_inputs.first, t.real_inputs.second};
  // The table of variables may count the columns differently than the lists
  // hold them; the lists are what the columns are made of.
  t.dim = next;
  t.nb_dims = next - t.first_dim;
  const int nb_inputs = t.input_dims.second - t.input_dims.first;
  // There is one row per input column, with coefficient 1 set at that input's column.
  t.input_lines = pl::Matrix::make(nb_inputs, t.dim);
  for (int k = 0; k < nb_inputs; ++k) t.input_lines.set(k, t.input_dims.first + k, 1);
  table = std::move(t);
  // The polyhedra library is given only the names of the numeric columns, with the placeholders
  // left out.
  pl::Polycommon::set_names(std::vector<std::string>(table.dim_names.begin() + table.first_dim, table.dim_names.end()));
}

void print(fmt::Formatter& f) {
  fmt::fprintf(f, "Numeric corresp [@[");
  for (int j = table.first_dim; j < table.dim; ++j) {
    if (j > table.first_dim) fmt::fprintf(f, ";@ ");
    fmt::fprintf(f, "(%i,%s)", j, table.dim_names[static_cast<std::size_t>(j)]);
  }
  fmt::fprintf(f, "]@]@ ");
}

const std::string& name_of_dim(int column) {
  // This accepts the leading columns too and returns their placeholder name, whereas dim_of_name
  // searches only the numeric columns.
  if (column < 0 || column >= table.dim) throw NotFound();
  return table.dim_names[static_cast<std::size_t>(column)];
}

int dim_of_name(const std::string& name) {
  for (int j = table.first_dim; j < table.dim; ++j)
    if (table.dim_names[static_cast<std::size_t>(j)] == name) return j;
  throw NotFound();
}

bool is_numeric_dim(int c) { return table.first_dim <= c && c < table.dim; }
bool is_state_dim(int c) { return in(table.state_dims, c); }
bool is_input_dim(int c) { return in(table.input_dims, c); }
bool is_int_dim(int c) { return in(table.int_states, c) || in(table.int_inputs, c); }
bool is_real_dim(int c) { return in(table.real_states, c) || in(table.real_inputs, c); }
bool is_clock_dim(int c) { return in(table.clocks, c); }

}  // namespace NCorresp

namespace BCorresp {

Table table;

namespace {

int nb_state_positions() { return 2 * static_cast<int>(var.bool_states.size()); }

std::vector<int> ascending(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

// Positions hold each state x followed by "Tx", then the inputs, and index = seuil + position.
// E.g. states a, b and input c give a, Ta, b, Tb, c at seuil..seuil+4, state support {seuil,
// seuil+2} and input support {seuil+4}. The "T" positions belong to no cube.
void construit() {
  Table t;
  for (const std::string& x : var.bool_states) {
    t.bool_names.push_back(x);
    t.bool_names.push_back("T" + x);
  }
  t.bool_names.insert(t.bool_names.end(), var.bool_inputs.begin(), var.bool_inputs.end());
  const int s = static_cast<int>(var.bool_states.size());
  const int b = static_cast<int>(var.bool_inputs.size());
  t.input_cube = Bdd::dtrue();
  // The cube is built from the highest index down, so each variable is conjoined ahead of the cube
  // built so far.
  for (int k = b - 1; k >= 0; --k) {
    const int index = seuil + 2 * s + k;
    t.input_cube = Bdd::dand(Bdd::ithvar(index), t.input_cube);
    t.input_support.push_back(index);
  }
  t.state_cube = Bdd::dtrue();
  for (int i = s - 1; i >= 0; --i) {
    const int index = seuil + 2 * i;
    t.state_cube = Bdd::dand(Bdd::ithvar(index), t.state_cube);
    t.state_support.push_back(index);
  }
  t.var_cube = Bdd::dand(t.state_cube, t.input_cube);
  t.input_support = ascending(t.input_support);
  t.state_support = ascending(t.state_support);
  t.var_support = ascending(t.state_support);
  t.var_support.insert(t.var_support.end(), t.input_support.begin(), t.input_support.end());
  t.var_support = ascending(t.var_support);
  table = std::move(t);
}

void print(fmt::Formatter& f) {
  fmt::fprintf(f, "Boolean corresp: [@[");
  for (std::size_t k = 0; k < table.bool_names.size(); ++k) {
    if (k > 0) fmt::fprintf(f, ";@ ");
    const int index = seuil + static_cast<int>(k);
    fmt::fprintf(f, "(%i,%s,%i)", index, table.bool_names[k], Dd::level_of_var(index));
  }
  fmt::fprintf(f, "]@]@ ");
}

int index_of_name(const std::string& name) {
  const int states = nb_state_positions();
  for (int k = 0; k < static_cast<int>(table.bool_names.size()); ++k) {
    // Odd state positions are skipped, so a "T" name is never found here, although name_of_index
    // returns it.
    if (k < states && k % 2 == 1) continue;
    if (table.bool_names[static_cast<std::size_t>(k)] == name) return seuil + k;
  }
  throw NotFound();
}

const std::string& name_of_index(int index) {
  const int k = index - seuil;
  if (k < 0 || k >= static_cast<int>(table.bool_names.size())) throw NotFound();
  return table.bool_names[static_cast<std::size_t>(k)];
}

bool is_state_index(int index) {
  const int k = index - seuil;
  // Only the even positions, the states' own names, count as state indices.
  return k >= 0 && k < nb_state_positions() && k % 2 == 0;
}

bool is_input_index(int index) {
  const int k = index - seuil;
  return k >= nb_state_positions() && k < static_cast<int>(table.bool_names.size());
}

bool is_bool_index(int index) {
  const int k = index - seuil;
  return k >= 0 && k < static_cast<int>(table.bool_names.size());
}

}  // namespace BCorresp

namespace CCorresp {

Table table;

namespace {

// The first variable column, which follows NCorresp's leading columns.
int dec() { return NCorresp::table.first_dim; }

bool strict_coefficient(const pl::Vector& v) { return settings.strict && v.length() > 2 && v.sign(2) < 0; }

pl::Vector add_to_constant(const pl::Vector& v, long k) {
  pl::Vector r = v.copy();
  pl::Scratch c;
  mpz_set(c, v.coeff(1));
  if (k >= 0)
    mpz_add_ui(c, c, static_cast<unsigned long>(k));
  else
    mpz_sub_ui(c, c, static_cast<unsigned long>(-k));
  r.set_coeff(1, c);
  return r;
}

// Negates every coefficient except column 0, which is kept as it is.
pl::Vector negated(const pl::Vector& v) {
  pl::Vector r = v.copy();
  pl::Scratch c;
  for (int j = 1; j < v.length(); ++j) {
    mpz_neg(c, v.coeff(j));
    r.set_coeff(j, c);
  }
  return r;
}

// Over integer points, sum(a_i x_i) + c >= 0 holds exactly where
// sum(a_i/g x_i) + floor(c/g) >= 0 does, g the gcd of the a_i: the form
// registered for an integer constraint, so that two rows with the same integer
// points are one constraint and no rational point lies between a constraint
// and its complement.
pl::Vector tightened(const pl::Vector& v) {
  pl::Scratch g;
  for (int j = dec(); j < v.length(); ++j) mpz_gcd(g, g, v.coeff(j));
  if (mpz_cmp_ui(g.get(), 1) <= 0) return v;
  pl::Vector r = v.copy();
  pl::Scratch c;
  mpz_fdiv_q(c, v.coeff(1), g);
  r.set_coeff(1, c);
  for (int j = dec(); j < v.length(); ++j) {
    mpz_divexact(c, v.coeff(j), g);
    r.set_coeff(j, c);
  }
  return r;
}

Bdd::t literal(int id, bool sign) { return sign ? Bdd::ithvar(id) : Bdd::nithvar(id); }

}  // namespace

void reset() { table = Table{}; }

int first_sign(const pl::Vector& v) {
  for (int j = dec(); j < v.length(); ++j)
    if (int s = v.sign(j)) return s;
  return 0;
}

bool has_no_input(const pl::Vector& v) {
  for (int j = NCorresp::table.input_dims.first; j < NCorresp::table.input_dims.second && j < v.length(); ++j)
    if (v.sign(j)) return false;
  return true;
}

bool has_clock(const pl::Vector& v) {
  for (int j = NCorresp::table.clocks.first; j < NCorresp::table.clocks.second && j < v.length(); ++j)
    if (v.sign(j)) return true;
  return false;
}

bool is_integer_vector(const pl::Vector& v) {
  for (int j = dec(); j < v.length(); ++j)
    if (v.sign(j) && !NCorresp::is_int_dim(j)) return false;
  return true;
}

std::pair<int, bool> id_of_ineq(const pl::Vector& v) {
  if (first_sign(v) == 0) throw Failure("CCorresp.id_of_ineq: parameter is null vector");
  for (int id = 0; id < table.nb_cont; ++id) {
    const Constraint& c = table.constraints[static_cast<std::size_t>(id)];
    if (pl::Vector::compare(c.positive, v) == 0) return {id, true};
    if (pl::Vector::compare(c.negative, v) == 0) return {id, false};
  }
  throw NotFound();
}

// Returns the BDD literal for an inequality, registering it with its negation under a new id when
// no existing entry matches. The literal is positive when the first non-zero variable coefficient
// is positive. The table's `positive` vector is the one with that sign.
Bdd::t bdd_if_ineq(const pl::Vector& given) {
  if (given.length() < 2 || mpz_cmp_ui(given.coeff(0), 1) != 0)
    throw Failure("CCorresp.bdd_if_ineq: not an inequality !");
  if (settings.strict && given.length() > 2 && given.sign(2) > 0)
    throw Failure("CCorresp.bdd_if_ineq: bad epsilon coefficient !");
  const int sign = first_sign(given);
  // With no variable coefficient, the constant decides. A zero constant gives false only when
  // strict_coefficient holds.
  if (sign == 0) {
    const int k = given.sign(1);
    if (k > 0) return Bdd::dtrue();
    if (k < 0) return Bdd::dfalse();
    return strict_coefficient(given) ? Bdd::dfalse() : Bdd::dtrue();
  }
  pl::Vector v = given;
  const bool integer = is_integer_vector(v);
  // An integer vector with a negative column-2 coefficient is rewritten without it. Column 2 is
  // cleared and 1 is taken from the constant, since over integers e > 0 holds exactly where e - 1
  // >= 0.
  if (integer && strict_coefficient(v)) {
    v = add_to_constant(v, -1);
    pl::Scratch zero;
    v.set_coeff(2, zero);
    v.normalize();
  }
  // The vector is tightened before the lookup, so rows with the same integer points find the same
  // id.
  if (integer) v = tightened(v);
  try {
    auto [id, positive] = id_of_ineq(v);
    return literal(id, positive);
  } catch (const NotFound&) {
  }
  // Constraint ids share the BDD index space with the Boolean variables, which start at seuil.
  if (table.nb_cont >= seuil) throw Failure("!CCorresp.nb_cont >= !seuil");
  pl::Vector nv = negated(v);
  if (integer) {
    // For integers, not (e >= 0) is -e - 1 >= 0; e.g. x - 3 >= 0 has the negation -x + 2 >= 0,
    // that is x <= 2.
    nv = tightened(add_to_constant(nv, -1));
  } else if (settings.strict) {
    pl::Scratch e;
    // The negation gets 0 in column 2 when the vector had a negative coefficient there, and -1
    // otherwise. So the two vectors of an entry never share that form.
    mpz_set_si(e, strict_coefficient(v) ? 0 : -1);
    nv.set_coeff(2, e);
  } else {
    throw Failure("CCorresp.bdd_of_ineq: non integer vectors requires strict inequalities");
  }
  const bool positive = sign > 0;
  table.constraints.push_back(positive ? Constraint{v, nv} : Constraint{nv, v});
  const int id = table.nb_cont++;
  // A new id forms a group of its own until construit_partition regroups the constraints.
  table.first_parallel.push_back(id);
  table.last_parallel.push_back(id);
  table.supp_of_id.push_back(Bdd::ithvar(id));
  return literal(id, positive);
}

const pl::Vector& vector_of_id(int id, bool sign) {
  if (id < 0 || id >= table.nb_cont) throw NotFound();
  const Constraint& c = table.constraints[static_cast<std::size_t>(id)];
  return sign ? c.positive : c.negative;
}

// Sorts the constraints by their positive vectors, stably, so equal ones keep their id order.
// Returns (old id, new id) pairs for the caller to rename with, since ids handed out before are
// stale afterwards.
std::vector<std::pair<int, int>> construit_partition() {
  const int n = table.nb_cont;
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [](int a, int b) {
    return pl::Vector::compare(table.constraints[static_cast<std::size_t>(a)].positive,
                               table.constraints[static_cast<std::size_t>(b)].positive) < 0;
  });
  std::vector<Constraint> sorted;
  std::vector<std::pair<int, int>> renaming;
  for (int i = 0; i < n; ++i) {
    sorted.push_back(table.constraints[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])]);
    renaming.emplace_back(order[static_cast<std::size_t>(i)], i);
  }
  table.constraints = std::move(sorted);
  int first = 0;
  // Runs between neighbours whose comparison has magnitude 2 form the groups. E.g. magnitudes 1
  // then 2 over ids 0, 1, 2 give groups [0,1] and [2], with supports x0 ∧ x1 and x2. The extra
  // pass at i == n closes the last group.
  for (int i = 0; i <= n; ++i) {
    const bool boundary =
        i == n ||
        (i > 0 && std::abs(pl::Vector::compare(table.constraints[static_cast<std::size_t>(i - 1)].positive,
                                               table.constraints[static_cast<std::size_t>(i)].positive)) == 2);
    if (!boundary) continue;
    Bdd::t support = Bdd::dtrue();
    for (int j = i - 1; j >= first; --j) support = Bdd::dand(Bdd::ithvar(j), support);
    for (int j = first; j < i; ++j) {
      table.first_parallel[static_cast<std::size_t>(j)] = first;
      table.last_parallel[static_cast<std::size_t>(j)] = i - 1;
      table.supp_of_id[static_cast<std::size_t>(j)] = support;
    }
    first = i;
  }
  return renaming;
}

// The sorted supports let is_input_constraint and is_state_constraint use binary search. They
// reflect the ids as of the last call here, so after construit_partition renames ids this must run
// again for them to match.
void finalise() {
  table.input_cont_cube = Bdd::dtrue();
  table.state_cont_cube = Bdd::dtrue();
  table.input_cont_support.clear();
  table.state_cont_support.clear();
  for (int id = table.nb_cont - 1; id >= 0; --id) {
    // A constraint with any non-zero input coefficient in its positive vector is an input
    // constraint; all the others are state constraints.
    if (has_no_input(table.constraints[static_cast<std::size_t>(id)].positive)) {
      table.state_cont_cube = Bdd::dand(Bdd::ithvar(id), table.state_cont_cube);
      table.state_cont_support.push_back(id);
    } else {
      table.input_cont_cube = Bdd::dand(Bdd::ithvar(id), table.input_cont_cube);
      table.input_cont_support.push_back(id);
    }
  }
  table.cont_cube = Bdd::dand(table.state_cont_cube, table.input_cont_cube);
  std::sort(table.input_cont_support.begin(), table.input_cont_support.end());
  std::sort(table.state_cont_support.begin(), table.state_cont_support.end());
  table.cont_support = table.state_cont_support;
  table.cont_support.insert(table.cont_support.end(), table.input_cont_support.begin(), table.input_cont_support.end());
  std::sort(table.cont_support.begin(), table.cont_support.end());
}

void print(fmt::Formatter& f) {
  fmt::fprintf(f, "- Contraintes:@.    @[<v>Liste: @[[");
  for (int id = 0; id < table.nb_cont; ++id) {
    if (id > 0) fmt::fprintf(f, ";@ ");
    const Constraint& c = table.constraints[static_cast<std::size_t>(id)];
    fmt::fprintf(f, "(%i,%s,%s)", id, pl::to_constraint(c.positive), pl::to_constraint(c.negative));
  }
  fmt::fprintf(f, "@]@ Partition: [@[");
  for (int id = 0; id < table.nb_cont; ++id) {
    if (id > 0) fmt::fprintf(f, ";@ ");
    fmt::fprintf(f, "(%i,%i,%i)", id, table.first_parallel[static_cast<std::size_t>(id)],
                 table.last_parallel[static_cast<std::size_t>(id)]);
  }
  fmt::fprintf(f, "@]@ supp_of_id: [@[");
  // Prints a cube using the plain index numbers as the variable names.
  auto numbered = [](fmt::Formatter& g, const Bdd::t& cube) {
    Bdd::print([](int i) { return std::to_string(i); },
               [&g](const std::string& markup) { Impression::print_markup(g, markup); }, cube);
  };
  for (int id = 0; id < table.nb_cont; ++id) {
    if (id > 0) fmt::fprintf(f, ";@ ");
    fmt::fprintf(f, "id(%i) -> %a", id, numbered, table.supp_of_id[static_cast<std::size_t>(id)]);
  }
  fmt::fprintf(f, "@]@]@.");
}

// Constraint ids are the BDD indices 0..nb_cont-1 directly, with no seuil offset.
bool is_constraint_index(int index) { return index >= 0 && index < table.nb_cont; }

bool is_input_constraint(int index) {
  return std::binary_search(table.input_cont_support.begin(), table.input_cont_support.end(), index);
}

bool is_state_constraint(int index) {
  return std::binary_search(table.state_cont_support.begin(), table.state_cont_support.end(), index);
}

}  // namespace CCorresp

}  // namespace numeric
