// The single exit of every error of the package.
#include "intpoly/core.h"

namespace intpoly {

void fail(const std::string& text, int exit_code) { throw Error(text, exit_code); }

void overflow() { fail(kOverflowText); }

}  // namespace intpoly
