// Layouts of small box structures at narrow margins.
#include "numeric/format/format.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using numeric::fmt::Formatter;

// One layout case: `name` labels a failure, `margin` sizes a fresh formatter and `print` writes
// into it.
struct Case {
  const char* name;
  int margin;
  std::function<void(Formatter&)> print;
  const char* expected;
};

// A new formatter per case, so no box or column state carries over between cases.
std::string lay_out(const Case& c) {
  Formatter f(c.margin);
  c.print(f);
  return f.str();
}

TEST(FormatLayout, BoxKinds) {
  // At margin 10 "aaa bbb ccc" needs 11 columns, so the hov box packs two words per line; a line
  // of exactly the margin ("aaa bbb" at 7) stays, one column less breaks; "@," is a hint of width
  // zero.
  const Case cases[] = {
      {"h never breaks", 10, [](Formatter& f) { fmt::fprintf(f, "@[<h>aaaa@ bbbb@ cccc@]"); }, "aaaa bbbb cccc"},
      {"v breaks although it fits", 80, [](Formatter& f) { fmt::fprintf(f, "@[<v>a@ b@ c@]"); }, "a\nb\nc"},
      {"v indents from its column", 80, [](Formatter& f) { fmt::fprintf(f, "x@[<v 2>a@ b@]"); }, "xa\n   b"},
      {"hv that fits", 20, [](Formatter& f) { fmt::fprintf(f, "@[<hv>aaa@ bbb@ ccc@]"); }, "aaa bbb ccc"},
      {"hv that does not fit", 10, [](Formatter& f) { fmt::fprintf(f, "@[<hv>aaa@ bbb@ ccc@]"); }, "aaa\nbbb\nccc"},
      {"hov packs", 10, [](Formatter& f) { fmt::fprintf(f, "@[<hov>aaa@ bbb@ ccc@ ddd@]"); }, "aaa bbb\nccc ddd"},
      {"hov indents continuation lines", 10, [](Formatter& f) { fmt::fprintf(f, "@[<hov 2>aaa@ bbb@ ccc@ ddd@]"); },
       "aaa bbb\n  ccc ddd"},
      {"a line may reach the margin", 7, [](Formatter& f) { fmt::fprintf(f, "@[<hov>aaa@ bbb@]"); }, "aaa bbb"},
      {"one column too many breaks", 6, [](Formatter& f) { fmt::fprintf(f, "@[<hov>aaa@ bbb@]"); }, "aaa\nbbb"},
      {"cut hint that breaks", 5, [](Formatter& f) { fmt::fprintf(f, "@[<hov>aaa@,bbb@]"); }, "aaa\nbbb"},
      {"cut hint that does not", 6, [](Formatter& f) { fmt::fprintf(f, "@[<hov>aaa@,bbb@]"); }, "aaabbb"},
      {"default box that fits", 80, [](Formatter& f) { fmt::fprintf(f, "@[<1>[1;@ @[<1>[2;@ 3]@];@ 4]@]"); },
       "[1; [2; 3]; 4]"},
      // After the inner list has broken at column 2, the outer default box
      // breaks back to column 1 although "6]" would fit; a packing box does not.
      {"default box breaks to go left", 10,
       [](Formatter& f) { fmt::fprintf(f, "@[<1>[1;@ @[<1>[2;@ 3;@ 4;@ 5]@];@ 6]@]"); }, "[1;\n [2; 3; 4;\n  5];\n 6]"},
      {"packing box stays right", 10,
       [](Formatter& f) { fmt::fprintf(f, "@[<hov 1>[1;@ @[<hov 1>[2;@ 3;@ 4;@ 5]@];@ 6]@]"); },
       "[1;\n [2; 3; 4;\n  5]; 6]"},
      {"box of hv boxes", 12, [](Formatter& f) { fmt::fprintf(f, "@[<v>head@ @[<hv>a@ b@]@ tail@]"); },
       "head\na b\ntail"},
      {"break offsets", 8,
       [](Formatter& f) {
         f.open_hovbox(1);
         f.print_string("abcd");
         // At margin 8, "abcd" plus 2 spaces plus "efgh" would need 10 columns, so the hint breaks
         // to the box indent 1 plus its offset 3, giving four spaces.
         f.print_break(2, 3);
         f.print_string("efgh");
         // Now at column 8, the second hint breaks to indent 1 plus offset 0, giving " ij".
         f.print_break(2, 0);
         f.print_string("ij");
         f.close_box();
       },
       "abcd\n    efgh\n ij"},
  };
  // The case name is streamed into the failure message.
  for (const Case& c : cases) EXPECT_EQ(lay_out(c), c.expected) << c.name;
}

