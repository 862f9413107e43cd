// Sum of products: a cover of a purely Boolean BDD, the products with the top
// variable true first, then those with it false, then those without it.
#include <string>

#include "bdd/core.h"

using namespace gbdd;

namespace {

// One printing of a cover: the separator goes between products.
struct SopPrint {
  std::FILE* out;
  const GBdd::Namer& namer;
  // The first product printed clears this, so the disjunction string goes before every later
  // product but never before the first.
  bool first_product = true;

  // The product argument holds the literals chosen so far, each already followed by the
  // conjunction string when more literals will follow.
  void rec(const GBdd& g, const std::string& product) {
    const SopStrings& sop = M.sop;
    if (g == GBdd::bdd_true()) {
      if (!first_product) std::fputs(sop.disjunction, out);
      first_product = false;
      std::fputs(sop.term_prefix, out);
      std::fputs(product.c_str(), out);
      std::fputs(sop.term_suffix, out);
      return;
    }
    // A false leaf adds no product, so a whole branch that is false prints nothing.
    if (g == GBdd::bdd_false()) return;
    if (deep::stack_low()) return deep::call([&] { rec(g, product); });
    const GBdd then_part = g.then_part();
    const GBdd else_part = g.else_part();
    // Points true under both values of the top variable; they are printed later as products
    // without this variable.
    GBdd common = GBdd::bdd_and(then_part, else_part);
    // Not purely Boolean: the conjunction has reported it.
    if (common == GBdd::undefined()) return;
    const std::string name = namer(g.top_var());
    // Restricting by not-common lets each side differ from its original inside common, since those
    // points are covered by the products of common.
    GBdd t = GBdd::restrict(then_part, !common);
    GBdd e = GBdd::restrict(else_part, !common);
    // If neither side changed, then_part and else_part already cover the common points themselves,
    // so printing common too would only repeat them.
    if (t == then_part && e == else_part) common = GBdd::bdd_false();
    std::string extended = product + sop.positive_prefix + name;
    // A leaf t ends the product here: true prints it, and false drops it.
    if (!t.is_leaf()) extended += sop.conjunction;
    rec(t, extended);
    extended = product + sop.negative_prefix + name;
    if (!e.is_leaf()) extended += sop.conjunction;
    rec(e, extended);
    rec(common, product);
  }
};

}  // namespace

void GBdd::set_sop_strings(const char* true_string, const char* false_string, const char* negative_prefix,
                           const char* conjunction, const char* disjunction, const char* positive_prefix,
                           const char* term_prefix, const char* term_suffix) {
  M.sop = SopStrings{true_string, false_string,    negative_prefix, conjunction,
                     disjunction, positive_prefix, term_prefix,     term_suffix};
}

void GBdd::print_sop(const GBdd& f, std::FILE* out, const Namer& namer) {
  if (f == undefined()) {
    std::fputs("null", out);
    return;
  }
  // A constant cover has no products, which would print nothing, so the configured strings stand
  // in for it.
  if (f == bdd_true()) {
    std::fputs(M.sop.true_string, out);
    return;
  }
  if (f == bdd_false()) {
    std::fputs(M.sop.false_string, out);
    return;
  }
  SopPrint{out, namer}.rec(f, std::string());
}

void GBdd::print_sop_names(const GBdd& f, std::FILE* out, const char* const* names) {
  // names is indexed by variable number, so it must have an entry for every variable of f.
  print_sop(f, out, [names](int v) { return std::string(names[v]); });
}

void GBdd::print_sop_x(const GBdd& f) {
  print_sop(f, stdout, [](int v) {
    char name[16];
    std::snprintf(name, sizeof name, "X%d", v);
    return std::string(name);
  });
}
