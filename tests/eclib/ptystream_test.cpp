/*
 * Checks PtyStream, a line-breaking writer that sends formatted pieces to a FILE, a named file or
 * standard output. Each printf or put_int is one piece; if it would bring the column to the width
 * or past it, a newline is written first, and a piece is never split. A newline inside a piece is
 * followed by the indentation unit repeated once per tab level, three spaces when no unit is
 * given. written captures output through open_memstream, and the death tests expect open and write
 * failures, including one seen only at the final flush, to exit with code 1 naming the file.
 */
#include "eclib/ptystream.h"
#include "tests/as_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

using testing::ExitedWithCode;

namespace {

// Runs the writer on a stream over a memory buffer and returns what it wrote.
std::string written(int width, const char* unit, const std::function<void(PtyStream&)>& writer) {
  // open_memstream sets buf and len only when the stream is flushed or closed, so they are read
  // after the PtyStream is destroyed.
  char* buf = nullptr;
  size_t len = 0;
  FILE* m = open_memstream(&buf, &len);
  {
    PtyStream s(m, width, unit);
    writer(s);
  }  // the destructor closes the memory stream
  // buf is allocated by open_memstream and must be freed by the caller; len does not count its
  // terminating null byte.
  std::string out(buf, len);
  std::free(buf);
  return out;
}

std::string slurp(const std::string& path) {
  // Reads the whole file so its exact contents, trailing indentation included, can be compared.
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(PtyStream, BreaksBeforeAPieceThatReachesTheWidth) {
  std::string a(50, 'a'), b(50, 'b');
  // The 50 a's bring the column to 50, and the b's would reach 100, past 80, so they start a new
  // line; c then brings it to 51.
  EXPECT_EQ(written(80, nullptr,
                    [&](PtyStream& s) {
                      s.printf("%s", a.c_str());
                      s.printf("%s", b.c_str());
                      s.printf("c");
                    }),
            a + "\n" + b + "c");
  // reaching the width exactly already breaks
  EXPECT_EQ(written(10, nullptr,
                    [](PtyStream& s) {
                      s.printf("12345");
                      s.printf("67890");
                    }),
            "12345\n67890");
  // 5 + 4 = 9 stays under the width 10, so no break is written.
  EXPECT_EQ(written(10, nullptr,
                    [](PtyStream& s) {
                      s.printf("12345");
                      s.printf("6789");
                    }),
            "123456789");
  // a single piece longer than the width is never cut
  EXPECT_EQ(written(10, nullptr, [](PtyStream& s) { s.printf("%s", "abcdefghijklmnop"); }), "\nabcdefghijklmnop");
}

TEST(PtyStream, ExplicitLineBreaksIndent) {
  EXPECT_EQ(written(80, nullptr,
                    [](PtyStream& s) {
                      // Indentation is written only after a newline inside a piece, so a stays at
                      // column 0 while b gets two three-space units.
                      s.tab();
                      s.tab();
                      s.printf("a\nb");
                    }),
            "a\n      b");
  // The indentation after a newline is written at once, so the untab that follows does not remove
  // the tab already written before tel.
  EXPECT_EQ(written(80, "\t",
                    [](PtyStream& s) {
                      s.printf("node\n");
                      s.tab();
                      s.printf("x;\ny;");
                      s.newline();
                      s.untab();
                      s.printf("tel\n");
                    }),
            "node\nx;\n\ty;\n\ttel\n");
}

// After an automatic break the column counts from 0, without indentation;
// after an explicit one it counts the indentation.
TEST(PtyStream, ColumnAfterBreaks) {
  EXPECT_EQ(written(12, "  ",
                    [](PtyStream& s) {
                      s.tab();
                      s.printf("abcdef\n");   // column 2
                      s.printf("ghijklmn");   // 10
                      s.printf("op");         // 12: break, column 2
                      s.printf("qrstuvwxy");  // 11
                      s.printf("z");          // 12: break
                    }),
            "abcdef\n  ghijklmn\nopqrstuvwxy\nz");
  // an empty piece at the width yields an empty line
  EXPECT_EQ(written(4, nullptr,
                    [](PtyStream& s) {
                      // abcd reaches width 4 from column 0 and gets a break first; the next piece,
                      // at column 4, breaks again before its own newline.
                      s.printf("abcd");
                      s.printf("\ne");
                    }),
            "\nabcd\n\ne");
}

TEST(PtyStream, PutInt) {
  // put_int writes one piece like printf: -12 and the comma bring the column to 5, 3456 would
  // reach 9, past 8, so it starts a line, and 7 makes 5.
  EXPECT_EQ(written(8, nullptr,
                    [](PtyStream& s) {
                      s.put_int(-12);
                      s.printf(", ");
                      s.put_int(3456);
                      s.put_int(7);
                    }),
            "-12, \n34567");
}

TEST(PtyStream, LongFormattedText) {
  std::string big(5000, 'x');
  // The 5,000-character result comes out whole after one break, as any piece longer than the width
  // does.
  EXPECT_EQ(written(80, nullptr, [&](PtyStream& s) { s.printf("<%s>%d", big.c_str(), 42); }), "\n<" + big + ">42");
}

TEST(PtyStream, UntabAtDepthZero) {
  // untab at depth 0 warns on standard error and keeps the depth at 0, so the later tab gives
  // exactly one three-space unit.
  testing::internal::CaptureStderr();
  std::string out = written(80, nullptr, [](PtyStream& s) {
    s.untab();
    EXPECT_EQ(s.depth, 0);
    s.tab();
    s.printf("a\nb");
  });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "PtyStream::untab : unbalanced untab\n");
  EXPECT_EQ(out, "a\n   b");
}

TEST(PtyStream, NamedFileAndStandardOutput) {
  char dir[] = "/tmp/ptystreamXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/out.ta";
  {
    // Closing at the end of the block leaves the indentation written after the last newline, hence
    // the three trailing spaces in the file.
    PtyStream s(path.c_str(), 80, nullptr);
    s.printf("state\n");
    s.tab();
    s.printf("x : bool;\n");
  }
  EXPECT_EQ(slurp(path), "state\nx : bool;\n   ");
  // Working inside the temporary directory makes any file named stdout appear there for the access
  // check.
  ASSERT_EQ(chdir(dir), 0);
  testing::internal::CaptureStdout();
  {
    // The name stdout selects standard output instead of creating a file, which the access check
    // below confirms.
    PtyStream s("stdout", 80, nullptr);
    s.printf("to stdout\n");
  }
  {
    // A stream built with no target also writes to standard output.
    PtyStream s(80, nullptr);
    s.printf("again\n");
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "to stdout\nagain\n");
  EXPECT_NE(access("stdout", F_OK), 0);
  unlink(path.c_str());
  ASSERT_EQ(chdir("/"), 0);
  rmdir(dir);
}

// Opening a file in a missing directory ends the program with exit code 1 and names the path.
TEST(PtyStreamDeathTest, OpenFailure) {
  EXPECT_EXIT(AS_PROGRAM(PtyStream("/nonexistent-dir/x.ta", 80, nullptr)), ExitedWithCode(1),
              "^can't open file '/nonexistent-dir/x\\.ta'\n$");
}

TEST(PtyStreamDeathTest, WriteFailureNamesTheFile) {
  // /dev/full rejects every write; std::exit(0) makes a failure that goes unreported show up as
  // the wrong exit code.
  EXPECT_EXIT(AS_PROGRAM({
                PtyStream s("/dev/full", 80, nullptr);
                s.printf("x\n");
                std::exit(0);
              }),
              ExitedWithCode(1), "^can't write file '/dev/full'\n$");
  // a failure that only shows when the buffer is flushed at the end
  EXPECT_EXIT(AS_PROGRAM({
                {
                  PtyStream s("/dev/full", 80, nullptr);
                  s.printf("x");
                }
                std::exit(0);
              }),
              ExitedWithCode(1), "^can't write file '/dev/full'\n$");
}