TEST(FormatLayout, NestingNewlinesAndFlushes) {
  const Case cases[] = {
      {"indentation after text and a newline", 80, [](Formatter& f) { fmt::fprintf(f, "- x@.  @[<v>a@ b@]@."); },
       "- x\n  a\n  b\n"},
      {"@. closes every box", 80, [](Formatter& f) { fmt::fprintf(f, "@[<v>@[<v>a@ b@.c@ d"); }, "a\nb\nc d"},
      {"a close without open box is ignored", 80, [](Formatter& f) { fmt::fprintf(f, "a@]b@[<v>c@ d@]@]@ e"); },
       "abc\n  d e"},
      {"a close after @. is ignored", 80, [](Formatter& f) { fmt::fprintf(f, "@[<v>a@ b@.@]c@ d"); }, "a\nb\nc d"},
      {"a flush keeps the boxes open", 80, [](Formatter& f) { fmt::fprintf(f, "@[<v>a@?@ b@]"); }, "a\nb"},
      {"a flush decides a pending hint with what it knows", 10,
       [](Formatter& f) { fmt::fprintf(f, "@[<hov>aaa@ bbb@?ccccccc@]"); }, "aaa bbbccccccc"},
      {"hints after a flush are still decided one by one", 12,
       [](Formatter& f) {
         fmt::fprintf(f, "@[");
         // Each pair is 5 columns after a cut hint, then a flush; "(1,2)(1,3)" fills 10 of 12
         // columns and a third pair would need 15, so the line breaks there.
         for (int i = 2; i <= 5; ++i) fmt::fprintf(f, "@,(%i,%i)@?", 1, i);
         fmt::fprintf(f, "@]@.");
       },
       "(1,2)(1,3)\n(1,4)(1,5)\n"},
      {"a box left open at the end is measured as it is", 10, [](Formatter& f) { fmt::fprintf(f, "@[<hv>a@ b"); },
       "a b"},
      {"hints as in a set printer", 8,
       [](Formatter& f) {
         fmt::fprintf(f, "@[<1>[");
         for (int i = 1; i <= 5; ++i) {
           // "[11; 22;" fills the 8 columns exactly, so the hint before 33 breaks to the box
           // indent 1.
           if (i > 1) fmt::fprintf(f, ";@ ");
           fmt::fprintf(f, "%i", i * 11);
         }
         fmt::fprintf(f, "]@]");
       },
       "[11; 22;\n 33; 44;\n 55]"},
      {"boxes opened far right keep the maximum indentation", 20,
       [](Formatter& f) {
         // The box opens at column 10, beyond the cap of 6, so its break goes to column 6.
         f.set_max_indent(6);
         fmt::fprintf(f, "aaaaaaaaaa@[<v>x@ y@]");
       },
       "aaaaaaaaaax\n      y"},
      {"one Latin-1 byte is one column", 10,
       [](Formatter& f) { fmt::fprintf(f, "@[<hov>\xe9\xe9\xe9\xe9\xe9@ abcd@ e@]"); }, "\xe9\xe9\xe9\xe9\xe9 abcd\ne"},
      {"the graph printer's shape", 30,
       [](Formatter& f) {
         fmt::fprintf(f, "[ @[<hv>");
         // The inner hv box opens at column 9, after "[ " and "v = 1, "; its contents need 31
         // columns, more than the margin 30 allows from there, so each field goes on its own line
         // at column 9.
         fmt::fprintf(f, "v = %i, @[<hv>etiq = %s,@ succ = %s,@ pred = %s@]", 1, "x", "[2]", "[]");
         fmt::fprintf(f, ",@ ");
         fmt::fprintf(f, "v = %i, @[<hv>etiq = %s,@ succ = %s,@ pred = %s@]", 2, "y", "[]", "[1]");
         fmt::fprintf(f, ",@ @]]");
       },
       "[ v = 1, etiq = x,\n"
       "         succ = [2],\n"
       "         pred = [],\n"
       "  v = 2, etiq = y,\n"
       "         succ = [],\n"
       "         pred = [1],\n"
       "  ]"},
  };
  for (const Case& c : cases) EXPECT_EQ(lay_out(c), c.expected) << c.name;
}

}  // namespace
