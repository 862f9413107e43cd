// Sideways tree: the then branch above its variable, the else branch below.
#include <string>

#include "bdd/core.h"

using namespace gbdd;

namespace {

void print_leaf_line(const GBdd& f, std::FILE* out, const std::string& prefix, bool child,
                     const GBdd::LeafPrinter& leaf_printer) {
  std::fputs(prefix.c_str(), out);
  if (child) std::fputs("|- ", out);
  leaf_printer(out, f.leaf_value());
}

// prefix is shared by the whole walk; each call restores it to its entry length before it returns.
// is_then and is_else tell which side of its parent this node hangs from; both are false only at
// the root.
void print_rec(const GBdd& f, std::FILE* out, std::string& prefix, bool is_then, bool is_else,
               const GBdd::LeafPrinter& leaf_printer) {
  if (deep::stack_low()) return deep::call([&] { print_rec(f, out, prefix, is_then, is_else, leaf_printer); });
  if (f.is_leaf()) {
    print_leaf_line(f, out, prefix, is_then || is_else, leaf_printer);
    return;
  }
  const std::size_t length = prefix.size();
  // The column added here carries this node's own connector. A then child's connector runs down to
  // its parent, so the lines of its then subtree, printed above it, leave the column blank.
  if (is_then)
    prefix += "   ";
  else if (is_else)
    prefix += "|  ";
  print_rec(f.then_part(), out, prefix, true, false, leaf_printer);
  prefix.resize(length);
  std::fputs(prefix.c_str(), out);
  if (is_then || is_else) std::fputs("|- ", out);
  std::fprintf(out, "%d\n", f.top_var());
  // Below the node, the rule flips: a then child's connector passes through its else subtree on
  // its way down, while an else child's connector has already reached its parent.
  if (is_then)
    prefix += "|  ";
  else if (is_else)
    prefix += "   ";
  print_rec(f.else_part(), out, prefix, false, true, leaf_printer);
  prefix.resize(length);
}

}  // namespace

void GBdd::print_tree(const GBdd& f, std::FILE* out, const LeafPrinter& leaf_printer) {
  if (f == undefined()) {
    std::fputs("NULL\n", out);
    return;
  }
  std::string prefix;
  print_rec(f, out, prefix, false, false, leaf_printer);
}

void GBdd::print_tree_stdout(const GBdd& f) { print_tree(f, stdout, print_default_leaf); }
