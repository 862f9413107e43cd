#pragma once
// Storage of GMP's limb arrays. Nearly every coefficient of a polyhedron fits one
// or two limbs, and every row copy allocates one array per non-zero coefficient:
// small arrays are taken from per-size free lists carved out of one reserved
// address range, so that allocating and releasing them is a few instructions.
// Larger arrays, and any array that did not come from the range, go to the
// allocation functions that GMP had before.
#include <cstddef>

namespace numeric::polyhedra {

// Installs the limb storage as GMP's memory functions, once per process; later
// calls do nothing. Not installed in sanitizer builds (the sanitizer then keeps
// checking every array), nor when the range cannot be reserved.
void limbs_install();

// Whether the limb storage serves GMP's allocations.
bool limbs_installed();

// Largest array size (in bytes) taken from the free lists.
constexpr std::size_t kLimbsLargest = 32;

}  // namespace numeric::polyhedra
