// Conversions of the format-string front end and the output devices.
#include "numeric/format/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using numeric::fmt::Formatter;

// A printer for %a: it receives the formatter and the value passed after it, and writes the pair
// as "(1,x)".
void print_pair(Formatter& f, const std::pair<int, std::string>& p) { fmt::fprintf(f, "(%i,%s)", p.first, p.second); }

// %i also takes long long and unsigned long long, %% and @@ print one % and one @, %a takes a
// printer and its value while %t takes a printer alone, and "@." closes the box and ends the line.
TEST(FormatConversions, EveryConversion) {
  const std::string s = "str";
  const char* c = "chars";
  const long long big = LLONG_MIN;
  const unsigned long long ubig = ULLONG_MAX;
  // Each case is formatted when the array is built and compared only afterwards.
  struct Case {
    std::string got, expected;
  } cases[] = {
      {fmt::sprintf("%i|%d|%i|%d", 42, -7, big, ubig), "42|-7|-9223372036854775808|18446744073709551615"},
      {fmt::sprintf("%s|%s|%s", s, c, std::string_view("view")), "str|chars|view"},
      {fmt::sprintf("%f|%.1f|%.1f|%.0f", 1.5, 2.34, -0.06, 2.0), "1.500000|2.3|-0.1|2"},
      {fmt::sprintf("%g|%g|%g|%g", 0.0001, 1e20, 3.0, 2.5e-7), "0.0001|1e+20|3|2.5e-07"},
      {fmt::sprintf("100%% @@ home"), "100% @ home"},
      {fmt::sprintf("%a and %a", print_pair, std::make_pair(1, std::string("x")), print_pair,
                    std::make_pair(2, std::string("y"))),
       "(1,x) and (2,y)"},
      {fmt::sprintf("<%t>", [](Formatter& f) { fmt::fprintf(f, "%s", "inside"); }), "<inside>"},
      {fmt::sprintf(
           "%a", [](Formatter& f, const std::vector<int>& v) { fmt::fprintf(f, "%i", int(v.size())); },
           std::vector<int>{1, 2, 3}),
       "3"},
      {fmt::sprintf("@[<hov 2>%s@ %s@]@.", "a", "b"), "a b\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(FormatConversions, PrintersShareTheFormatterAndItsBoxes) {
  // The element printer writes into the enclosing box, which breaks as a whole.
  auto item = [](Formatter& f, const int& i) { fmt::fprintf(f, "item%i", i); };
  // At margin 12 the whole list "[item1; item2; item3]" needs 21 columns, so the hv box breaks at
  // every hint, indenting by 1 from its opening column 0.
  Formatter f(12);
  fmt::fprintf(f, "@[<hv 1>[%a;@ %a;@ %a]@]", item, 1, item, 2, item, 3);
  EXPECT_EQ(f.str(), "[item1;\n item2;\n item3]");
}

TEST(FormatConversions, StreamFormatterWritesThroughTheStream) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    // The block scope ends the formatter before `rewind`, so its destructor has written everything
    // out; at margin 10 "aaa bbb ccc" needs 11 columns and breaks before ccc.
    Formatter f(file, 10);
    fmt::fprintf(f, "@[<hov>aaa@ bbb@ ccc@]@.");
    fmt::fprintf(f, "@[<v>x@ y");  // left open: the destructor writes it out
  }
  std::rewind(file);
  std::string text;
  // Reads the temporary file back byte by byte.
  for (int ch; (ch = std::fgetc(file)) != EOF;) text += static_cast<char>(ch);
  std::fclose(file);
  EXPECT_EQ(text, "aaa bbb\nccc\nx\ny");
}

TEST(FormatConversions, StandardFormatterHasMarginEighty) { EXPECT_EQ(fmt::std_formatter().margin(), 80); }

}  // namespace
