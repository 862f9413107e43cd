// The command line of pelmo: one ec file, "-v" for the trace, "-help" and
// "-version".
#pragma once

#include "eclib/argsmng.h"

class pelmoArgs : public ArgsMng {
 public:
  const char* ec_file = nullptr;  // null until a file name is seen

  pelmoArgs(int argc, const char* const* argv);
  // "<program> Version <version> " and the usage line, on standard error.
  void usage() const;
};
