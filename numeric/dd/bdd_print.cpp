// Printers of BDDs: cubes as bit strings, sums of products, and nested
// if-then-else forms with the essential literals factored out.
#include "numeric/dd/dd_core.h"

namespace numeric::Bdd {

namespace {

// nullptr marks a non-constant, letting each printer return early on constants and fall through
// otherwise.
const char* constant_text(const t& f) {
  if (is_true(f)) return "true";
  if (is_false(f)) return "false";
  return nullptr;
}

}  // namespace

void print_bits(const Dd::Sink& fmt, const t& f) {
  if (const char* c = constant_text(f)) return fmt(c);
  std::string out = "@[<v>";
  bool first = true;
  iter_cube(
      [&](const Cube& cube) {
        if (!first) out += "@ ";
        first = false;
        // Cube entries 0, 1 and 2 index "01-", 2 marking a variable absent from the cube, so
        // [1,2,0] prints "1-0".
        for (int v : cube) out += "01-"[v];
      },
      f);
  fmt(out + "@]");
}

// Cubes are joined by " +@ "; in each cube, entries equal to 2 are skipped, the others print as
// names joined by "^@,", with "!" before a 0 entry.
void print(const Dd::Namer& name, const Dd::Sink& fmt, const t& f) {
  if (const char* c = constant_text(f)) return fmt(c);
  std::string out = "@[<hov>";
  bool first_cube = true;
  iter_cube(
      [&](const Cube& cube) {
        out += first_cube ? "@[<h>" : " +@ @[<h>";
        first_cube = false;
        bool first = true;
        for (std::size_t i = 0; i < cube.size(); ++i) {
          if (cube[i] == 2) continue;
          if (!first) out += "^@,";
          first = false;
          if (cube[i] == 0) out += "!";
          out += dd_escape(name(static_cast<int>(i)));
        }
        out += "@]";
      },
      f);
  fmt(out + "@]");
}

void print_literals(const Dd::Namer& name, const Dd::Sink& fmt, const Literals& literals) {
  std::string out;
  for (std::size_t k = 0; k < literals.size(); ++k) {
    if (k > 0) out += "^@,";
    if (!literals[k].second) out += "!";
    out += dd_escape(name(literals[k].first));
  }
  // An empty literal list sends nothing to fmt.
  if (!out.empty()) fmt(out);
}

// The essential literals e of f are printed first, then the cofactor of f by e is split on its top
// variable into a recursive ITE; "^" is emitted only when both parts appear.
void print_ite(const Dd::Namer& name, const Dd::Sink& fmt, const t& f) {
  if (const char* c = constant_text(f)) return fmt(c);
  const t e = essential(f);
  const t r = Dd::cofactor(f, e);
  if (!is_true(e)) {
    fmt("@[<h>");
    print_literals(name, fmt, list_of_monome(e));
    fmt("@]");
  }
  if (!Dd::is_cst(r)) {
    if (!is_true(e)) fmt("^");
    const Inspect x = bddinspect(r);
    fmt("ITE(@[<hv>" + dd_escape(name(x.index)) + ";@,");
    print_ite(name, fmt, x.dthen);
    fmt(";@,");
    print_ite(name, fmt, x.delse);
    fmt(")@]");
  }
}

}  // namespace numeric::Bdd
