// Nested if/else/fi form, and the default leaf printer.
#include <cinttypes>

#include "bdd/core.h"

using namespace gbdd;

namespace {

void indent(std::FILE* out, int depth) {
  for (int i = 0; i < depth; ++i) std::fputs("|   ", out);
}

void print_rec(const GBdd& f, std::FILE* out, int depth, const GBdd::LeafPrinter& leaf_printer) {
  // Once the stack runs low, the same call is handed to deep::call instead of recursing further
  // here, so a long chain of nodes cannot exhaust the stack.
  if (deep::stack_low()) return deep::call([&] { print_rec(f, out, depth, leaf_printer); });
  indent(out, depth);
  if (f.is_leaf()) {
    leaf_printer(out, f.leaf_value());
    return;
  }
  // No node is marked as visited, so a node reached through both branches is printed once under
  // each, and the text can be far larger than the BDD.
  std::fprintf(out, "if(%d)\n", f.top_var());
  print_rec(f.then_part(), out, depth + 1, leaf_printer);
  indent(out, depth);
  std::fputs("else\n", out);
  print_rec(f.else_part(), out, depth + 1, leaf_printer);
  indent(out, depth);
  std::fputs("fi\n", out);
}

}  // namespace

void GBdd::print_if(const GBdd& f, std::FILE* out, const LeafPrinter& leaf_printer) {
  if (f == undefined()) {
    std::fputs("NULL\n", out);
    return;
  }
  print_rec(f, out, 0, leaf_printer);
}

void GBdd::print_if_stdout(const GBdd& f) { print_if(f, stdout, print_default_leaf); }

void GBdd::print_default_leaf(std::FILE* out, GBddDatum datum) {
  // Only the manager's true and false datums get names; any other datum is printed as a
  // hexadecimal integer.
  if (datum == M.true_datum)
    std::fputs("true\n", out);
  else if (datum == M.false_datum)
    std::fputs("false\n", out);
  else
    std::fprintf(out, "0x%" PRIxPTR "\n", datum);
}
