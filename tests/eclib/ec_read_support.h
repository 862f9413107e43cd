// Helpers of the reading tests: parse a text into a Net, print a node to a string.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "eclib/ec_actions.h"
#include "eclib/net.h"

// An ec text written to a temporary file, removed when this goes out of scope.
struct TempEcFile {
  char name[32] = "/tmp/ec_test_XXXXXX";

  explicit TempEcFile(const std::string& text) {
    int fd = mkstemp(name);
    if (fd < 0) return;
    FILE* f = fdopen(fd, "w");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
  ~TempEcFile() { remove(name); }
  TempEcFile(const TempEcFile&) = delete;
  TempEcFile& operator=(const TempEcFile&) = delete;
};

// A Net read from a text, with its own symbol table.
struct ParsedNet {
  SymbolTable symbols;
  Net net{&symbols};
  int status = -1;  // EcParse's result

  // The network as the grammar builds it: the checks of types and clocks
  // are left to the tests of the reader as a whole.
  explicit ParsedNet(const std::string& text, int max_depth = EC_PARSER_INIT_DEPTH) {
    TempEcFile file(text);
    status = EcParse(file.name, &net, &symbols, max_depth, false);
  }

  int sym(const char* name) { return symbols.lookup("%s", name); }
  IdentInfo* info(const char* name) { return net.ident_info(sym(name)); }
  Exp* def(const char* name) { return info(name)->definition; }
};

enum class Printer { PRINT, PRINT_DEF, IPRINT };

// The text a printer writes for e (wide lines, so no automatic break).
inline std::string exp_text(Exp* e, const SymbolTable* symbols, Printer how = Printer::PRINT, int width = 10000) {
  MemoryBuffer text;
  FILE* f = open_memstream(&text.data, &text.size);
  {
    PtyStream out(f, width);
    if (how == Printer::PRINT)
      e->print(&out, symbols);
    else if (how == Printer::PRINT_DEF)
      e->print_def(&out, symbols);
    else
      e->Iprint(&out, symbols, new_mark());
  }
  return std::string(text.data, text.size);
}
