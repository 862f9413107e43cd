// trandel file.ec [-opt]: writes the program of file.ec as the ta file
// "NODE.ta" in the current directory.
#include <cstdio>
#include <cstring>

#include "eclib/error.h"
#include "eclib/messages.h"
#include "eclib/pnet.h"
#include "translator/trandel.h"

namespace {
const char usage[] = "usage: trandel file.ec [-opt]\n";
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(usage, stderr);
    return 1;
  }
  bool simplify = false;
  if (argc > 2) {
    if (std::strcmp(argv[2], "-opt") != 0) {
      std::fprintf(stderr, "error: unknown option \"%s\"\n", argv[2]);
      std::fputs(usage, stderr);
      return 1;
    }
    simplify = true;
  }
  set_verbose_mode();
  return run_program([&] {
    PNetInterface net(argv[1], {.simplify = simplify, .values_only = true});
    Trandel trandel(&net);
    trandel.mark_net();
    trandel.write_ta();
    return 0;
  });
}
