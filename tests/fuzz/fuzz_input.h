// What the fuzz targets share: the input as a file the readers can open, and
// the verdict on an error that a run ended with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "eclib/error.h"

// The name of this process's input file.
std::string fuzz_file_name();

// The bytes written to a file of this process for the readers to open,
// removed when the object goes (a forked child that ends with _exit leaves it
// to its parent).
class FuzzFile {
 public:
  FuzzFile(const uint8_t* data, size_t size);
  ~FuzzFile();
  FuzzFile(const FuzzFile&) = delete;
  FuzzFile& operator=(const FuzzFile&) = delete;
  const char* name() const { return name_.c_str(); }

 private:
  std::string name_;
};

// A user error is the expected end of a hostile input; an internal error is a
// fault of the tools, except the few texts that name a fault of the input.
// Aborts on a fault, so that the fuzzer keeps the input.
void fuzz_judge(const EcError& e);
