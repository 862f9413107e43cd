#pragma once
// Text forms of constraints, frames and affine expressions over the names of the
// numeric variables (Polycommon::names), and the printers of whole systems through
// the box pretty printer. Coefficients are printed exactly.
//
//   constraint  x+2y>=3, x<=3, x=y, x>0 (strict), 1>=0
//   frame       V:(x+2y)/2, Vs:$ (strict), R:-y, L:x
//   expression  x-1y+3, (2x+1)/3, 0
#include "numeric/base/failure.h"
#include "numeric/format/format.h"
#include "numeric/polyhedra/poly.h"

#include <functional>
#include <string>
#include <vector>

namespace numeric::polyhedra {

// Coefficient j of a row being printed.
using RowGet = std::function<mpz_srcptr(int)>;

// The texts of a row of n columns read through get. The two anomalies of strict
// mode (a lone epsilon coefficient other than 0 or 1, a vertex with a negative
// epsilon) are failures.
std::string to_constraint(const RowGet& get, int n);
std::string to_generator(const RowGet& get, int n);
std::string to_expression(const RowGet& get, int n);

std::string to_constraint(const Vector& v);
std::string to_generator(const Vector& v);
std::string to_expression(const Vector& v);

// The name of variable column j: the (j - Polycommon::dec)-th name, or "I" and j.
std::string column_name(int j);

void print_expression(fmt::Formatter& f, const Vector& v);

// Items separated by sep and a cut hint; an empty list is a failure.
template <class T, class P>
void pretty_list(fmt::Formatter& f, const std::string& sep, P&& print_item, const std::vector<T>& items) {
  if (items.empty()) throw Failure("matrix: pretty_list");
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      f.print_string(sep);
      f.print_cut();
    }
    print_item(f, items[i]);
  }
}

// open, the items, close in a box of indentation 0; an empty list is open and close
// written as one string, without a box.
template <class T, class P>
void print_list(fmt::Formatter& f, const std::string& open, const std::string& sep, const std::string& close,
                P&& print_item, const std::vector<T>& items) {
  if (items.empty()) {
    f.print_string(open + close);
    return;
  }
  f.open_box(0);
  f.print_string(open);
  pretty_list(f, sep, print_item, items);
  f.print_string(close);
  f.close_box();
}

// "{row,row,...}" with a cut after every comma.
void print_constraints(fmt::Formatter& f, const Matrix& m);
void print_frames(fmt::Formatter& f, const Matrix& m);
// "empty", the constraints held, or "constraints not available" when only the
// frames are held (nothing is converted).
void print_constraints(fmt::Formatter& f, const Poly& p);

}  // namespace numeric::polyhedra
