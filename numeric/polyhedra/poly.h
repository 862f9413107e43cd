#pragma once
// Rational convex polyhedra over arbitrary-precision integers, held as a constraint
// system, a frame system or both (double description), converted lazily.
//
// The library is initialised once with Polycommon::initialize before any value is made.
#include "numeric/polyhedra/cherni.h"
#include "numeric/polyhedra/matrix.h"
#include "numeric/polyhedra/params.h"
#include "numeric/polyhedra/satmat.h"
#include "numeric/polyhedra/vector.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace numeric::polyhedra {

// The representation. Empty: nothing held. Once minimised, the equalities are the
// first nbeq rows of C, the lines the first nbline rows of F, and satC (rows =
// frames, bits = constraints) or satF (its transpose) or both are held.
struct poly_t {
  std::unique_ptr<matrix_t> C, F;
  std::unique_ptr<satmat_t> satC, satF;
  int dim = 0;
  int nbeq = 0;
  int nbline = 0;
};

// A polyhedron value: immutable in meaning and shared freely; its representation
// is completed in place (every handle sees the completed systems).
class Poly {
public:
  static void initialize(bool strict, int maxrows, int maxcolumns, int exponent);

  static Poly empty(int n);
  // The empty polyhedron of dimension 0.
  Poly() : Poly(empty(0)) {}
  // The whole space of dimension n; dimension 0 is the one point of the space
  // without variables.
  static Poly universe(int n);
  // Constraints only, holding a copy of m. The rows must contain (or imply) the
  // positivity constraints of the homogenising coordinate.
  static Poly of_constraints(const Matrix& m);
  explicit Poly(std::shared_ptr<poly_t> p) : p_(std::move(p)) {}

  void minimize() const;
  int dim() const { return p_->dim; }
  int nbeq() const;
  int nbline() const;
  int nbconstraints() const;
  int nbframes() const;
  std::optional<Matrix> constraints() const;
  std::optional<Matrix> frames() const;
  // 2 when the frames are held, 1 when nothing is held (empty), 0 for constraints only.
  int status() const;
  bool is_empty() const;
  bool is_universe() const;
  void print(std::FILE* out = stdout) const;

  poly_t& rep() const { return *p_; }

private:
  std::shared_ptr<poly_t> p_;
};

// Ends the process (status 255) when the dimensions differ, after printing both.
void poly_check_dimensions(const Poly& p1, const Poly& p2, const char* name);
void poly_print(const poly_t& p, std::FILE* out = stdout);
void poly_minimize(poly_t& p);

} // namespace numeric::polyhedra
