// Fuzz target: the ec reader, normalisation (minimised or not, simplified or
// not) and the numbering of the program interface.
#include <cstddef>
#include <cstdint>

#include "eclib/error.h"
#include "eclib/pnet.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the loading options.
  EcLoadOptions options;
  options.no_minimisation = data[0] & 1;
  options.simplify = data[0] & 2;
  const FuzzFile input(data + 1, size - 1);
  const char* file = input.name();
  try {
    PNetInterface net(file, options);
    net.select_bdd_args(true);
    for (int i = 0; i < net.nb_outputs(); i++) net.type(net.output(i));
  } catch (const EcError& e) {
    fuzz_judge(e);
  }
  return 0;
}
