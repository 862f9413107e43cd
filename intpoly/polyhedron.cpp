// Polyhedra: construction, lazy conversion, emptiness, inclusion, minimisation,
// intersection, convex hull and copies.
#include <cstring>

#include "intpoly/polyhedron.h"

namespace intpoly {

namespace {

// True when the frame has a generator with a non-zero homogenising coordinate.
bool has_vertex(const IntMatrix& frame) {
  // The last row is the sentinel and is skipped. A non-zero t marks a vertex, so a frame made only
  // of rays and lines holds no point.
  const int t = frame.columns() - 1;
  for (int i = 0; i + 1 < frame.rows(); ++i)
    if (frame[i][t] != 0) return true;
  return false;
}

bool is_sentinel(const int* row, int columns) {
  if (row[0] != 1 || row[columns - 1] != 1) return false;
  for (int j = 1; j < columns - 1; ++j)
    if (row[j] != 0) return false;
  return true;
}

// The rows of a before its last row, then those of b before its last row, then the
// sentinel.
IntMatrix join_rows(const IntMatrix& a, const IntMatrix& b) {
  const int c = a.columns();
  // Each input loses its closing row. For example, a with 3 rows and b with 2 rows give 2 + 1
  // copied rows plus a fresh sentinel, 4 in all. Both inputs must have a's column count.
  const int na = a.rows() - 1, nb = b.rows() - 1;
  IntMatrix m(na + nb + 1, c);
  for (int i = 0; i < na; ++i) std::memcpy(m[i], a[i], sizeof(int) * c);
  for (int i = 0; i < nb; ++i) std::memcpy(m[na + i], b[i], sizeof(int) * c);
  m.set_sentinel(na + nb);
  return m;
}

IntMatrix convert(const IntMatrix& m, int from_frame) {
  IntMatrix r;
  polyhedron_convert(m, r, from_frame);
  return r;
}

}  // namespace

Polyhedron::Polyhedron(IntMatrix m, bool is_constraints) : dimension_(m.columns()) {
  // The sentinel check comes before any conversion. From constraints the frame is built at once,
  // so emptiness is known from construction on. A frame leaves the constraints invalid until they
  // are asked for.
  if (m.columns() < 2 || m.rows() < 1 || !is_sentinel(m[m.rows() - 1], m.columns()))
    fail("Error: polyhedron matrix without its closing row [1, 0, ..., 0, 1]\n");
  if (is_constraints) {
    constraints_ = std::move(m);
    constraints_valid_ = true;
    frame_ = convert(constraints_, 0);
    frame_valid_ = true;
  } else {
    frame_ = std::move(m);
    frame_valid_ = true;
  }
  update_empty_from_frame();
}

Polyhedron Polyhedron::empty_polyhedron(int dimension) {
  Polyhedron p(IntMatrix::empty_system(dimension), true);
  p.empty_ = true;
  // The frame of an empty polyhedron is the sentinel alone, which has no vertex, in agreement with
  // update_empty_from_frame.
  p.frame_ = IntMatrix(1, dimension);
  p.frame_.set_sentinel(0);
  p.frame_valid_ = true;
  return p;
}

void Polyhedron::set_empty() {
  empty_ = true;
  // Only the constraints are replaced; frame_ is left unchanged.
  constraints_ = IntMatrix::empty_system(dimension_);
  constraints_valid_ = true;
}

void Polyhedron::update_empty_from_frame() {
  empty_ = !has_vertex(frame_);
  if (empty_) set_empty();
}

const IntMatrix& Polyhedron::constraints() {
  // A valid cache is returned unchanged. Otherwise the frame is converted with from_frame 1,
  // except for an empty polyhedron, which gets the empty system without any conversion.
  if (constraints_valid_) return constraints_;
  if (!frame_valid_) fail("Error: undefined polyhedron\n");
  if (empty_) {
    constraints_ = IntMatrix::empty_system(dimension_);
    return constraints_;
  }
  constraints_ = convert(frame_, 1);
  constraints_valid_ = true;
  return constraints_;
}

const IntMatrix& Polyhedron::frame() {
  if (frame_valid_) return frame_;
  // With neither system valid the object is undefined, which is the state of the private default
  // constructor.
  if (!constraints_valid_) fail("Error: undefined polyhedron\n");
  frame_ = convert(constraints_, 0);
  frame_valid_ = true;
  return frame_;
}

bool Polyhedron::is_strict_empty() {
  if (empty_) return true;
  const IntMatrix& f = frame();
  // The sentinel is skipped. Any generator with a non-zero epsilon (column 1) shows that some
  // point has epsilon > 0.
  for (int i = 0; i + 1 < f.rows(); ++i)
    if (f[i][1] != 0) return false;
  return true;
}

bool Polyhedron::is_included(Polyhedron& q) {
  if (empty_) return true;
  if (q.empty_) return false;
  if (dimension_ != q.dimension_) fail("Error: inconsistent polyhedron comparison\n");
  // Every generator of this frame is tested against every constraint of q, with the sentinels
  // excluded. frame() and constraints() may convert, so both objects can be modified by this test.
  const IntMatrix& f = frame();
  const IntMatrix& c = q.constraints();
  for (int i = 0; i + 1 < f.rows(); ++i)
    for (int k = 0; k + 1 < c.rows(); ++k)
      if (!satisfies(c[k], f[i], dimension_)) return false;
  return true;
}

bool Polyhedron::equals(Polyhedron& q) { return is_included(q) && q.is_included(*this); }

Polyhedron Polyhedron::copy() const {
  if (empty_) return empty_polyhedron(dimension_);
  // The constraints are preferred so that the new object's constructor converts them and learns
  // emptiness. A copy made from a frame only keeps its constraints invalid.
  if (constraints_valid_) return Polyhedron(constraints_, true);
  if (frame_valid_) return Polyhedron(frame_, false);
  fail("Error: try to copy an undefined polyhedron\n");
}

Polyhedron& Polyhedron::minimize() {
  if (empty_) return *this;
  // From a valid frame the path is frame → constraints → frame, and each conversion keeps only
  // irredundant rows. From constraints only, the frame comes first; when it has no vertex the
  // polyhedron is empty and the second conversion is skipped.
  if (frame_valid_) {
    constraints_ = convert(frame_, 1);
    constraints_valid_ = true;
    frame_ = convert(constraints_, 0);
  } else if (constraints_valid_) {
    frame_ = convert(constraints_, 0);
    frame_valid_ = true;
    if (!has_vertex(frame_)) {
      set_empty();
      return *this;
    }
    constraints_ = convert(frame_, 1);
  } else {
    fail("Error: try to minimize an undefined polyhedron\n");
  }
  update_empty_from_frame();
  return *this;
}

Polyhedron& Polyhedron::intersect(const IntMatrix& m) {
  if (m.columns() != dimension_ || m.rows() < 1) fail("Error: inconsistent intersection\n");
  if (empty_) return *this;
  // The rows of m, without its last row, are appended to the current constraints, which are
  // converted from the frame if needed. The frame is then stale, and minimize rebuilds both
  // systems and emptiness.
  IntMatrix joined = join_rows(constraints(), m);
  constraints_ = std::move(joined);
  constraints_valid_ = true;
  frame_valid_ = false;
  return minimize();
}

Polyhedron& Polyhedron::hull(const IntMatrix& m) {
  if (m.columns() != dimension_ || m.rows() < 1) fail("Error: inconsistent hull\n");
  if (empty_) {
    *this = Polyhedron(m, false);
    return *this;
  }
  // Generators are concatenated, and the constraints become stale. minimize takes its frame branch
  // and recomputes both systems.
  IntMatrix joined = join_rows(frame(), m);
  frame_ = std::move(joined);
  constraints_valid_ = false;
  return minimize();
}

Polyhedron& Polyhedron::add_generator(const IntVector& g) {
  if (empty_) return *this;
  if (g.size() != dimension_) fail("Error: inconsistent element adjunction\n");
  const IntMatrix& old = frame();
  // The new generator goes first, ahead of all the old rows, so the sentinel stays last. Only the
  // constraints are recomputed; the frame is not minimised.
  IntMatrix f(old.rows() + 1, dimension_);
  std::memcpy(f[0], g.data(), sizeof(int) * dimension_);
  for (int i = 0; i < old.rows(); ++i) std::memcpy(f[i + 1], old[i], sizeof(int) * dimension_);
  frame_ = std::move(f);
  constraints_ = convert(frame_, 1);
  constraints_valid_ = true;
  return *this;
}

void Polyhedron::print(std::FILE* out) const {
  if (empty_) {
    std::fprintf(out, "EMPTY POLYHEDRON\n");
  } else {
    if (constraints_valid_) {
      std::fprintf(out, "CONSTRAINTS\n");
      constraints_.print(out);
    }
    if (frame_valid_) {
      std::fprintf(out, "FRAME\n");
      frame_.print(out);
    }
  }
  std::fflush(out);
}

}  // namespace intpoly
