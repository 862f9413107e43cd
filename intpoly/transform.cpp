// Assignments and translations of one variable, adding and removing dimensions.
#include <cstring>

#include "intpoly/polyhedron.h"

namespace intpoly {

void Polyhedron::check_variable(int j, const char* message) const {
  // Variable columns are 1 to dimension - 2: column 0 holds the kind and the last column holds t.
  if (j < 1 || j > dimension_ - 2) fail(message);
}

// x_j := x_j + delta (delta is 1 or -1), on both systems when valid.
void Polyhedron::shift(int j, int delta) {
  check_variable(j, "Error: variable out of range\n");
  if (empty_) return;
  const int t = dimension_ - 1;
  // Putting x_j - delta in place of x_j gives c[t] -= delta × c[j]. For example, with x_j := x_j +
  // 1, x_j - 3 >= 0 becomes c[t] = -3 - 1 = -4, that is x_j >= 4. The sentinel has c[j] = 0, so it
  // is unchanged.
  if (constraints_valid_)
    for (int i = 0; i < constraints_.rows(); ++i) {
      int* c = constraints_[i];
      c[t] = to_int(static_cast<std::int64_t>(c[t]) - static_cast<std::int64_t>(delta) * c[j]);
    }
  // Only vertices move, from x_j / t to (x_j + delta × t) / t. Rays and lines have t = 0 and stay
  // as they are.
  if (frame_valid_)
    for (int i = 0; i + 1 < frame_.rows(); ++i) {
      int* g = frame_[i];
      if (g[t] != 0) g[j] = to_int(static_cast<std::int64_t>(g[j]) + static_cast<std::int64_t>(delta) * g[t]);
    }
}

Polyhedron& Polyhedron::increment(int j) {
  shift(j, 1);
  return *this;
}

Polyhedron& Polyhedron::decrement(int j) {
  shift(j, -1);
  return *this;
}

Polyhedron& Polyhedron::set_zero(int j) {
  check_variable(j, "Error: variable out of range\n");
  if (empty_) return *this;
  frame();
  // Zeroing column j of every generator maps the frame onto x_j = 0. The constraints are then
  // rebuilt from that frame.
  for (int i = 0; i + 1 < frame_.rows(); ++i) frame_[i][j] = 0;
  constraints_ = IntMatrix();
  constraints_valid_ = false;
  constraints();
  return *this;
}

Polyhedron& Polyhedron::assign(int j, const IntVector& v) {
  if (v.size() != dimension_) fail("Error: inconsistent assignment\n");
  check_variable(j, "Error: left part out of range\n");
  if (v[0] <= 0) fail("Error: non-positive denominator in assignment\n");
  if (empty_) return *this;
  frame();
  const int c = dimension_;
  const std::int64_t den = v[0];
  std::vector<std::int64_t> row(c);
  // Each generator is scaled by v_0, its column j is replaced by v · (x, t), and the row is
  // divided by its gcd; column 0 is kept. For example, with [kind, x1, x2, t], vertex [1,1,0,1], v
  // = [2,1,0,0] and j = 2: s = 1, the row becomes [2,1,2], so x_1 = 1 and x_2 = 1/2.
  for (int i = 0; i + 1 < frame_.rows(); ++i) {
    int* g = frame_[i];
    __int128 s = dot(g, v.data(), 1, c);
    if (s > INT64_MAX || s < INT64_MIN) overflow();
    for (int k = 1; k < c; ++k) row[k] = k == j ? static_cast<std::int64_t>(s) : den * g[k];
    std::int64_t h = 0;
    for (int k = 1; k < c; ++k) h = gcd64(h, row[k]);
    if (h < 1) h = 1;
    for (int k = 1; k < c; ++k) g[k] = to_int(row[k] / h);
  }
  constraints_valid_ = false;
  constraints();
  return *this;
}

Polyhedron Polyhedron::add_dimension() {
  if (empty_) return empty_polyhedron(dimension_ + 1);
  const IntMatrix& c = constraints();
  const int d = dimension_;
  const int s = c.rows() - 1;
  IntMatrix m(s + 2, d + 1);
  // The new variable column is inserted at d - 1, just before the constant, with 0 in every copied
  // row.
  for (int i = 0; i < s; ++i) {
    std::memcpy(m[i], c[i], sizeof(int) * (d - 1));
    m[i][d - 1] = 0;
    m[i][d] = c[i][d - 1];
  }
  // Row s is the equality (kind 0) new variable = 0, which fixes the added dimension.
  std::memset(m[s], 0, sizeof(int) * (d + 1));
  m[s][d - 1] = 1;
  m.set_sentinel(s + 1);
  return Polyhedron(std::move(m), true);
}

Polyhedron Polyhedron::remove_variable(int j) {
  check_variable(j, "Error: try to delete a variable out of the domain\n");
  if (empty_) return empty_polyhedron(dimension_ - 1);
  const IntMatrix& f = frame();
  IntMatrix m(f.rows(), dimension_ - 1);
  for (int i = 0; i < f.rows(); ++i) {
    // Column j is dropped from every frame row, sentinel included, because projecting a generator
    // means deleting its coordinate.
    std::memcpy(m[i], f[i], sizeof(int) * j);
    std::memcpy(m[i] + j, f[i] + j + 1, sizeof(int) * (dimension_ - 1 - j));
  }
  return Polyhedron(std::move(m), false);
}

}  // namespace intpoly
