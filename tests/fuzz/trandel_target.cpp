// Fuzz target: the ec-to-ta translator. Every ta text it writes must be one
// that the ta reader accepts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "eclib/ec_actions.h"
#include "eclib/error.h"
#include "eclib/pnet.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/translator/ta_check.h"
#include "translator/trandel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  EcLoadOptions options;
  options.simplify = data[0] & 1;
  const FuzzFile input(data + 1, size - 1);
  const char* file = input.name();
  try {
    PNetInterface net(file, options);
    Trandel trandel(&net);
    trandel.mark_net();
    std::string text = trandel.ta_text();
    std::string error = ta_check(text);
    if (!error.empty()) {
      std::fprintf(stderr, "ta file refused: %s\n%s", error.c_str(), text.c_str());
      std::abort();
    }
  } catch (const EcError& e) {
    fuzz_judge(e);
  }
  return 0;
}
