// What the fuzz targets share: the input as a file the readers can open, and
// the verdict on an error that a run ended with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "eclib/error.h"

// Writes the bytes to a file of this process and returns its name.
const char* fuzz_file(const uint8_t* data, size_t size);

// A user error is the expected end of a hostile input; an internal error is a
// fault of the tools, except the few texts that name a fault of the input.
// Aborts on a fault, so that the fuzzer keeps the input.
void fuzz_judge(const EcError& e);
