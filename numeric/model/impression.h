#pragma once
// The printers of variables and diagrams, within the size limits of the
// settings.
#include <string>

#include "numeric/dd/dd.h"

namespace numeric {

namespace fmt {
class Formatter;
}

namespace Impression {

std::string string_of_nvar(int column);
std::string string_of_bvar(int index);
void print_bdd(fmt::Formatter& f, const Bdd::t& b);
void print_vdd(fmt::Formatter& f, const Idd::t& d);
void print_mdd(fmt::Formatter& f, const Idd::t& d);
void print_bdd_stats(fmt::Formatter& f, const Bdd::t& b);
void print_vdd_stats(fmt::Formatter& f, const Idd::t& d);
void print_mdd_stats(fmt::Formatter& f, const Idd::t& d);

// Writes markup produced by the diagram printers.
void print_markup(fmt::Formatter& f, const std::string& markup);

}  // namespace Impression

}  // namespace numeric
