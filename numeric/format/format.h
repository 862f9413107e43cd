#pragma once
// The box pretty printer of the numeric verifier.
//
// A `Formatter` lays out text in nested boxes with break hints against a right
// margin (one byte, Latin-1, is one column). Output goes to a C stream (standard
// output by default) or to a string. The format-string front end
//
//   fmt::printf("@[<v>%s@ %a@]@.", name, print_value, value);
//
// understands this markup:
//   "@["  box at the current column that packs its breaks and also breaks where
//         the next line would start further left than the current one;
//   "@[<h>" "@[<v>" "@[<hv>" "@[<hov>" "@[<b>"  horizontal, vertical, horizontal
//         or vertical, packing, and the default box; "@[<n>" or "@[<kind n>" adds
//         an indentation of n columns to the box's continuation lines;
//   "@]"  closes the innermost box (ignored when no box is open);
//   "@ "  break hint: one space or a line break; "@," cut hint: nothing or a
//         line break;
//   "@."  closes every open box, ends the line and flushes;
//   "@?"  writes out everything pending and flushes the stream (boxes stay open);
//   "@@" and "%%" a literal "@" and "%";
// and the conversions "%i" "%d" (integers), "%s" (strings), "%f" and "%.Nf"
// (fixed-point reals, six or N decimals), "%g" (general reals), "%a" (a printer
// f(Formatter&, const T&) followed by its value) and "%t" (a printer
// f(Formatter&)). Format strings are checked against their arguments at
// compile time.
//
// Standard output and its formatter must be flushed before anything is written
// to standard error: see `flush_standard_output` and `print_error`.
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace numeric::fmt {

enum class BoxKind { h, v, hv, hov, b };

class Formatter {
 public:
  // A formatter writing to a string (read it back with `str`).
  explicit Formatter(int margin = 80);
  // A formatter writing to an open C stream that it does not own.
  Formatter(std::FILE* stream, int margin);
  // Writes out whatever is still pending.
  ~Formatter();
  Formatter(const Formatter&) = delete;
  Formatter& operator=(const Formatter&) = delete;

  void open_box(BoxKind kind, int indent = 0);
  void open_box(int indent = 0) { open_box(BoxKind::b, indent); }
  void open_hbox() { open_box(BoxKind::h, 0); }
  void open_vbox(int indent = 0) { open_box(BoxKind::v, indent); }
  void open_hvbox(int indent = 0) { open_box(BoxKind::hv, indent); }
  void open_hovbox(int indent = 0) { open_box(BoxKind::hov, indent); }
  void close_box();

  void print_string(std::string_view text);
  void print_int(long long value);
  // A break hint: `width` spaces on the same line, or a line break indented by
  // the box's indentation plus `offset`.
  void print_break(int width, int offset);
  void print_space() { print_break(1, 0); }
  void print_cut() { print_break(0, 0); }
  // "@.": closes every open box, ends the line, flushes.
  void print_newline();
  // "@?": lays out everything pending and flushes; open boxes stay open. A
  // pending break hint is decided on the text seen so far; a box whose end has
  // not been seen yet counts as too long for its line.
  void flush();

  void set_margin(int margin);
  int margin() const { return margin_; }
  // Continuation lines never start further right than this column.
  void set_max_indent(int column);
  int max_indent() const { return max_indent_; }

  // The text of a string formatter, laid out as if it ended here.
  const std::string& str();

  // The system error of the first write or flush of the stream that failed
  // (0: none failed).
  int stream_error() const { return stream_error_; }

 private:
  struct Token;
  struct Scan;
  struct Box;
  void enqueue(Token token);
  void resolve(const Scan& scan);
  void resolve_top(bool is_break, int depth);
  void advance(bool everything);
  void lay_out(const Token& token);
  void new_line(int indent);
  void write(std::string_view text);
  void write_spaces(int count);
  void settle(bool final);
  void flush_stream();

  std::FILE* stream_ = nullptr;
  int stream_error_ = 0;
  std::string text_;
  int margin_;
  int max_indent_;

  std::deque<Token> queue_;
  long long first_seq_ = 0;    // sequence number of queue_.front()
  long long left_total_ = 0;   // columns laid out so far
  long long right_total_ = 0;  // columns enqueued so far
  std::vector<Scan> scan_;
  int depth_ = 0;  // boxes opened and not yet closed, on the enqueueing side

  std::vector<Box> boxes_;  // boxes being laid out; boxes_[0] is the outermost
  int column_ = 0;
  int line_indent_ = 0;     // column at which the current line started
  bool line_empty_ = true;  // nothing but the indentation on the current line
};

// Element printers for the printers of containers.
inline void print_int(Formatter& f, const int& value) { f.print_int(value); }
inline void print_string(Formatter& f, const std::string& value) { f.print_string(value); }

// The formatter of standard output, right margin 80.
Formatter& std_formatter();

// Lays out everything pending in the standard formatter and flushes standard
// output; call it before writing to standard error.
void flush_standard_output();

// Writes `text` on standard error after flushing standard output.
void print_error(std::string_view text);

namespace detail {

enum class Item { text, open, close, brk, newline, flush, conversion, end, error };

// One piece of a format string.
struct Piece {
  Item item = Item::end;
  std::string_view text;  // text, or the error message
  BoxKind kind = BoxKind::b;
  int a = 0;  // box indentation, break width, or conversion precision (-1: none)
  int b = 0;  // break offset
  char conversion = 0;
};

// Cuts a format string into pieces; shared by the compile-time check and the
// layout at run time.
class Lexer {
 public:
  constexpr explicit Lexer(std::string_view s) : s_(s) {}

  constexpr Piece next() {
    Piece p;
    if (pos_ >= s_.size()) return p;
    const char c = s_[pos_];
    if (c != '@' && c != '%') {
      std::size_t end = pos_;
      while (end < s_.size() && s_[end] != '@' && s_[end] != '%') ++end;
      p.item = Item::text;
      p.text = s_.substr(pos_, end - pos_);
      pos_ = end;
      return p;
    }
    if (pos_ + 1 >= s_.size()) return error("format string ends after '@' or '%'");
    const char d = s_[pos_ + 1];
    pos_ += 2;
    if (c == '@') {
      switch (d) {
        case '[':
          return open();
        case ']':
          p.item = Item::close;
          return p;
        case ' ':
          p.item = Item::brk;
          p.a = 1;
          return p;
        case ',':
          p.item = Item::brk;
          p.a = 0;
          return p;
        case '.':
          p.item = Item::newline;
          return p;
        case '?':
          p.item = Item::flush;
          return p;
        case '@':
          p.item = Item::text;
          p.text = s_.substr(pos_ - 1, 1);
          return p;
        default:
          return error("unknown markup after '@'");
      }
    }
    switch (d) {
      case 'i':
      case 'd':
      case 's':
      case 'f':
      case 'g':
      case 'a':
      case 't':
        p.item = Item::conversion;
        p.conversion = d;
        p.a = -1;
        return p;
      case '%':
        p.item = Item::text;
        p.text = s_.substr(pos_ - 1, 1);
        return p;
      case '.': {
        int digits = 0, precision = 0;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9' && digits < 3) {
          precision = precision * 10 + (s_[pos_] - '0');
          ++pos_;
          ++digits;
        }
        if (digits == 0 || pos_ >= s_.size() || s_[pos_] != 'f') return error("only %.Nf takes a precision");
        ++pos_;
        p.item = Item::conversion;
        p.conversion = 'f';
        p.a = precision;
        return p;
      }
      default:
        return error("unknown conversion after '%'");
    }
  }

 private:
  constexpr Piece error(std::string_view message) {
    pos_ = s_.size();
    Piece p;
    p.item = Item::error;
    p.text = message;
    return p;
  }

  constexpr Piece open() {
    Piece p;
    p.item = Item::open;
    if (pos_ >= s_.size() || s_[pos_] != '<') return p;
    std::size_t close = s_.find('>', pos_);
    if (close == std::string_view::npos) return error("box kind without '>'");
    std::string_view inside = s_.substr(pos_ + 1, close - pos_ - 1);
    pos_ = close + 1;
    std::size_t letters = 0;
    while (letters < inside.size() && inside[letters] >= 'a' && inside[letters] <= 'z') ++letters;
    std::string_view kind = inside.substr(0, letters);
    if (kind == "h")
      p.kind = BoxKind::h;
    else if (kind == "v")
      p.kind = BoxKind::v;
    else if (kind == "hv")
      p.kind = BoxKind::hv;
    else if (kind == "hov")
      p.kind = BoxKind::hov;
    else if (kind == "b" || kind.empty())
      p.kind = BoxKind::b;
    else
      return error("unknown box kind");
    std::size_t i = letters;
    if (letters > 0) {
      while (i < inside.size() && inside[i] == ' ') ++i;
    }
    int digits = 0;
    while (i < inside.size() && inside[i] >= '0' && inside[i] <= '9' && digits < 4) {
      p.a = p.a * 10 + (inside[i] - '0');
      ++i;
      ++digits;
    }
    if (i != inside.size() || (letters == 0 && digits == 0)) return error("bad box indentation");
    return p;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

template <class T>
constexpr bool is_integer_arg =
    std::integral<std::remove_cvref_t<T>> && !std::same_as<std::remove_cvref_t<T>, bool> &&
    !std::same_as<std::remove_cvref_t<T>, char> && !std::same_as<std::remove_cvref_t<T>, signed char> &&
    !std::same_as<std::remove_cvref_t<T>, unsigned char>;
template <class T>
constexpr bool is_real_arg = std::floating_point<std::remove_cvref_t<T>>;
template <class T>
constexpr bool is_string_arg = std::convertible_to<const std::remove_reference_t<T>&, std::string_view>;
template <class T>
constexpr bool is_printer_arg = std::is_invocable_v<std::remove_reference_t<T>&, Formatter&>;
template <class F, class V>
constexpr bool is_value_printer_arg =
    std::is_invocable_v<std::remove_reference_t<F>&, Formatter&, const std::remove_reference_t<V>&>;

// What each argument may stand for; the last entry is past the arguments.
struct ArgInfo {
  bool integer = false, real = false, string = false, printer = false, value_printer = false;
};

template <class... A, std::size_t... I>
consteval std::array<ArgInfo, sizeof...(A) + 1> arg_infos(std::index_sequence<I...>) {
  using T = std::tuple<A..., std::nullptr_t>;
  return {ArgInfo{is_integer_arg<A>, is_real_arg<A>, is_string_arg<A>, is_printer_arg<A>,
                  is_value_printer_arg<A, std::tuple_element_t<I + 1, T>>}...,
          ArgInfo{}};
}

// Not constexpr: reaching one of them while checking a format string at compile
// time stops the compilation with its name.
void format_string_has_bad_markup_or_conversion();
void format_conversion_does_not_match_its_argument();
void format_string_has_too_few_arguments();
void format_string_has_too_many_arguments();

template <class... A>
consteval void check(std::string_view s) {
  constexpr auto info = arg_infos<A...>(std::index_sequence_for<A...>{});
  constexpr std::size_t n = sizeof...(A);
  std::size_t k = 0;
  Lexer lexer(s);
  for (Piece p = lexer.next(); p.item != Item::end; p = lexer.next()) {
    if (p.item == Item::error) format_string_has_bad_markup_or_conversion();
    if (p.item != Item::conversion) continue;
    if (k >= n) format_string_has_too_few_arguments();
    bool ok = false;
    switch (p.conversion) {
      case 'i':
      case 'd':
        ok = info[k].integer;
        break;
      case 'f':
      case 'g':
        ok = info[k].real;
        break;
      case 's':
        ok = info[k].string;
        break;
      case 't':
        ok = info[k].printer;
        break;
      case 'a':
        ok = info[k].value_printer;
        ++k;
        break;
    }
    if (!ok) format_conversion_does_not_match_its_argument();
    ++k;
  }
  if (k != n) format_string_has_too_many_arguments();
}

// Lays out the pieces of `lexer` up to the next conversion (returned) or the end
// (a piece of kind `end`).
Piece lay_out_until_conversion(Formatter& f, Lexer& lexer);
void print_real(Formatter& f, double value, char conversion, int precision);

inline void walk(Formatter& f, Lexer& lexer) { lay_out_until_conversion(f, lexer); }

template <class A, class... R>
void walk(Formatter& f, Lexer& lexer, A& a, R&... rest);

template <class F, class V, class... R>
void walk_value_printer(Formatter& f, Lexer& lexer, F& printer, V& value, R&... rest) {
  if constexpr (is_value_printer_arg<F&, V&>) printer(f, std::as_const(value));
  walk(f, lexer, rest...);
}

template <class A, class... R>
void walk(Formatter& f, Lexer& lexer, A& a, R&... rest) {
  const Piece p = lay_out_until_conversion(f, lexer);
  if (p.conversion == 'a') {
    if constexpr (sizeof...(R) > 0) walk_value_printer(f, lexer, a, rest...);
    return;
  }
  if constexpr (is_integer_arg<A&>) {
    if constexpr (std::is_unsigned_v<std::remove_cvref_t<A>> && sizeof(A) >= sizeof(long long))
      f.print_string(std::to_string(a));
    else
      f.print_int(static_cast<long long>(a));
  } else if constexpr (is_real_arg<A&>) {
    print_real(f, static_cast<double>(a), p.conversion, p.a);
  } else if constexpr (is_string_arg<A&>) {
    f.print_string(std::string_view(a));
  } else if constexpr (is_printer_arg<A&>) {
    a(f);
  }
  walk(f, lexer, rest...);
}

}  // namespace detail

// A format string checked at compile time against the types of its arguments.
template <class... Args>
struct FormatString {
  template <class S>
  requires std::convertible_to<const S&, std::string_view>
  consteval FormatString(const S& s) : text(s) { detail::check<Args...>(text); }
  std::string_view text;
};

template <class... Args>
void fprintf(Formatter& f, FormatString<std::type_identity_t<Args>...> format, Args&&... args) {
  detail::Lexer lexer(format.text);
  detail::walk(f, lexer, args...);
}

template <class... Args>
void printf(FormatString<std::type_identity_t<Args>...> format, Args&&... args) {
  detail::Lexer lexer(format.text);
  detail::walk(std_formatter(), lexer, args...);
}

// The text laid out in a fresh string formatter of margin 80.
template <class... Args>
std::string sprintf(FormatString<std::type_identity_t<Args>...> format, Args&&... args) {
  Formatter f(80);
  detail::Lexer lexer(format.text);
  detail::walk(f, lexer, args...);
  return f.str();
}

}  // namespace numeric::fmt

// The printer is also reachable as `fmt::` from any namespace.
namespace fmt = numeric::fmt;
