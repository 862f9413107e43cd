// tarvo FILE.ta [options]: the numeric verifier.
#include <iostream>
#include <string>
#include <vector>

#include "numeric/driver.h"
#include "numeric/model/common.h"
#include "numeric/model/option.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv, argv + argc);
  try {
    // A result here, such as from bad or informational options, ends the run with that code before
    // setup.
    if (auto code = numeric::option::initialise(words, std::cerr)) return *code;
    numeric::Common::initialise();
  } catch (...) {
    // Any exception from option parsing or setup becomes the driver's exit code.
    return numeric::driver::report_uncaught();
  }
  return numeric::driver::demarrage();
}
