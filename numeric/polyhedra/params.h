#pragma once
// Process-wide parameters of the rational polyhedra library, its scratch areas and
// the settings record that the numeric verifier and the printers read.
#include <gmp.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "numeric/polyhedra/poly.h"

namespace numeric::polyhedra {

// Core parameters; zero until the library is initialised.
inline bool veltra_strict = false;
inline int veltra_maxrows = 0;
inline int veltra_maxcolumns = 0;
inline int veltra_dec = 0;              // leading special columns: 3 in strict mode, else 2
inline std::int64_t veltra_budget = 0;  // maxrows x maxcolumns, in 64 bits
inline int veltra_exponent = 0;         // memory ratio exponent, capped (see poly_initialize)

// The number of special columns of every row.
constexpr int poly_special_columns(bool strict) { return strict ? 3 : 2; }

// The most columns a row can usefully have. A conversion in c columns starts
// from c rows of c coefficients, so beyond this no polyhedron could be built:
// its table would exceed the 2^47 bytes (128 TiB) a process can address. The work
// areas follow the columns the conversions use, not the limit.
constexpr int poly_max_columns() {
  constexpr unsigned long long coefficients = (1ULL << 47) / sizeof(Coeff);
  unsigned long long low = 1, high = 1ULL << 32;  // low * low <= coefficients < high * high
  while (high - low > 1) {
    const unsigned long long middle = low + (high - low) / 2;
    (middle * middle <= coefficients ? low : high) = middle;
  }
  return static_cast<int>(low);
}
inline constexpr int kPolyMaxColumns = poly_max_columns();

// Sets the core parameters and allocates every work area. Refuses (invalid-argument
// failure) a number of rows below 1, too few columns for the special ones or more
// than kPolyMaxColumns. Calling it again replaces the parameters and the work areas.
void poly_initialize(bool strict, int maxrows, int maxcolumns);

// poly_initialize, then the memory ratio exponent (what Poly::initialize does).
void poly_initialize_library(bool strict, int maxrows, int maxcolumns, int exponent);

// The memory ratio exponent kept for a requested value and a budget.
int poly_memory_exponent(int requested, std::int64_t budget);

// The library never ends the process. A stop its caller can cause (table space,
// inconsistent arguments) throws LibraryExit with the exit status and the message,
// and the raw prints that go with it; a broken invariant of the library itself is
// an internal failure.
[[noreturn]] void poly_exit(int status, const std::string& message, const std::string& output = {});
[[noreturn]] void poly_invariant_failure(const std::string& text);

struct matrix_t;
struct satmat_t;
class SaturationColumns;

// Scratch storage owned by the library, grown as the operations need it within the
// parameters and kept from one call to the next. No contents survive from one
// operation to the next except the shape of the one-row view. The gcd of a row is
// accumulated in one coefficient, so no copy of the row is needed.
struct WorkAreas {
  Scratch tmp[5];                         // gcd, combination and expression arithmetic
  Scratch expr[2];                        // rational factor of an expression scaling
  std::vector<mpz_ptr> row_ptrs;          // in-place merge of sorted rows
  matrix_t* rays = nullptr;               // conversion ray matrix
  satmat_t* sat = nullptr;                // conversion saturation matrix
  std::vector<std::uint64_t> combo;       // union of two saturation rows
  std::vector<std::uint64_t> complement;  // its complement
  std::vector<int> pivots;                // pivot columns of the Gaussian elimination
  std::vector<std::uint64_t> widening;
  matrix_t* one_row = nullptr;           // a view passing one vector as a matrix
  Scratch extra[4];                      // row transforms and scalar products
  std::vector<__int128> wide;            // fast-path rows of small coefficients, at most maxcolumns
  SaturationColumns* columns = nullptr;  // the conversion's adjacency test
  std::vector<int> saturated;            // constraints each ray saturates, in a conversion step
  std::vector<std::uint64_t> packed;     // the rays' saturation words of a conversion step, packed
  std::vector<int> common;               // constraints a positive ray and each negative one both saturate
  std::vector<int> negatives;            // the negative rays of a conversion step that may pair
  std::vector<std::int64_t> small_row;   // a conversion step's constraint as machine integers
  std::vector<int> counts;               // saturation counts of the inequalities being minimised

  WorkAreas(int maxrows, int maxcolumns);
  ~WorkAreas();
  WorkAreas(const WorkAreas&) = delete;
  WorkAreas& operator=(const WorkAreas&) = delete;
};

// The most coefficients the conversion's ray matrix takes when it is made or
// widened; conversions needing more rows add them.
inline constexpr int kRaysCoefficients = 1 << 16;

inline WorkAreas* work_areas = nullptr;

[[noreturn]] void poly_not_initialized();

// The work areas; requires the initialised library.
inline WorkAreas& work() {
  if (!work_areas) poly_not_initialized();
  return *work_areas;
}

}  // namespace numeric::polyhedra
