#pragma once
// Conversion between the constraints and the frame of a polyhedron (Chernikova's
// algorithm on integer rows). The same routine serves both directions by duality.
#include "intpoly/core.h"

namespace intpoly {

// Most rays the conversion may hold at any moment; more is the capacity error.
inline constexpr int kMaxRays = 800;

// result := the dual system of m: the frame of the constraints m (from_frame 0; every
// row taken, the sentinel t >= 0 last) or the constraints of the frame m (from_frame 1;
// the sentinel, which reads as the origin, is taken only when m has no vertex).
// Lines come first with kind 0, then rays with kind 1, then the sentinel.
void polyhedron_convert(const IntMatrix& m, IntMatrix& result, int from_frame);

// The working rows of the conversion: 64-bit values (products formed in 128 bits and
// checked), reached through row pointers so that rows are exchanged by pointer.
class WorkMatrix {
 public:
  WorkMatrix(int rows, int columns);
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  std::int64_t* operator[](int i) { return row_ptr_[i]; }
  const std::int64_t* operator[](int i) const { return row_ptr_[i]; }
  void swap_rows(int i, int j) { std::swap(row_ptr_[i], row_ptr_[j]); }

 private:
  int rows_, columns_;
  std::unique_ptr<std::int64_t[]> data_;
  std::unique_ptr<std::int64_t*[]> row_ptr_;
};

// row_combine on working rows: out[i] := f2 * r1[i] - f1 * r2[i] (i < a) with f1, f2 =
// r1[k], r2[k] over their gcd, divided by the gcd of its first b entries.
void work_row_combine(const std::int64_t* r1, const std::int64_t* r2, std::int64_t* out, int k, int a, int b);

// Adds the constraints held in the extended columns f .. width - 1 of the rows, one
// by one, to the cone of `lines` (first nb_lines rows) and `rays` (first nb_rays rows).
// kinds[p] is 1 when column p is an inequality, 0 for an equality. Returns true when
// more rays than the rows of `rays` would be needed.
bool chernikova(WorkMatrix& lines, WorkMatrix& rays, int f, int& nb_lines, int& nb_rays, const IntVector& kinds);

// Moves the first vertex of the frame m to the origin: returns true with the
// translated frame in `out` and the vertex in `translation`, or false when no
// translation is needed (translation is then the origin [1, 0, ..., 0, 1]).
bool frame_translate(const IntMatrix& m, IntMatrix& out, IntVector& translation);

// Moves the constraints c of a frame translated by `translation` back into place.
void constraints_translate(IntMatrix& c, IntVector translation);

}  // namespace intpoly
