#include "tests/fuzz/fuzz_input.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string fuzz_file_name() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/ectools-fuzz-" + std::to_string(getpid()) + ".ec";
}

FuzzFile::FuzzFile(const uint8_t* data, size_t size) : name_(fuzz_file_name()) {
  std::FILE* f = std::fopen(name_.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();
}

FuzzFile::~FuzzFile() { unlink(name_.c_str()); }

void fuzz_judge(const EcError& e) {
  if (e.kind() != EcErrorKind::Internal) return;
  // Internal errors whose text the tools give to inputs of these kinds.
  static const char* const input_faults[] = {
      "first output is not of boolean type !",        // trandel on a non-Boolean property
      "rec_marquage: unexpected type",                // trandel on a memory of type real
      "BddConstructor: unexpected operator POWER_n",  // selvic on '**', which it does not translate
  };
  for (const char* text : input_faults)
    if (std::strstr(e.text().c_str(), text)) return;
  std::fprintf(stderr, "internal error on this input:\n%s", e.text().c_str());
  std::abort();
}
