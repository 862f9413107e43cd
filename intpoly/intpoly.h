#pragma once
// Integer convex polyhedra: constraint and frame rows of 32-bit ints, Chernikova
// conversion, polyhedron operations and cuts by one constraint. Every error throws
// intpoly::Error (its text and exit code); an overflow of the 32-bit rows is the
// error "Error: integer overflow in polyhedra computation\n", never a wrong answer.
#include "intpoly/convert.h"
#include "intpoly/core.h"
#include "intpoly/polyhedron.h"
