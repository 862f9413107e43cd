#pragma once
// Rational convex polyhedra over arbitrary-precision integers, held as a constraint
// system, a frame system or both (double description), converted lazily.
//
// The library is initialised once with Polycommon::initialize before any value is made.
#include "numeric/polyhedra/matrix.h"
#include "numeric/polyhedra/vector.h"

#include <cassert>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace numeric::polyhedra {

struct poly_t;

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
  explicit Poly(std::shared_ptr<poly_t> p) : p_(std::move(p)) { assert(ok()); }

  void minimize() const;
  int dim() const;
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

  // Meet and join (combine.cpp); results are minimised or copies of an argument.
  // The join is computed when first read: reading it gives the rows the computation
  // would have given at once, and a widening by it reads only the arguments' frames.
  static Poly intersection(const Poly& p1, const Poly& p2);
  static Poly convex_hull(const Poly& p1, const Poly& p2);
  // A matrix of rows whose sorted flag is clear is sorted in place.
  static Poly add_constraints(const Poly& p, const Matrix& m);
  static Poly add_frames(const Poly& p, const Matrix& m);
  static Poly add_constraint(const Poly& p, const Vector& c);
  static Poly add_frame(const Poly& p, const Vector& f);

  // Order and position tests (compare.cpp).
  static bool is_included_in(const Poly& p1, const Poly& p2);
  static bool is_equal(const Poly& p1, const Poly& p2);
  // 1: c >= 0 holds everywhere and c > 0 somewhere; 2: c < 0 everywhere; 3: c = 0
  // everywhere (also for the empty polyhedron); 0 otherwise. An equality gives 3 or 0.
  static int poly_versus_constraint(const Poly& p, const Vector& c);

  // Affine images and pre-images of one variable (column v), dimension changes
  // (transform.cpp).
  static Poly assign_variable(const Poly& p, int v, const Vector& e);
  static Poly substitute_variable(const Poly& p, int v, const Vector& e);
  static Poly add_dims_and_embed(const Poly& p, int n);
  static Poly add_dims_and_project(const Poly& p, int n);
  static Poly remove_dims(const Poly& p, int n);

  // Extrapolation (widening.cpp); results hold constraints only.
  static Poly widening(const Poly& p, const Poly& q);
  // The rows of m that q satisfies are added to the widening; m is reordered in place.
  static Poly limited_widening(const Poly& p, const Poly& q, const Matrix& m);

  // Whether the constraint (frame) system is held now, without converting.
  bool holds_constraints() const;
  bool holds_frames() const;
  // Whether both values share one representation (an operation returned its argument).
  bool shares_representation(const Poly& o) const { return p_ == o.p_; }
  // Whether the representation keeps its invariants: the dimensions agree and,
  // when both systems are held, the equalities and the lines come first, every
  // frame satisfies every constraint as the saturation matrices say, and no row
  // of either system is redundant. Checked on every value in debug builds.
  bool ok() const;

  // The representation, for the library's own files (poly_rep.h); a hull not yet
  // computed is computed first.
  poly_t& rep() const;
  // The representation as held, a deferred hull and the order of a widening's
  // constraints left as they are.
  poly_t& held() const { return *p_; }
  std::shared_ptr<const poly_t> handle() const { return p_; }

 private:
  std::shared_ptr<poly_t> p_;
};

// The settings record of the interface layer.
struct Polycommon {
  static inline bool strict = false;
  static inline int dec = 0;
  static inline std::vector<std::string> names;  // name of column dec + i is names[i]
  static inline int nbnames = 0;

  // Initialises the library (Poly::initialize) and records the strict mode and the
  // number of special columns.
  static void initialize(bool strict, int maxrows, int maxcolumns, int exponent);
  static void set_names(std::vector<std::string> names);
};

}  // namespace numeric::polyhedra
