// Reads a BDD dump file and prints its roots: "NAME SIZE" per root, SIZE the
// number of nodes of the restored BDD. The reader's echo goes to standard
// error.
#include <unistd.h>

#include <cstdio>

#include "bdd/dump.h"
#include "eclib/error.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dump_check FILE.bdd\n");
    return 2;
  }
  return run_program([&] {
    const int out = dup(1);
    if (out < 0 || dup2(2, 1) < 0) return 2;
    BddRestore restore(argv[1]);
    std::fflush(stdout);
    std::FILE* result = fdopen(out, "w");
    if (!result) return 2;
    for (std::size_t i = 0; i < restore.roots.size(); i++)
      std::fprintf(result, "%s %lld\n", restore.root_names[i].c_str(), static_cast<long long>(restore.roots[i].size()));
    std::fclose(result);
    return 0;
  });
}
