// Cross-check of the streaming layout against a direct layout that knows every
// size in advance, on random box structures.
#include "numeric/format/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using numeric::fmt::BoxKind;
using numeric::fmt::Formatter;

// One token of a box program: words use `text`, breaks `width` and `offset`, opens `kind` and
// `offset`; `size` is filled only by `measure`.
struct Tok {
  enum Type { word, brk, open, close };
  explicit Tok(Type t) : type(t) {}
  Type type;
  std::string text;
  int width = 0, offset = 0;
  BoxKind kind = BoxKind::b;
  long long size = 0;
};

// Draws 1 to 40 steps: words and breaks each with chance 2 in 6, opens and closes 1 in 6; a close
// is kept only while a box is open and the rest are closed at the end, so every stream is
// balanced.
std::vector<Tok> random_tokens(std::mt19937& rng) {
  std::vector<Tok> out;
  int depth = 0;
  const int n = std::uniform_int_distribution<int>(1, 40)(rng);
  const BoxKind kinds[] = {BoxKind::h, BoxKind::v, BoxKind::hv, BoxKind::hov, BoxKind::b};
  for (int i = 0; i < n; ++i) {
    switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
      case 0:
      case 1: {
        Tok t(Tok::word);
        // A word repeats one letter, chosen by the step number modulo 26, 1 to 6 times.
        t.text = std::string(std::uniform_int_distribution<std::size_t>(1, 6)(rng), char('a' + i % 26));
        out.push_back(t);
        break;
      }
      case 2:
      case 3: {
        Tok t(Tok::brk);
        t.width = std::uniform_int_distribution<int>(0, 2)(rng);
        t.offset = std::uniform_int_distribution<int>(0, 3)(rng);
        out.push_back(t);
        break;
      }
      case 4: {
        Tok t(Tok::open);
        t.kind = kinds[std::uniform_int_distribution<int>(0, 4)(rng)];
        t.offset = std::uniform_int_distribution<int>(0, 3)(rng);
        out.push_back(t);
        ++depth;
        break;
      }
      case 5:
        if (depth > 0) {
          out.push_back(Tok(Tok::close));
          --depth;
        }
        break;
    }
  }
  for (; depth > 0; --depth) out.push_back(Tok(Tok::close));
  return out;
}

// The columns a token takes when nothing breaks: a word's length, a hint's width, zero for box
// marks.
int length(const Tok& t) { return t.type == Tok::word ? int(t.text.size()) : t.type == Tok::brk ? t.width : 0; }

// Sizes from the whole text: a box is as long as its contents, a break hint
// reaches up to the next hint of its box or the end of its box.
void measure(std::vector<Tok>& toks) {
  // `depth` counts nested opens; a box's size sums every token up to its own close, nested boxes
  // and their hints included.
  for (std::size_t i = 0; i < toks.size(); ++i) {
    if (toks[i].type == Tok::open) {
      long long size = 0;
      int depth = 0;
      for (std::size_t j = i + 1; j < toks.size(); ++j) {
        if (toks[j].type == Tok::open) ++depth;
        // A close seen at depth 0 ends the box; the post-decrement otherwise just leaves a nested
        // box.
        if (toks[j].type == Tok::close && depth-- == 0) break;
        size += length(toks[j]);
      }
      toks[i].size = size;
    } else if (toks[i].type == Tok::brk) {
      // For a hint of width 1 followed by "ab", a box holding "cd", a hint of width 1 and "e", and
      // then another hint of the same box, the size is 1+2+2+1+1 = 7.
      long long size = toks[i].width;
      int depth = 0;
      for (std::size_t j = i + 1; j < toks.size(); ++j) {
        if (toks[j].type == Tok::open) ++depth;
        if (toks[j].type == Tok::close && depth-- == 0) break;
        // A hint of the same box ends the reach; hints inside nested boxes do not.
        if (toks[j].type == Tok::brk && depth == 0) break;
        size += length(toks[j]);
      }
      toks[i].size = size;
    }
  }
}

// Takes the tokens by value because `measure` writes their sizes; the root entry is an hov box at
// indent 0 that never fits, so hints outside any box follow the hov rule.
std::string reference_layout(std::vector<Tok> toks, int margin, int max_indent) {
  measure(toks);
  struct Box {
    BoxKind kind;
    bool fits;
    int indent;
  };
  std::vector<Box> boxes{{BoxKind::hov, false, 0}};
  std::string out;
  int column = 0, line_indent = 0;
  bool line_empty = true;
  for (const Tok& t : toks) {
    // The room left is taken before the token is applied, so an open compares its whole size with
    // the room from its own column.
    const int space = margin - column;
    switch (t.type) {
      case Tok::word:
        out += t.text;
        column += int(t.text.size());
        line_empty = false;
        break;
      case Tok::open:
        // A box fits when it is not vertical and its size is at most the room left; its indent is
        // the current column plus its offset.
        boxes.push_back({t.kind, t.kind != BoxKind::v && t.size <= space, column + t.offset});
        break;
      case Tok::close:
        boxes.pop_back();
        break;
      case Tok::brk: {
        const Box& b = boxes.back();
        // The break target is capped by the formatter's maximum indentation.
        const int target = std::min(b.indent + t.offset, max_indent);
        bool breaks = false;
        switch (b.kind) {
          case BoxKind::h:
            breaks = false;
            break;
          case BoxKind::v:
            breaks = true;
            break;
          case BoxKind::hv:
            breaks = !b.fits;
            break;
          case BoxKind::hov:
            // An hov hint breaks only in a box that does not fit, after something has been printed
            // since the last break, and when its reach exceeds the room left.
            breaks = !b.fits && !line_empty && t.size > space;
            break;
          case BoxKind::b:
            // The default box also breaks when the current line starts deeper than the target, so
            // after a nested box broke to the right it can return to the left.
            breaks = !b.fits && !line_empty && (t.size > space || line_indent > target);
            break;
        }
        if (breaks) {
          // A break writes a newline and target spaces, and the line's indent and emptiness
          // restart there.
          out += "\n" + std::string(target, ' ');
          column = line_indent = target;
          line_empty = true;
        } else {
          out += std::string(t.width, ' ');
          column += t.width;
        }
        break;
      }
    }
  }
  return out;
}

// Feeds the same tokens to the streaming formatter, which has to find the sizes itself.
std::string streamed_layout(const std::vector<Tok>& toks, int margin) {
  Formatter f(margin);
  for (const Tok& t : toks) {
    switch (t.type) {
      case Tok::word:
        f.print_string(t.text);
        break;
      case Tok::brk:
        f.print_break(t.width, t.offset);
        break;
      case Tok::open:
        f.open_box(t.kind, t.offset);
        break;
      case Tok::close:
        f.close_box();
        break;
    }
  }
  return f.str();
}

TEST(FormatReference, StreamingLayoutAgreesWithDirectLayout) {
  // A fixed seed makes any failing round repeat.
  std::mt19937 rng(20261214);
  for (int round = 0; round < 3000; ++round) {
    const std::vector<Tok> toks = random_tokens(rng);
    const int margin = std::uniform_int_distribution<int>(4, 30)(rng);
    // A fresh formatter is made only to read its default maximum indentation, so both layouts use
    // the same cap.
    Formatter probe(margin);
    const std::string expected = reference_layout(toks, margin, probe.max_indent());
    // ASSERT stops at the first disagreement, and the message names the round and margin to
    // reproduce it.
    ASSERT_EQ(streamed_layout(toks, margin), expected) << "round " << round << " margin " << margin;
  }
}

}  // namespace
