// Integer vectors and matrices: owned storage, deep copies, text forms.
#include <cstring>

#include "intpoly/core.h"

namespace intpoly {

namespace {

// Reads one int with "%d"; a missing or malformed number is an input error.
int read_int(std::FILE* in) {
  // fscanf returns the number of fields it converted, so end of input and a non-number both differ
  // from 1 and end with the default exit code 2.
  int v;
  if (std::fscanf(in, "%d", &v) != 1) fail("Error: bad integer in polyhedra input\n");
  return v;
}

}  // namespace

// A negative size becomes 0. make_unique_for_overwrite leaves the ints default-initialised, so
// callers must fill every value.
IntVector::IntVector(int size) : size_(size > 0 ? size : 0), values_(std::make_unique_for_overwrite<int[]>(size_)) {}

IntVector::IntVector(std::initializer_list<int> values) : IntVector(static_cast<int>(values.size())) {
  int i = 0;
  for (int v : values) values_[i++] = v;
}

// The sized constructor allocates first. memcpy is skipped for size 0, because a
// default-constructed source holds a null pointer.
IntVector::IntVector(const IntVector& o) : IntVector(o.size_) {
  if (size_ > 0) std::memcpy(values_.get(), o.values_.get(), sizeof(int) * size_);
}

// A deep temporary copy is built and then moved in, so an allocation failure leaves *this as it
// was. Self-assignment does nothing.
IntVector& IntVector::operator=(const IntVector& o) {
  if (this != &o) *this = IntVector(o);
  return *this;
}

void IntVector::free() {
  values_.reset();
  size_ = 0;
}

void IntVector::print(std::FILE* out) const {
  std::fprintf(out, "%d \n", size_);
  for (int i = 0; i < size_; ++i) std::fprintf(out, "%4d ", values_[i]);
  std::fprintf(out, "\n");
}

void IntVector::read(std::FILE* in) {
  int n = read_int(in);
  if (n < 0) fail("Error: bad integer in polyhedra input\n");
  // Values are read into a temporary that is moved in only at the end, so an input error thrown
  // midway leaves the old vector intact.
  IntVector v(n);
  for (int i = 0; i < n; ++i) v[i] = read_int(in);
  *this = std::move(v);
}

IntMatrix::IntMatrix(int rows, int columns)
    : rows_(rows > 0 ? rows : 0),
      columns_(columns > 0 ? columns : 0),
      data_(std::make_unique_for_overwrite<int[]>(static_cast<std::size_t>(rows_) * columns_)),
      row_ptr_(std::make_unique_for_overwrite<int*[]>(rows_)) {
  // Row i starts i × columns ints into one contiguous block. The offset, like the block size, is
  // formed in size_t rather than int.
  for (int i = 0; i < rows_; ++i) row_ptr_[i] = data_.get() + static_cast<std::size_t>(i) * columns_;
}

IntMatrix::IntMatrix(int rows, int columns, const int* const* values) : IntMatrix(rows, columns) {
  for (int i = 0; i < rows_; ++i)
    if (columns_ > 0) std::memcpy(row_ptr_[i], values[i], sizeof(int) * columns_);
}

IntMatrix::IntMatrix(std::initializer_list<std::initializer_list<int>> rows)
    : IntMatrix(static_cast<int>(rows.size()), rows.size() ? static_cast<int>(rows.begin()->size()) : 0) {
  int i = 0;
  for (const auto& r : rows) {
    // A row of a different length is an error, thrown after the earlier rows have already been
    // written.
    if (static_cast<int>(r.size()) != columns_) fail("Error: rows of unequal length\n");
    int j = 0;
    for (int v : r) row_ptr_[i][j++] = v;
    ++i;
  }
}

IntMatrix::IntMatrix(const IntMatrix& o) : IntMatrix(o.rows_, o.columns_) {
  for (int i = 0; i < rows_; ++i)
    if (columns_ > 0) std::memcpy(row_ptr_[i], o.row_ptr_[i], sizeof(int) * columns_);
}

IntMatrix& IntMatrix::operator=(const IntMatrix& o) {
  if (this != &o) *this = IntMatrix(o);
  return *this;
}

void IntMatrix::free() {
  data_.reset();
  row_ptr_.reset();
  rows_ = columns_ = 0;
}

void IntMatrix::print(std::FILE* out) const { print_rows(rows_, out); }

void IntMatrix::print_rows(int k, std::FILE* out) const {
  // The header always gives the full row count, even when fewer rows follow. A k larger than rows_
  // is clipped.
  std::fprintf(out, "%d %d\n", rows_, columns_);
  for (int i = 0; i < k && i < rows_; ++i) {
    for (int j = 0; j < columns_; ++j) std::fprintf(out, "%4d ", row_ptr_[i][j]);
    std::fprintf(out, "\n");
  }
}

void IntMatrix::read(std::FILE* in) {
  int r = read_int(in);
  int c = read_int(in);
  if (r < 0 || c < 0) fail("Error: bad integer in polyhedra input\n");
  IntMatrix m(r, c);
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j) m[i][j] = read_int(in);
  *this = std::move(m);
}

// Needs at least one column. Every entry is zeroed before the two ends are set.
void IntMatrix::set_sentinel(int i) {
  int* row = row_ptr_[i];
  std::memset(row, 0, sizeof(int) * columns_);
  row[0] = 1;
  row[columns_ - 1] = 1;
}

IntMatrix IntMatrix::empty_system(int columns) {
  if (columns < 3) {
    // No variable: t = 0 leaves no point.
    IntMatrix m(2, columns);
    m[0][0] = 0;
    m[0][columns - 1] = 1;
    m.set_sentinel(1);
    return m;
  }
  // x_1 = 0 and x_1 - 1 = 0 contradict each other, so no point satisfies the system. With 4
  // columns the rows are [0,1,0,0], [0,1,0,-1] and [1,0,0,1].
  IntMatrix m(3, columns);
  // The rows are zeroed first because the constructor leaves the values uninitialised.
  for (int i = 0; i < 3; ++i) std::memset(m[i], 0, sizeof(int) * columns);
  m[0][1] = 1;
  m[1][1] = 1;
  m[1][columns - 1] = -1;
  m.set_sentinel(2);
  return m;
}

}  // namespace intpoly
