/*
 * Creates, reads, converts and prints polyhedron values. Creation first checks that the library is
 * initialised (veltra_dec is not zero) and that the column count lies within veltra_maxcolumns,
 * leaving through poly_exit with kCreation otherwise. Readers go through rep(), which first
 * settles a deferred hull and then applies a widening's pending order. Counting readers also call
 * minimize, which converts whichever system is missing. The shared poly_t is completed in place,
 * so every handle on it sees the result.
 */
#include "numeric/polyhedra/ops.h"

#include "numeric/base/failure.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace numeric::polyhedra {

namespace {

const char* const kCreation =
    "poly: cannot create polyhedron with null, negative dimension, or dimension greater than "
    "veltra_maxcolumns-veltra_dec\n";

// True when from >= n, since the loop then checks nothing.
bool zero_from(const Coeff* q, int from, int n) {
  for (int j = from; j < n; ++j)
    if (mpz_sgn(q + j)) return false;
  return true;
}

// Whether the rows hold the positivity constraints literally (up to a positive factor).
bool holds_positivity(const matrix_t& m) {
  // Rows of kind 0 are skipped. Non-strict mode needs a row k·ξ >= 0 with k > 0. Strict mode needs
  // both k·ε >= 0 and k·ξ - k·ε >= 0; for example, [1,2,-2,0] counts as the second.
  const int n = m.nbcolumns;
  bool one = false, eps = false, one_minus_eps = false;
  for (int i = 0; i < m.nbrows; ++i) {
    const Coeff* q = m.p[i];
    if (mpz_sgn(q) == 0) continue;
    if (!veltra_strict) {
      if (mpz_sgn(q + 1) > 0 && zero_from(q, 2, n)) one = true;
    } else {
      if (mpz_sgn(q + 1) == 0 && mpz_sgn(q + 2) > 0 && zero_from(q, 3, n)) eps = true;
      if (mpz_sgn(q + 1) > 0 && mpz_cmpabs(q + 1, q + 2) == 0 && mpz_sgn(q + 2) < 0 && zero_from(q, 3, n))
        one_minus_eps = true;
    }
  }
  return veltra_strict ? (eps && one_minus_eps) : one;
}

// Whether every ray and line left in the conversion's work matrix satisfies the
// positivity constraints: then the converted system implies them.
bool rays_satisfy_positivity() {
  // Reads the rays that cherni_minimize has just left in the shared work area, so it must run
  // straight after that conversion.
  const matrix_t& R = *work().rays;
  for (int r = 0; r < R.nbrows; ++r) {
    const Coeff* q = R.p[r];
    const bool line = mpz_sgn(q) == 0;
    if (!veltra_strict) {
      // A line can be taken in both directions, so its ξ must be 0; a ray only needs ξ >= 0.
      if (line ? mpz_sgn(q + 1) != 0 : mpz_sgn(q + 1) < 0) return false;
    } else if (line) {
      if (mpz_sgn(q + 1) || mpz_sgn(q + 2)) return false;
    } else {
      // A strict ray needs ε >= 0 and ξ - ε >= 0.
      if (mpz_sgn(q + 2) < 0 || mpz_cmp(q + 1, q + 2) < 0) return false;
    }
  }
  return true;
}

}  // namespace

// Sets only the non-zero entries, so the rows must already be zeroed, as matrix_alloc leaves them.
void write_positivity(matrix_t& m) {
  if (!veltra_strict) {
    mpz_set_ui(m.p[0], 1);
    mpz_set_ui(m.p[0] + 1, 1);
  } else {
    mpz_set_ui(m.p[0], 1);
    mpz_set_ui(m.p[0] + 2, 1);
    mpz_set_ui(m.p[1], 1);
    mpz_set_ui(m.p[1] + 1, 1);
    mpz_set_si(m.p[1] + 2, -1);
  }
}

void Poly::initialize(bool strict, int maxrows, int maxcolumns, int exponent) {
  poly_initialize_library(strict, maxrows, maxcolumns, exponent);
}

Poly Poly::empty(int n) {
  auto p = std::make_shared<poly_t>();
  p->dim = n;
  return Poly(p);
}

Poly Poly::universe(int n) {
  const int d = veltra_dec;
  if (d == 0) poly_not_initialized();
  // For example, with maxcolumns 10 in strict mode, n may range from 0 to 7.
  if (n < 0 || n > veltra_maxcolumns - d) poly_exit(255, kCreation);
  const int cols = n + d;
  auto p = std::make_shared<poly_t>();
  p->dim = n;
  p->C = matrix_alloc(d - 1, cols, true);
  p->F = matrix_alloc(n + d - 1, cols, true);
  p->satC = satmat_alloc(n + d - 1, bitindex_size(d - 1));
  matrix_t& F = *p->F;
  write_positivity(*p->C);
  // Line i is the unit vector of column cols-1-i, so the lines cover the variable columns in
  // reverse; for n=2, d=2 they sit in columns 3 and 2.
  for (int i = 0; i < n; ++i) mpz_set_ui(F.p[i] + cols - 1 - i, 1);
  // The origin is a kind-1 frame with ξ = 1. In strict mode, a second frame with ε = 1 follows it.
  mpz_set_ui(F.p[n], 1);
  mpz_set_ui(F.p[n] + 1, 1);
  if (!veltra_strict) {
    satmat_set(*p->satC, n, bitindex_init(0));
  } else {
    mpz_set_ui(F.p[n + 1], 1);
    mpz_set_ui(F.p[n + 1] + 1, 1);
    mpz_set_ui(F.p[n + 1] + 2, 1);
    satmat_set(*p->satC, n, bitindex_init(1));
    satmat_set(*p->satC, n + 1, bitindex_init(0));
  }
  // Neither positivity row is an equality, while all n frames before the origin are lines.
  p->nbeq = 0;
  p->nbline = n;
  return Poly(p);
}

