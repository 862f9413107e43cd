// A checker of ta files for the tests: tokenises the text, parses it with the
// ta grammar (sections, precedences, non-associative comparisons) and checks
// the declarations and the typing of every expression, so that a file that it
// accepts is one the numeric verifier reads.
#pragma once

#include <string>

// Empty when the text is accepted, else the first error found, as
// "line L: message".
std::string ta_check(const std::string& text);
