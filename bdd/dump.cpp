// The BDD text dump: writer and reader.
#include "bdd/dump.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <exception>
#include <initializer_list>

#include "bdd/core.h"
#include "eclib/error.h"

using namespace gbdd;

// ---- writer -------------------------------------------------------------------

BddDump::BddDump(const char* file_name) : mark_key_(GBdd::new_mark_key()), file_name_(file_name), named_(true) {
  // The file is opened in text write mode. named_ is set above, so the destructor and write() can
  // remove this file when a dump fails.
  out_ = std::fopen(file_name, "w");
  if (!out_) throw_user_error("BddDump: can't open \"%s\"\n", file_name);
}

// A stream given here is never removed, since named_ keeps its default false.
BddDump::BddDump(std::FILE* out) : mark_key_(GBdd::new_mark_key()), out_(out) {}

BddDump::~BddDump() noexcept(false) {
  // write() has already run and has closed out_ unless it is standard output, so nothing is left
  // to do.
  if (written_) return;
  // The file is written only when no exception is in flight, because a throw from write() during
  // another exception's unwinding would terminate the program.
  if (std::uncaught_exceptions() == 0) {
    write();
    return;
  }
  // An error is passing: nothing is written, and no empty named file stays.
  if (out_ != stdout) std::fclose(out_);
  // named_ is only true for the file-name constructor, so a caller's stream is closed but never
  // removed.
  if (named_) std::remove(file_name_.c_str());
}

void BddDump::add(const GBdd& f, const char* name) {
  if (!f.is_boolean()) {
    GBdd::internal_error("BddDump::add : the bdd must be purely boolean");
    // internal_error returns when a replaced error handler returns; the root is then not added.
    return;
  }
  const std::string text = name ? name : "";
  // The root line "\"name\" index" must be read back whole.
  if (text.empty() || text.find_first_of("\"\n") != std::string::npos || text.size() + 14 > BddRestore::kMaxLine) {
    GBdd::internal_error("BddDump::add : bad root name");
    return;
  }
  roots_.push_back(Root{f, text});
}

// Node lines are written children first; the number of each (node, polarity)
// is kept as its mark under the dump's key, so shared nodes are written once
// and the other polarity of a numbered node costs one complement line.
namespace {

// Appends the decimal form of v (as "%d" writes it) at out; returns the end.
char* put_int(char* out, int v) {
  // Ten digits suffice for any 32-bit int; the sign is written separately.
  char digits[12];
  // Negating in unsigned arithmetic avoids overflow on INT_MIN: -2147483648 gives u = 2147483648.
  unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
  int n = 0;
  // The do/while writes a single 0 for v = 0. Digits come out least significant first and are
  // reversed below.
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0) *out++ = '-';
  while (n > 0) *out++ = digits[--n];
  return out;
}

// One line: the tag, then the numbers separated by blanks, then a line break.
// Dumps of large diagrams write millions of them.
void put_line(std::FILE* body, char tag, std::initializer_list<int> numbers) {
  // The callers pass at most four numbers: 1 tag + 4 × 11 characters + 3 blanks + 1 line break =
  // 49 bytes, within the 64.
  char line[64];
  char* at = line;
  *at++ = tag;
  for (int v : numbers) {
    // at == line + 1 only right after the tag, so every number but the first gets a blank before
    // it.
    if (at != line + 1) *at++ = ' ';
    at = put_int(at, v);
  }
  *at++ = '\n';
  std::fwrite(line, 1, static_cast<std::size_t>(at - line), body);
}

}  // namespace

int BddDump::number(GBddEdge g, std::FILE* body) {
  // Edges equal to M.T and M.F get the reserved indices 1 and 0 without touching any node.
  if (g == M.T) return 1;
  if (g == M.F) return 0;
  NodeCold* cold = cold_of(node_of(g));
  const int p = polarity(g);
  // This edge is already numbered in this dump. Marks stored under other keys differ from
  // mark_key_, so stale marks are ignored.
  if (cold->mark_key[p] == mark_key_) return cold->mark_value[p];
  // When deep::stack_low() reports, the same call is handed to deep::call instead of recursing
  // here.
  if (deep::stack_low()) return deep::call([&] { return number(g, body); });
  int result;
  // The other polarity of this node is numbered, so one '!' line defines this edge as its
  // complement, e.g. "!7 5" when index 5 holds the opposite polarity.
  if (cold->mark_key[1 - p] == mark_key_) {
    result = next_index_++;
    put_line(body, '!', {result, cold->mark_value[1 - p]});
  } else {
    // Children are numbered, and their lines written, before this node, so every line refers only
    // to indices already defined. For x3 alone: then is true (1), else is false (0), and the first
    // new node gives "?2 3 1 0".
    const int t = number(then_of(g), body);
    const int e = number(else_of(g), body);
    result = next_index_++;
    put_line(body, '?', {result, var_of(g), t, e});
  }
  // The mark is kept per polarity, so the complement edge later takes the '!' branch above.
  cold->mark_key[p] = mark_key_;
  cold->mark_value[p] = result;
  return result;
}