// A system without the positivity constraints would read as empty: one that
// neither holds nor implies them is refused. Implication is decided by converting
// the system at once, and the conversion is kept.
Poly Poly::of_constraints(const Matrix& m) {
  if (veltra_dec == 0) poly_not_initialized();
  const matrix_t& src = m.rep();
  if (src.nbcolumns < veltra_dec || src.nbcolumns > veltra_maxcolumns) poly_exit(255, kCreation);
  auto p = std::make_shared<poly_t>();
  p->dim = src.nbcolumns - veltra_dec;
  p->C = matrix_copy(src);
  // A system that holds the rows literally stays unconverted, with F left null.
  if (holds_positivity(*p->C)) return Poly(p);
  // Fills F, satF, nbeq and nbline of p.
  cherni_minimize(Direction::con_to_ray, p->C, p->F, p->satF, p->nbeq, p->nbline);
  if (!rays_satisfy_positivity())
    throw InvalidArgument("Poly.of_constraints: the system lacks the positivity constraint");
  return Poly(p);
}

void poly_minimize(poly_t& p) {
  // Converts only when exactly one system is held; an empty value (neither) and a minimised one
  // (both) are left alone.
  if (p.C && !p.F)
    cherni_minimize(Direction::con_to_ray, p.C, p.F, p.satF, p.nbeq, p.nbline);
  else if (p.F && !p.C)
    cherni_minimize(Direction::ray_to_con, p.F, p.C, p.satC, p.nbline, p.nbeq);
}

void poly_settle(poly_t& p) {
  if (!p.pending) return;
  const pending_hull& h = *p.pending;
  cherni_add_and_minimize(Direction::ray_to_con, *h.F, *h.C, *h.satF, h.nbeq, *h.otherF, p.F, p.C, p.satC, p.nbline,
                          p.nbeq);
  // Dropped so that later calls to rep() do not recompute the hull.
  p.pending.reset();
}

poly_t& Poly::rep() const {
  if (p_->pending) poly_settle(*p_);
  if (p_->order) poly_order_widening(*p_);
  return *p_;
}

void Poly::minimize() const {
  // The conversion sorts the constraints first: their order no longer shows.
  if (!p_->F) p_->order.reset();
  poly_minimize(rep());
}

int Poly::dim() const { return p_->dim; }
// A deferred hull holds both systems once read.
bool Poly::holds_constraints() const { return p_->C != nullptr || p_->pending; }
bool Poly::holds_frames() const { return p_->F != nullptr || p_->pending; }

int Poly::nbeq() const {
  minimize();
  // After minimisation a null C means the polyhedron is empty, so 0 is returned.
  return p_->C ? p_->nbeq : 0;
}

int Poly::nbline() const {
  minimize();
  return p_->F ? p_->nbline : 0;
}

int Poly::nbconstraints() const {
  minimize();
  return p_->C ? p_->C->nbrows : 0;
}

int Poly::nbframes() const {
  minimize();
  return p_->F ? p_->F->nbrows : 0;
}

std::optional<Matrix> Poly::constraints() const {
  const poly_t& p = rep();
  if (!p.C) return std::nullopt;
  return Matrix(matrix_copy(*p.C));
}

std::optional<Matrix> Poly::frames() const {
  const poly_t& p = rep();
  if (!p.F) return std::nullopt;
  return Matrix(matrix_copy(*p.F));
}

// The hull of two non-empty polyhedra is not empty: a deferred one answers without
// being computed.
int Poly::status() const {
  if (p_->F || p_->pending) return 2;
  if (!p_->C) return 1;
  return 0;
}

bool Poly::is_empty() const {
  // Held frames or a pending hull mean the polyhedron is not empty; constraints alone reveal
  // emptiness only once minimisation leaves C null.
  if (p_->F || p_->pending) return false;
  if (!p_->C) return true;
  minimize();
  return !p_->C;
}

bool Poly::is_universe() const {
  minimize();
  // The minimal universe keeps exactly the veltra_dec - 1 positivity rows.
  return p_->C && p_->C->nbrows == veltra_dec - 1;
}

void Poly::print(std::FILE* out) const { poly_print(rep(), out); }

void poly_print(const poly_t& p, std::FILE* out) {
  if (!p.C && !p.F) {
    std::fputs("empty polyhedron\n", out);
    return;
  }
  std::fprintf(out, "polyhedron of dim %d\n", p.dim);
  if (p.C) {
    std::fputs("Constraints: ", out);
    matrix_print(*p.C, out);
  }
  if (p.F) {
    std::fputs("Frames: ", out);
    matrix_print(*p.F, out);
  }
  if (p.satC) {
    std::fputs("satC: ", out);
    satmat_print(*p.satC, out);
  }
  if (p.satF) {
    std::fputs("satF: ", out);
    satmat_print(*p.satF, out);
  }
}

void poly_check_dimensions(const Poly& p1, const Poly& p2, const char* name) {
  if (p1.dim() == p2.dim()) return;
  // The raw prints of both arguments follow the message.
  char* text = nullptr;
  size_t size = 0;
  std::string output;
  // If the stream cannot be opened, the exit carries an empty output; text is freed in either
  // case.
  if (std::FILE* out = open_memstream(&text, &size)) {
    poly_print(p1.rep(), out);
    poly_print(p2.rep(), out);
    std::fclose(out);
    output.assign(text, size);
  }
  std::free(text);
  poly_exit(255, std::string("poly: Incompatible dimensions in ") + name + " function\n", output);
}

}  // namespace numeric::polyhedra
