// tacheck FILE.ta: exit code 0 when the file is a well-formed, well-typed ta
// program; otherwise the first error on standard error and exit code 1.
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/translator/ta_check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tacheck file.ta\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "tacheck: can't read " << argv[1] << "\n";
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string error = ta_check(text.str());
  if (error.empty()) return 0;
  std::cerr << argv[1] << ": " << error << "\n";
  return 1;
}
