#include "simulator/sim_reader.h"

#include <cstdio>

#include "eclib/ec_actions.h"
#include "eclib/ec_lexer.h"

int ecsimparse(void);

int SimEcParse(const char* file_name, Net* net, SymbolTable* symbols) {
  FILE* f = fopen(file_name, "r");
  if (!f) {
    fprintf(stderr, "EcParse : Can't open file '%s'\n", file_name);
    return 1;
  }
  ecnet::SetCurrent(net, symbols);
  // Each parse fills a new network, which must receive its own declarations
  // of the conversions "int2real" and "real2int" when the program uses them.
  ecnet::need_int2real = ecnet::need_real2int = true;
  EcLexStart(f);
  int status = ecsimparse();
  fclose(f);
  ec_lex_file = nullptr;
  return status == 0 ? 0 : 1;
}
