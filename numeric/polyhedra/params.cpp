#include "numeric/polyhedra/params.h"

#include "numeric/base/failure.h"
#include "numeric/polyhedra/adjacency.h"
#include "numeric/polyhedra/limbs.h"
#include "numeric/polyhedra/matrix.h"
#include "numeric/polyhedra/satmat.h"

#include <algorithm>
#include <new>

namespace numeric::polyhedra {

namespace {

// Rows of the conversion's ray matrix before any conversion needs more, and their
// width then: the default column limit. A wider conversion widens the rows (see
// widen_rays), so a large column limit costs nothing until polyhedra use the columns.
constexpr int kFirstRows = 256;
constexpr int kFirstColumns = 20;

// Released when the process ends.
struct WorkOwner {
  ~WorkOwner() {
    delete work_areas;
    work_areas = nullptr;
  }
} work_owner;

}  // namespace

WorkAreas::WorkAreas(int maxrows, int maxcolumns) {
  // Every area starts small and grows, within the limits, as the operations need;
  // it keeps its size for the next ones.
  const int width = std::min(maxcolumns, kFirstColumns);
  const int rows = std::min({maxrows, kFirstRows, std::max(1, kRaysCoefficients / width)});
  rays = new matrix_t(rows, width, false);
  sat = new satmat_t(rows, 0);
  one_row = new matrix_t();
  columns = new SaturationColumns();
}

WorkAreas::~WorkAreas() {
  delete rays;
  delete sat;
  delete one_row;
  delete columns;
}

void poly_not_initialized() { throw Failure("poly: the library is not initialised"); }

int poly_memory_exponent(int requested, std::int64_t budget) {
  int L = -1;
  if (budget > 0) L = 63 - __builtin_clzll(static_cast<unsigned long long>(budget));
  int cap = 31 - L;
  return (requested >= 0 && requested <= cap) ? requested : cap;
}

void poly_initialize(bool strict, int maxrows, int maxcolumns) {
  int dec = poly_special_columns(strict);
  if (maxrows < 1) throw InvalidArgument("Poly.initialize: the number of rows must be positive");
  if (maxcolumns < dec) throw InvalidArgument("Poly.initialize: too few columns");
  if (maxcolumns > kPolyMaxColumns) throw InvalidArgument("Poly.initialize: too many columns");
  limbs_install();
  WorkAreas* areas = nullptr;
  try {
    areas = new WorkAreas(maxrows, maxcolumns);
  } catch (const std::bad_alloc&) {
    throw OutOfMemory();
  }
  delete work_areas;
  work_areas = areas;
  veltra_strict = strict;
  veltra_maxrows = maxrows;
  veltra_maxcolumns = maxcolumns;
  veltra_budget = static_cast<std::int64_t>(maxrows) * maxcolumns;
  veltra_dec = dec;
}

void Polycommon::initialize(bool is_strict, int maxrows, int maxcolumns, int exponent) {
  poly_initialize_library(is_strict, maxrows, maxcolumns, exponent);
  strict = is_strict;
  dec = is_strict ? 3 : 2;
}

void poly_initialize_library(bool strict, int maxrows, int maxcolumns, int exponent) {
  // Coefficients are arbitrary-precision integers, the only type this library builds.
  poly_initialize(strict, maxrows, maxcolumns);
  veltra_exponent = poly_memory_exponent(exponent, veltra_budget);
}

void Polycommon::set_names(std::vector<std::string> list) {
  nbnames = static_cast<int>(list.size());
  names = std::move(list);
}

void poly_exit(int status, const std::string& message, const std::string& output) {
  throw LibraryExit(status, message, output);
}

void poly_invariant_failure(const std::string& text) { throw Failure(text); }

}  // namespace numeric::polyhedra
