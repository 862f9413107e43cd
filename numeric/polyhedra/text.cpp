/*
 * Builds text forms of rows by reading each coefficient through a RowGet, so the same formatting
 * serves Vector objects and raw matrix rows. Column 0 decides the kind (zero gives an equality, or
 * a line for frames), column 1 holds the constant or the vertex denominator, column 2 the epsilon
 * in strict mode, and variables start at Polycommon::dec. Whole matrices are turned into a list of
 * strings and handed to print_list.
 */
#include "numeric/polyhedra/text.h"

namespace numeric::polyhedra {

namespace {

std::string decimal(mpz_srcptr z) {
  // mpz_sizeinbase may exceed the digit count by one, and the sign and terminating null need room;
  // the resize trims to the real length.
  std::string s(mpz_sizeinbase(z, 10) + 2, '\0');
  mpz_get_str(s.data(), 10, z);
  s.resize(std::char_traits<char>::length(s.c_str()));
  return s;
}

// The decimal of |z|.
std::string decimal_abs(mpz_srcptr z) {
  std::string s = decimal(z);
  return s[0] == '-' ? s.substr(1) : s;
}

bool is_one(mpz_srcptr z) { return mpz_cmp_ui(z, 1) == 0; }
bool is_minus_one(mpz_srcptr z) { return mpz_cmp_si(z, -1) == 0; }

// A name with its coefficient |c| in front unless |c| is 1.
std::string term(mpz_srcptr c, int j) {
  // A coefficient of 1 or -1 prints the name alone; the sign is carried by the side of the
  // relation the term goes to.
  if (is_one(c) || is_minus_one(c)) return column_name(j);
  return decimal_abs(c) + column_name(j);
}

RowGet row_get(const Vector& v) {
  // v is captured by reference, so the RowGet is only valid while v lives; the Vector overloads
  // use it at once.
  return [&v](int j) { return v.coeff(j); };
}

std::vector<std::string> row_texts(const Matrix& m, std::string (*text)(const RowGet&, int)) {
  std::vector<std::string> texts;
  const matrix_t& r = m.rep();
  for (int i = 0; i < r.nbrows; ++i) {
    const Coeff* q = r.p[i];
    // Each row pointer is captured by value and read over the matrix's full column count.
    texts.push_back(text([q](int j) { return static_cast<mpz_srcptr>(q + j); }, r.nbcolumns));
  }
  return texts;
}

void write_string(fmt::Formatter& f, const std::string& s) { f.print_string(s); }

}  // namespace

std::string column_name(int j) {
  const int i = j - Polycommon::dec;
  // With dec 3, column 4 names names[1]; a column past the names, e.g. 7, prints as "I7".
  if (i >= 0 && i < Polycommon::nbnames && i < static_cast<int>(Polycommon::names.size())) return Polycommon::names[i];
  return "I" + std::to_string(j);
}

std::string to_constraint(const RowGet& get, int n) {
  std::string pos, neg;
  bool pos_first = true;
  // pos_first becomes false when a negative variable term comes before any positive one: -x+3
  // gives neg "x", pos "3", and the result "x<=3".
  for (int j = Polycommon::dec; j < n; ++j) {
    mpz_srcptr c = get(j);
    const int s = mpz_sgn(c);
    if (s > 0) {
      if (!pos.empty()) pos += '+';
      pos += term(c, j);
    } else if (s < 0) {
      if (pos.empty()) pos_first = false;
      if (!neg.empty()) neg += '+';
      neg += term(c, j);
    }
  }
  // The constant joins its side after the variables and never changes pos_first.
  if (n > 1) {
    mpz_srcptr k = get(1);
    if (mpz_sgn(k) > 0) {
      if (!pos.empty()) pos += '+';
      pos += decimal(k);
    } else if (mpz_sgn(k) < 0) {
      if (!neg.empty()) neg += '+';
      neg += decimal_abs(k);
    }
  }
  const bool strict = Polycommon::strict && n > 2;
  // With no variable or constant term, only an epsilon coefficient of 1 or 0 is accepted in strict
  // mode; any other value throws.
  if (pos.empty() && neg.empty()) {
    if (!strict) return "0";
    mpz_srcptr e = get(2);
    if (is_one(e)) return "$>=0";
    if (mpz_sgn(e) == 0) return "0";
    throw Failure("Vector._to_constraint: anomaly, constraint " + decimal(e) + "$ >= 0 !");
  }
  if (pos.empty()) pos = "0";
  if (neg.empty()) neg = "0";
  std::string op;
  // Column 0 zero makes an equality before strictness is considered.
  if (n > 0 && mpz_sgn(get(0)) == 0)
    op = "=";
  else if (strict && mpz_sgn(get(2)) != 0)
    op = pos_first ? ">" : "<";
  else
    op = pos_first ? ">=" : "<=";
  // The side holding the first term is written on the left.
  return pos_first ? pos + op + neg : neg + op + pos;
}

std::string to_generator(const RowGet& get, int n) {
  std::string s;
  const bool strict = Polycommon::strict && n > 2;
  if (strict) {
    // The epsilon comes first, as "$" or its coefficient followed by "$".
    mpz_srcptr e = get(2);
    if (mpz_sgn(e) > 0)
      s = is_one(e) ? "$" : decimal(e) + "$";
    else if (mpz_sgn(e) < 0)
      throw Failure("Vector._to_constraint: anomaly, vertex with \\epsilon < 0 !");
  }
  for (int j = Polycommon::dec; j < n; ++j) {
    mpz_srcptr c = get(j);
    const int sg = mpz_sgn(c);
    if (sg > 0) {
      if (!s.empty()) s += '+';
      s += term(c, j);
    } else if (sg < 0) {
      // Negative terms always take a '-', so a frame may start with one, as in "R:-y".
      s += '-';
      s += term(c, j);
    }
  }
  const bool kind = n > 0 && mpz_sgn(get(0)) != 0;
  const bool vertex = kind && n > 1 && mpz_sgn(get(1)) != 0;
  // Column 0 zero gives a line, column 1 zero a ray; neither is divided by a denominator.
  if (!vertex) return (kind ? "R:" : "L:") + s;
  if (s.empty()) s = "0";
  mpz_srcptr d = get(1);
  // Coefficients 1 and 2 over denominator 2 print "V:(x+2y)/2".
  if (!is_one(d)) s = "(" + s + ")/" + decimal(d);
  return (strict && mpz_sgn(get(2)) != 0 ? "Vs:" : "V:") + s;
}

std::string to_expression(const RowGet& get, int n) {
  std::string s;
  for (int j = Polycommon::dec; j < n; ++j) {
    mpz_srcptr c = get(j);
    const int sg = mpz_sgn(c);
    if (sg == 0) continue;
    if (sg < 0)
      s += '-';
    else if (!s.empty())
      s += '+';
    // Only +1 drops its coefficient; -1 prints as "-1", giving "x-1y+3".
    if (!is_one(c)) s += decimal_abs(c);
    s += column_name(j);
  }
  if (n > 1) {
    mpz_srcptr k = get(1);
    const int sg = mpz_sgn(k);
    if (sg != 0) {
      if (sg < 0)
        s += '-';
      else if (!s.empty())
        s += '+';
      s += decimal_abs(k);
    }
  }
  if (s.empty()) s = "0";
  // Column 0 is the expression's denominator, shown only when it is not 1.
  if (n > 0 && !is_one(get(0))) s = "(" + s + ")/" + decimal(get(0));
  return s;
}

std::string to_constraint(const Vector& v) { return to_constraint(row_get(v), v.length()); }
std::string to_generator(const Vector& v) { return to_generator(row_get(v), v.length()); }
std::string to_expression(const Vector& v) { return to_expression(row_get(v), v.length()); }

void print_expression(fmt::Formatter& f, const Vector& v) { f.print_string(to_expression(v)); }

void print_constraints(fmt::Formatter& f, const Matrix& m) {
  print_list(f, "{", ",", "}", write_string, row_texts(m, to_constraint));
}

void print_frames(fmt::Formatter& f, const Matrix& m) {
  print_list(f, "{", ",", "}", write_string, row_texts(m, to_generator));
}

void print_constraints(fmt::Formatter& f, const Poly& p) {
  // A status of 1 prints "empty" without looking at the systems.
  if (p.status() == 1) {
    f.print_string("empty");
    return;
  }
  std::optional<Matrix> c = p.constraints();
  if (!c) {
    f.print_string("constraints not available");
    return;
  }
  print_constraints(f, *c);
}

}  // namespace numeric::polyhedra
