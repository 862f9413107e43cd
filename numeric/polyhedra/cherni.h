#pragma once
// Double description: the Chernikova conversion between the constraints and the
// frames of a polyhedron, with their saturation matrix, minimisation, incremental
// addition of rows and extension by new dimensions.
//
// One code serves both directions: the input system is called the constraints A
// and the system built the rays R.
#include "numeric/polyhedra/matrix.h"
#include "numeric/polyhedra/satmat.h"

#include <memory>

namespace numeric::polyhedra {

enum class Direction { con_to_ray, ray_to_con };

// Adds the constraints A[start ...] to the rays R whose first nbline rows are lines,
// keeping S (S[r] bit k set when ray r does not saturate constraint k) up to date;
// redundant inequalities are removed from A. Returns the number of lines.
int cherni_conversion(matrix_t& A, int start, matrix_t& R, satmat_t& S, int nbline);
// Gaussian elimination on the first nbeq rows; returns the rank.
int cherni_gauss(matrix_t& A, int nbeq);
void cherni_resubstitute(matrix_t& A, int rank);
// Minimises A with satA (rows = A items, bits = R items); returns the number of
// kind-0 rows, which come first.
int cherni_simplify(matrix_t& A, const matrix_t& R, satmat_t& satA);

// Full conversion of A into B. An empty result in the direction con_to_ray leaves
// A, B and satA absent and both counts 0.
void cherni_minimize(Direction dir, std::unique_ptr<matrix_t>& A, std::unique_ptr<matrix_t>& B,
                     std::unique_ptr<satmat_t>& satA, int& countA, int& countB);

// Adds the sorted rows Anew to the minimal pair (A sorted, B, satB with rows = B
// items and bits = A rows, linesB kind-0 rows of B); A, B and satB are unchanged.
void cherni_add_and_minimize(Direction dir, const matrix_t& A, const matrix_t& B, const satmat_t& satB, int linesB,
                             const matrix_t& Anew, std::unique_ptr<matrix_t>& outA, std::unique_ptr<matrix_t>& outB,
                             std::unique_ptr<satmat_t>& outSatA, int& outCountA, int& outCountB);

// Appends n columns: A only widens, B gains n unit rows of kind 0 first. satB (rows =
// B items) is computed from satA and stored when absent.
void cherni_add_dimensions(const matrix_t* A, const matrix_t* B, std::unique_ptr<satmat_t>& satB, const satmat_t* satA,
                           int n, std::unique_ptr<matrix_t>& outA, std::unique_ptr<matrix_t>& outB,
                           std::unique_ptr<satmat_t>& outSatB);

// Sets bit i of the cleared string s for every row i of F not saturating c.
void cherni_saturation_row(const matrix_t& F, const Coeff* c, word_t* s);

// Fails like the library does when a row of n columns exceeds the column limit.
void cherni_check_columns(int n);

// Fails unless a dimension extension adds at least one dimension.
void cherni_check_extension(int n);

}  // namespace numeric::polyhedra
