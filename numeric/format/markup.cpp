// Run-time side of the format-string front end: markup and real conversions.
#include "numeric/format/format.h"

#include <cstdio>

namespace numeric::fmt::detail {

// Hands each markup piece from the lexer straight to the formatter. It stops at the first piece
// the caller must handle: a conversion, which needs an argument, the end, or an error. That piece
// is returned unprocessed.
Piece lay_out_until_conversion(Formatter& f, Lexer& lexer) {
  for (;;) {
    const Piece p = lexer.next();
    switch (p.item) {
      case Item::text:
        f.print_string(p.text);
        break;
      case Item::open:
        f.open_box(p.kind, p.a);
        break;
      case Item::close:
        f.close_box();
        break;
      case Item::brk:
        f.print_break(p.a, p.b);
        break;
      case Item::newline:
        f.print_newline();
        break;
      case Item::flush:
        f.flush();
        break;
      case Item::conversion:
      case Item::end:
      case Item::error:
        return p;
    }
  }
}

void print_real(Formatter& f, double value, char conversion, int precision) {
  const int digits = precision < 0 ? 6 : precision;
  const bool general = conversion == 'g';
  // The length is measured first with a null buffer. 'g' ignores the precision, and any other
  // conversion prints fixed-point with `digits`; e.g. 3.14159 with precision -1 gives "3.141590",
  // n = 8.
  const int n = general ? std::snprintf(nullptr, 0, "%g", value) : std::snprintf(nullptr, 0, "%.*f", digits, value);
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  if (general)
    std::snprintf(text.data(), text.size(), "%g", value);
  else
    std::snprintf(text.data(), text.size(), "%.*f", digits, value);
  text.resize(static_cast<std::size_t>(n));
  f.print_string(text);
}

}  // namespace numeric::fmt::detail
