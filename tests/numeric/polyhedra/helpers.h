#pragma once
// Small fixtures shared by the polyhedra tests.
#include "numeric/base/failure.h"
#include "numeric/polyhedra/poly_rep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace polytest {

using namespace numeric::polyhedra;
using Rows = std::vector<std::vector<long>>;

inline void init(bool strict, int maxrows = 5000, int maxcolumns = 20) {
  Polycommon::initialize(strict, maxrows, maxcolumns, 6);
}

inline Vector vec(const std::vector<long>& v) {
  Vector r = Vector::make(static_cast<int>(v.size()));
  for (size_t j = 0; j < v.size(); ++j) r.set(static_cast<int>(j), v[j]);
  return r;
}

inline Matrix mat(const Rows& rows, int columns = -1) {
  int c = columns >= 0 ? columns : (rows.empty() ? 0 : static_cast<int>(rows[0].size()));
  Matrix m = Matrix::make(static_cast<int>(rows.size()), c);
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows[i].size(); ++j) m.set(static_cast<int>(i), static_cast<int>(j), rows[i][j]);
  return m;
}

inline std::vector<long> row_of(const Coeff* q, int n) {
  std::vector<long> r(n);
  for (int j = 0; j < n; ++j) {
    EXPECT_TRUE(mpz_fits_slong_p(q + j));
    r[j] = mpz_get_si(q + j);
  }
  return r;
}

inline Rows rows_of(const matrix_t& m) {
  Rows r;
  for (int i = 0; i < m.nbrows; ++i) r.push_back(row_of(m.p[i], m.nbcolumns));
  return r;
}

inline std::vector<long> vals(const Vector& v) { return row_of(v.data(), v.length()); }

// Everything a printer writes on a stream.
template <class F>
std::string printed(F&& print) {
  char* buf = nullptr;
  size_t len = 0;
  std::FILE* f = open_memstream(&buf, &len);
  print(f);
  std::fclose(f);
  std::string s(buf, len);
  std::free(buf);
  return s;
}

// How a call stops the library: its exit status and message ({-1, ""} when it
// returns), with the raw prints that go to standard output.
struct Stop {
  int status = -1;
  std::string message;
  std::string output;
  Stop() = default;
  Stop(int s, std::string m, std::string o = {}) : status(s), message(std::move(m)), output(std::move(o)) {}
  bool operator==(const Stop&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Stop& s) {
  return os << "{" << s.status << ", \"" << s.message << "\", \"" << s.output << "\"}";
}
template <class F>
Stop stop_of(F&& f) {
  try {
    f();
  } catch (const numeric::LibraryExit& e) {
    return {e.status(), e.message(), e.output()};
  }
  return {};
}

// The text of the internal failure a call ends in ("" when it returns).
template <class F>
std::string internal_failure_of(F&& f) {
  try {
    f();
  } catch (const numeric::Failure& e) {
    return e.text();
  }
  return "";
}

// Set bits of a saturation row, as indices.
inline std::vector<int> bits_of(const word_t* s, int nbits) {
  std::vector<int> r;
  for (int k = 0; k < nbits; ++k)
    if (bitstring_get(s, bitindex_init(k))) r.push_back(k);
  return r;
}

}  // namespace polytest
