/*
 * Builds the intpoly test inputs and captures the package's side effects for comparison. error_of
 * turns a thrown intpoly::Error into a return value, and printed routes a stream writer through a
 * temporary file into a string. The system builders collect rows as std::vector<int> and pass them
 * to matrix, which checks each row against the first row's length while copying. Every built
 * system ends with a row of kind 1 whose only other non-zero entry is the constant 1.
 */
#include "tests/intpoly/util.h"

namespace polytest {

intpoly::Error error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const intpoly::Error& e) {
    return e;
  }
  // Nothing was thrown: the result has empty text and exit code -1, so a test expecting exit code
  // 2 fails instead of passing by accident.
  return intpoly::Error("", -1);
}

std::string printed(const std::function<void(std::FILE*)>& f) {
  std::FILE* tmp = std::tmpfile();
  f(tmp);
  // Flushes before rewinding so that everything f wrote is in the file when it is read back.
  std::fflush(tmp);
  std::rewind(tmp);
  std::string s;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, tmp)) > 0) s.append(buf, n);
  std::fclose(tmp);
  return s;
}

intpoly::IntMatrix matrix(const std::vector<std::vector<int>>& rows) {
  // An empty row list gives a 0 x 0 matrix; otherwise the first row fixes the column count for all
  // rows.
  const int c = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  intpoly::IntMatrix m(static_cast<int>(rows.size()), c);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(static_cast<int>(rows[i].size()), c);
    for (int j = 0; j < c; ++j) m[static_cast<int>(i)][j] = rows[i][j];
  }
  return m;
}

intpoly::IntMatrix verifier_matrix(const std::vector<Literal>& literals, int n) {
  std::vector<std::vector<int>> rows;
  for (const Literal& l : literals) {
    // A literal row has n + 3 entries: the kind, the epsilon column, the n coefficients and the
    // constant.
    std::vector<int> r(n + 3, 0);
    // Relation 0 becomes kind 0 (equality), and relations 1 and 2 become kind 1. Relation 2 also
    // puts -1 on epsilon, so L > 0 is written as L - epsilon >= 0.
    r[0] = l.relation == 0 ? 0 : 1;
    r[1] = l.relation == 2 ? -1 : 0;
    for (int j = 0; j < n; ++j) r[2 + j] = l.a[j];
    r[n + 2] = l.b;
    rows.push_back(r);
  }
  // Reuses r for the three closing rows: 1 - epsilon >= 0, then epsilon >= 0, then the sentinel,
  // which has kind 1 and constant 1.
  std::vector<int> r(n + 3, 0);
  r[0] = 1;
  r[1] = -1;
  r[n + 2] = 1;
  rows.push_back(r);
  r[1] = 1;
  r[n + 2] = 0;
  rows.push_back(r);
  r[1] = 0;
  r[n + 2] = 1;
  rows.push_back(r);
  return matrix(rows);
}

std::vector<Literal> random_literals(std::mt19937& rng, int n, int count, const std::function<int()>& draw) {
  std::vector<Literal> out;
  for (int k = 0; k < count; ++k) {
    Literal l;
    l.a.assign(n, 0);
    // Draws 1 to 3 random positions. A repeated position overwrites the earlier draw, and draw may
    // return 0, so a literal can end up with fewer non-zero terms.
    int terms = 1 + static_cast<int>(rng() % 3);
    for (int t = 0; t < terms; ++t) l.a[rng() % n] = draw();
    l.b = draw();
    l.relation = static_cast<int>(rng() % 3);
    out.push_back(l);
  }
  return out;
}

intpoly::IntMatrix hypercube(int d) {
  std::vector<std::vector<int>> rows;
  for (int i = 0; i < d; ++i) {
    // Rows have d + 2 entries: the kind, d coordinates and the constant. Each i contributes x_i >=
    // 0 and then 1 - x_i >= 0.
    std::vector<int> r(d + 2, 0);
    r[0] = 1;
    r[1 + i] = 1;
    rows.push_back(r);
    r[1 + i] = -1;
    r[d + 1] = 1;
    rows.push_back(r);
  }
  std::vector<int> s(d + 2, 0);
  s[0] = 1;
  s[d + 1] = 1;
  rows.push_back(s);
  return matrix(rows);
}

intpoly::IntMatrix cross_polytope(int d) {
  std::vector<std::vector<int>> rows;
  for (int mask = 0; mask < (1 << d); ++mask) {
    std::vector<int> r(d + 2, 0);
    r[0] = 1;
    // Bit i of the mask selects -1 on x_i, so each of the 2^d rows reads 1 + sum of (+/- x_i) >=
    // 0. For d = 2, mask 1 gives 1 - x_0 + x_1 >= 0.
    for (int i = 0; i < d; ++i) r[1 + i] = (mask >> i) & 1 ? -1 : 1;
    r[d + 1] = 1;
    rows.push_back(r);
  }
  std::vector<int> s(d + 2, 0);
  s[0] = 1;
  s[d + 1] = 1;
  rows.push_back(s);
  return matrix(rows);
}

}  // namespace polytest
