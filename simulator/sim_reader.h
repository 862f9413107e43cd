// Reading an ec file with the simulator's grammar.
#pragma once

class Net;
class SymbolTable;

// Reads the ec file into net, interning names in symbols. Returns 0 on
// success; 1 when the file cannot be opened ("EcParse : Can't open file
// '%s'" on standard error), after a syntax error or after a stack overflow
// (their messages go to standard output).
int SimEcParse(const char* file_name, Net* net, SymbolTable* symbols);
