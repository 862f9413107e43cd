// Fuzz target: the BDD dump reader. A dump that reads without error is
// written again and read back: the same roots must come back, in the same
// order, under the same names.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bdd/dump.h"
#include "bdd/gbdd.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte is the option byte of every target; this one has none.
  std::vector<GBdd> roots;
  std::vector<std::string> names;
  try {
    std::FILE* in = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "r");
    if (!in) return 0;
    struct Closer {
      std::FILE* f;
      ~Closer() { std::fclose(f); }
    } closer{in};
    BddRestore restore(in);
    roots = restore.roots;
    names = restore.root_names;
  } catch (const EcError& e) {
    fuzz_judge(e);
    return 0;
  }
  for (const GBdd& r : roots)
    if (r == GBdd::undefined() || !r.is_boolean()) fault("a root read is not a purely Boolean BDD");
  for (const std::string& n : names)
    if (n.size() > 400) return 0;  // written back, its line could be too long to read

  char* text = nullptr;
  size_t length = 0;
  try {
    std::FILE* out = open_memstream(&text, &length);
    if (!out) return 0;
    {
      BddDump dump(out);
      for (size_t i = 0; i < roots.size(); i++) dump.add(roots[i], names[i].c_str());
      if (!dump.write()) fault("the dump of the roots read could not be written");
    }
    std::FILE* again = fmemopen(text, length, "r");
    if (!again) fault("the dump written cannot be opened");
    BddRestore restore(again);
    std::fclose(again);
    if (restore.roots != roots) fault("the roots read back differ from the roots written");
    if (restore.root_names != names) fault("the names read back differ from the names written");
  } catch (const EcError& e) {
    std::fprintf(stderr, "a dump written by the writer is refused:\n%s", e.text().c_str());
    std::abort();
  }
  std::free(text);
  return 0;
}