bool BddDump::write() {
  if (written_) return true;
  // written_ is set before anything can fail, so a throw from here on is not followed by a second
  // attempt in the destructor.
  written_ = true;
  // The header needs the final index count, known only after every root is numbered. The body
  // therefore goes to a temporary file first and is copied behind the header.
  std::FILE* body = std::tmpfile();
  if (!body) {
    if (out_ != stdout) std::fclose(out_);
    if (named_) std::remove(file_name_.c_str());
    throw_user_error("BddDump: can't create temporary file\n");
  }
  // Indices 0 and 1 are reserved for false and true.
  next_index_ = 2;
  for (const Root& root : roots_) {
    const int n = number(GBddAccess::edge(root.bdd), body);
    // Each root line follows the node lines of its diagram, so its index is defined when read
    // back.
    std::fprintf(body, "\"%s\" %d\n", root.name.c_str(), n);
  }
  // next_index_ is now one past the last index used, the N of "@R N"; a dump holding only
  // constants gives "@R 2".
  std::fprintf(out_, "@%d %d\n", int(roots_.size()), next_index_);
  // The body must be flushed before it is rewound and read back.
  bool ok = std::fflush(body) == 0;
  std::rewind(body);
  char buffer[8192];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, body)) > 0)
    if (std::fwrite(buffer, 1, got, out_) != got) ok = false;
  if (std::ferror(body)) ok = false;
  std::fclose(body);
  // Any failed copy, flush or close marks the write failed. A named file is then removed so no
  // partial dump stays; a stream only yields false.
  if (std::fflush(out_) != 0 || std::ferror(out_)) ok = false;
  if (out_ != stdout && std::fclose(out_) != 0) ok = false;
  if (!ok && named_) {
    std::remove(file_name_.c_str());
    throw_user_error("BddDump: can't write \"%s\"\n", file_name_.c_str());
  }
  return ok;
}

// ---- reader -------------------------------------------------------------------

