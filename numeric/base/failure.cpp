/*
 * Produces the printed forms of exceptions: strings quoted with escapes, and control exceptions as
 * a bare name or parenthesised argument list.
 */
#include "numeric/base/failure.h"

#include <cstdio>

namespace numeric {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  // Unsigned bytes keep 128 and above out of the control test, so they are copied unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\b':
        out += "\\b";
        break;
      default:
        if (c < 32 || c == 127) {
          char buf[8];
          // Other control bytes and DEL become a backslash and three decimal digits: byte 1 gives
          // \001.
          std::snprintf(buf, sizeof buf, "\\%03u", static_cast<unsigned>(c));
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string Control::render(const std::string& name, const std::vector<Arg>& args) {
  if (args.empty()) return name;
  std::string out = name + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    out += args[i].is_string ? numeric::quoted(args[i].text) : "_";
  }
  return out + ")";
}

}  // namespace numeric
