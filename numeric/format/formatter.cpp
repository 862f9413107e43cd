// Layout of boxes and break hints.
//
// Tokens (text, box openings and closings, break hints) wait in a queue until
// their size is known: the size of a box opening is the length of the whole box,
// the size of a break hint is its width plus the length of what follows it up to
// the next break hint of the same box or the end of the box. A stack of the
// openings and hints whose size is pending ("scan stack") receives the sizes as
// the following tokens arrive. As soon as the pending material is longer than
// what is left of the line, the first token cannot fit and is laid out with an
// infinite size; tokens with a known size are laid out at once.
#include "numeric/format/format.h"

#include <algorithm>
#include <cerrno>
#include <limits>

namespace numeric::fmt {

namespace {
constexpr long long infinity = std::numeric_limits<int>::max();

int default_max_indent(int margin) { return std::max(margin - 12, margin / 2); }
}  // namespace

struct Formatter::Token {
  enum Type { text, open, close, brk };
  explicit Token(Type t) : type(t) {}
  Type type;
  long long size = 0;  // negative while unknown
  int length = 0;      // columns the token takes when nothing breaks
  int offset = 0;      // box indentation or break offset
  BoxKind kind = BoxKind::b;
  std::string chars;
};

struct Formatter::Scan {
  long long seq;    // the token
  long long total;  // right total when the token was enqueued
  int depth;        // level of the box it belongs to (a box opening: its own level)
  bool is_break;
};

struct Formatter::Box {
  BoxKind kind;
  bool fits;   // the whole box fits on the line where it starts
  int indent;  // column of its continuation lines, before the maximum applies
};

Formatter::Formatter(int margin) : margin_(margin), max_indent_(default_max_indent(margin)) {
  boxes_.push_back({BoxKind::hov, false, 0});
}

Formatter::Formatter(std::FILE* stream, int margin) : Formatter(margin) { stream_ = stream; }

Formatter::~Formatter() {
  settle(true);
  if (stream_) std::fflush(stream_);
}

void Formatter::set_margin(int margin) {
  margin_ = std::max(margin, 2);
  max_indent_ = default_max_indent(margin_);
}

void Formatter::set_max_indent(int column) { max_indent_ = std::clamp(column, 1, margin_ - 1); }

void Formatter::enqueue(Token token) {
  right_total_ += token.length;
  queue_.push_back(std::move(token));
}

void Formatter::resolve(const Scan& scan) {
  // A token already laid out with an infinite size has left the queue.
  if (scan.seq < first_seq_) return;
  Token& t = queue_[static_cast<std::size_t>(scan.seq - first_seq_)];
  if (t.size < 0) t.size = right_total_ - scan.total;
}

void Formatter::resolve_top(bool is_break, int depth) {
  if (!scan_.empty() && scan_.back().is_break == is_break && scan_.back().depth == depth) {
    resolve(scan_.back());
    scan_.pop_back();
  }
}

void Formatter::open_box(BoxKind kind, int indent) {
  ++depth_;
  scan_.push_back({first_seq_ + static_cast<long long>(queue_.size()), right_total_, depth_, false});
  Token t(Token::open);
  t.size = -1;
  t.offset = indent;
  t.kind = kind;
  enqueue(std::move(t));
}

void Formatter::close_box() {
  if (depth_ == 0) return;
  resolve_top(true, depth_);
  resolve_top(false, depth_);
  --depth_;
  enqueue(Token(Token::close));
  advance(false);
}

void Formatter::print_string(std::string_view text) {
  if (text.empty()) return;
  Token t(Token::text);
  t.length = static_cast<int>(text.size());
  t.size = t.length;
  t.chars = text;
  enqueue(std::move(t));
  advance(false);
}

void Formatter::print_int(long long value) { print_string(std::to_string(value)); }

void Formatter::print_break(int width, int offset) {
  resolve_top(true, depth_);
  scan_.push_back({first_seq_ + static_cast<long long>(queue_.size()), right_total_, depth_, true});
  Token t(Token::brk);
  t.size = -1;
  t.length = width;
  t.offset = offset;
  enqueue(std::move(t));
  advance(false);
}

// Lays out every queued token whose size is known, and the first ones of
// unknown size once they cannot fit on the rest of the line; with `everything`
// the whole queue.
void Formatter::advance(bool everything) {
  while (!queue_.empty()) {
    Token& t = queue_.front();
    if (t.size < 0) {
      if (!everything && right_total_ - left_total_ <= margin_ - column_) return;
      t.size = infinity;
    }
    lay_out(t);
    left_total_ += t.length;
    queue_.pop_front();
    ++first_seq_;
  }
}

// Lays out the whole queue. A pending break hint gets the size known so far.
// A box still open gets its length so far when the text has ended (`final`);
// in the middle of the text it is taken as too long for the line, so that its
// later hints are still decided one by one instead of all as spaces.
void Formatter::settle(bool final) {
  for (const Scan& s : scan_) {
    if (s.is_break || final) {
      resolve(s);
    } else if (s.seq >= first_seq_) {
      Token& t = queue_[static_cast<std::size_t>(s.seq - first_seq_)];
      if (t.size < 0) t.size = infinity;
    }
  }
  scan_.clear();
  advance(true);
}

void Formatter::lay_out(const Token& t) {
  const int space_left = margin_ - column_;
  switch (t.type) {
    case Token::text:
      write(t.chars);
      column_ += t.length;
      line_empty_ = false;
      break;
    case Token::open: {
      const bool fits = t.kind != BoxKind::v && t.size <= space_left;
      boxes_.push_back({t.kind, fits, column_ + t.offset});
      break;
    }
    case Token::close:
      if (boxes_.size() > 1) boxes_.pop_back();
      break;
    case Token::brk: {
      const Box& box = boxes_.back();
      const int indent = box.indent + t.offset;
      bool breaks = false;
      if (box.kind == BoxKind::h || box.fits)
        breaks = false;
      else if (box.kind == BoxKind::v || box.kind == BoxKind::hv)
        breaks = true;
      else if (line_empty_)
        breaks = false;
      else if (t.size > space_left)
        breaks = true;
      else if (box.kind == BoxKind::b)
        breaks = line_indent_ > std::min(indent, max_indent_);
      if (breaks) {
        new_line(indent);
      } else {
        write_spaces(t.length);
        column_ += t.length;
      }
      break;
    }
  }
}

void Formatter::new_line(int indent) {
  indent = std::max(0, std::min(indent, max_indent_));
  write("\n");
  write_spaces(indent);
  column_ = indent;
  line_indent_ = indent;
  line_empty_ = true;
}

void Formatter::write(std::string_view text) {
  if (stream_) {
    if (std::fwrite(text.data(), 1, text.size(), stream_) < text.size() && stream_error_ == 0) stream_error_ = errno;
  } else
    text_.append(text);
}

void Formatter::write_spaces(int count) {
  // A constant without a destructor: the standard formatter lays out what it
  // still holds from its own destructor, after other statics may be gone.
  static constexpr char spaces[] = "                                                                ";
  constexpr int block = sizeof spaces - 1;
  for (; count > 0; count -= block) write(std::string_view(spaces, static_cast<std::size_t>(std::min(count, block))));
}

void Formatter::print_newline() {
  while (depth_ > 0) close_box();
  settle(true);
  write("\n");
  column_ = 0;
  line_indent_ = 0;
  line_empty_ = true;
  flush_stream();
}

void Formatter::flush() {
  settle(false);
  flush_stream();
}

void Formatter::flush_stream() {
  if (stream_ && std::fflush(stream_) != 0 && stream_error_ == 0) stream_error_ = errno;
}

const std::string& Formatter::str() {
  settle(true);
  return text_;
}

Formatter& std_formatter() {
  static Formatter f(stdout, 80);
  return f;
}

void flush_standard_output() {
  std_formatter().flush();
  std::fflush(stdout);
}

void print_error(std::string_view text) {
  flush_standard_output();
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace numeric::fmt