namespace {

// What scanf's "%d" reads: blanks, an optional sign, digits. A number that
// does not fit an int is not read.
bool scan_int(const char*& p, int& value) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  // A sign is taken only directly before the digits, so "- 5" fails.
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  long long v = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    v = v * 10 + (*p++ - '0');
    // Accumulation stops once v passes INT_MAX + 1, so the long long never overflows. INT_MAX + 1
    // itself is let through so that -2147483648 can be read.
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  // For example, "2147483648" survives the loop but is refused here, while "-2147483648" is
  // accepted.
  if (v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// Reads count numbers after the line's first character.
bool scan_ints(const std::string& line, int* values, int count) {
  // The tag character is skipped; text after the last number read is not examined.
  const char* p = line.c_str() + 1;
  for (int i = 0; i < count; i++)
    if (!scan_int(p, values[i])) return false;
  return true;
}

}  // namespace

BddRestore::BddRestore(const char* file_name) {
  std::FILE* in = std::fopen(file_name, "r");
  if (!in) throw_user_error("BddRestore: can't open \"%s\"\n", file_name);
  struct Closer {
    std::FILE* f;
    // The file is closed however read() ends, including by an exception.
    ~Closer() { std::fclose(f); }
  } closer{in};
  read(in);
}

BddRestore::BddRestore(std::FILE* in) { read(in); }

void BddRestore::read(std::FILE* in) {
  std::string line;
  bool too_long = false;
  // pending tells whether characters follow the last line break. A final line without a line break
  // is still handled, while an end of file right after a break adds no empty line.
  bool pending = false;
  for (;;) {
    const int c = std::getc(in);
    if (c == EOF || c == '\n') {
      if (c == EOF && !pending) break;
      // Each line is echoed before it is checked, so a bad line also shows on standard output.
      std::printf("%s\n", line.c_str());
      // An overlong line is reported after its echo, which shows only its first kMaxLine
      // characters.
      if (too_long) {
        if (line[0] == '@') throw_user_error("BddRestore: bad header line:\n\"%s\"\n", line.c_str());
        throw_user_error("BddRestore: bad line:\n\"%s\"\n", line.c_str());
      }
      handle(line);
      line.clear();
      too_long = pending = false;
      if (c == EOF) break;
      continue;
    }
    pending = true;
    // Characters past kMaxLine are dropped.
    if (line.size() < kMaxLine)
      line.push_back(static_cast<char>(c));
    else
      too_long = true;
  }
}

void BddRestore::handle(const std::string& raw) {
  // A line is text: a null byte ends it, as it ends its echo.
  const std::string line = raw.substr(0, raw.find('\0'));
  // An empty line has no tag and falls to the default case.
  const char first = line.empty() ? '\0' : line[0];
  switch (first) {
    case '#':
      return;
    case '@': {
      if (header_) throw_user_error("BddRestore: header multiply defined\n");
      int v[2];
      // An N below 2 is refused because indices 0 and 1 always exist.
      if (!scan_ints(line, v, 2) || v[0] < 0 || v[1] < 2)
        throw_user_error("BddRestore: bad header line:\n\"%s\"\n", line.c_str());
      header_ = true;
      root_count = v[0];
      node_count = v[1];
      // The table restarts with only the two constants.
      nodes.clear();
      nodes.emplace(0, GBdd::bdd_false());
      nodes.emplace(1, GBdd::bdd_true());
      position_ = 0;
      return;
    }
    case '?': {
      if (!header_) throw_user_error("BddRestore: no header given\n");
      int v[4];
      // INT_MAX is what top_var gives a leaf, so it is not accepted as a variable.
      if (!scan_ints(line, v, 4) || v[1] < 0 || v[1] == INT_MAX)
        throw_user_error("BddRestore: bad line:\n\"%s\"\n", line.c_str());
      const GBdd& e = lookup(v[3]);
      const GBdd& t = lookup(v[2]);
      // ite_var accepts any variable, so v need not be smaller than the variables of t and e.
      define(v[0], GBdd::ite_var(v[1], t, e));
      return;
    }
    case '!': {
      if (!header_) throw_user_error("BddRestore: no header given\n");
      int v[2];
      if (!scan_ints(line, v, 2)) throw_user_error("BddRestore: bad line:\n\"%s\"\n", line.c_str());
      define(v[0], !lookup(v[1]));
      return;
    }
    case '"': {
      if (!header_) throw_user_error("BddRestore: no header given\n");
      const std::size_t close = line.find('"', 1);
      int index;
      const char* p = close == std::string::npos ? nullptr : line.c_str() + close + 1;
      // close == 1 means an empty name. The index is read right after the closing quote.
      if (close == std::string::npos || close == 1 || !scan_int(p, index))
        throw_user_error("BddRestore: bad line:\n\"%s\"\n", line.c_str());
      // position_ counts the root lines against the header's R.
      if (position_ >= root_count) throw_user_error("BddRestore: two much decls according to the header\n");
      roots.push_back(lookup(index));
      root_names.push_back(line.substr(1, close - 1));
      position_++;
      return;
    }
    default:
      // Unknown lines are reported and skipped, not fatal. Standard output is flushed first so the
      // report follows the line's echo.
      std::fflush(stdout);
      std::fprintf(stderr, "BddRestore: bad line format \n\"%s\"\n", line.c_str());
      return;
  }
}

const GBdd& BddRestore::lookup(int k) const {
  // The range is checked against the header's N before the table is searched.
  if (k < 0 || k >= node_count) throw_user_error("BddRestore: node index of of bounds: %d\n", k);
  auto it = nodes.find(k);
  if (it == nodes.end()) throw_user_error("BddRestore: node %d not defined\n", k);
  return it->second;
}

void BddRestore::define(int k, const GBdd& f) {
  if (k < 0 || k >= node_count) throw_user_error("BddRestore: node index of of bounds: %d\n", k);
  // Indices 0 and 1 are seeded by the header, so redefining them is refused too.
  if (nodes.count(k)) throw_user_error("BddRestore: node %d mutiply defined\n", k);
  nodes.emplace(k, f);
}

GBdd BddRestore::node(int k) const {
  auto it = nodes.find(k);
  // There is no range check here: any k that is not defined gives the undefined BDD.
  return it == nodes.end() ? GBdd::undefined() : it->second;
}
