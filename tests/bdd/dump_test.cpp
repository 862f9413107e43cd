// The BDD text dump: exact files, round trips through the reader, and the
// reader's refusals of malformed files.
#include "bdd/dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/as_program.h"
#include "tests/bdd/bdd_test_util.h"

using namespace bddtest;

namespace {

GBdd x(int v) { return GBdd::ithvar(v); }

// The text of a dump of the given roots.
std::string dump_text(const std::vector<std::pair<GBdd, const char*>>& roots) {
  // The dump is destroyed at the end of the block, before data and size are read.
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  {
    BddDump dump(out);
    for (const auto& [f, name] : roots) dump.add(f, name);
    EXPECT_TRUE(dump.write());
  }
  std::string text(data, size);
  std::free(data);
  return text;
}

// Reads the text; what the reader echoes goes to *echo when given.
struct Restored {
  std::vector<GBdd> roots;
  std::vector<std::string> names;
};
// The reader echoes every line it reads, so stdout is captured around it; roots and names are
// copied out before the reader is destroyed.
Restored restore_text(const std::string& text, std::string* echo = nullptr) {
  std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  ::testing::internal::CaptureStdout();
  Restored r;
  {
    BddRestore restore(in);
    r.roots = restore.roots;
    r.names = restore.root_names;
  }
  std::string printed = ::testing::internal::GetCapturedStdout();
  if (echo) *echo = printed;
  std::fclose(in);
  return r;
}

TEST(BddDump, ExactFiles) {
  const GBdd f = GBdd::bdd_and(x(0), x(1));
  // Expected texts: an "@roots nodes" header, node 0 false and 1 true, "?id var high low" nodes,
  // "!id node" complements, and "\"name\" node" roots. For x0 and x1, node 2 is var 1 with high 1
  // and low 0, node 3 is var 0 with high 2, and the header counts 4 nodes.
  const struct {
    const char* what;
    std::vector<std::pair<GBdd, const char*>> roots;
    const char* text;
  } cases[] = {
      {"x0 and x1", {{f, "x"}}, "@1 4\n?2 1 1 0\n?3 0 2 0\n\"x\" 3\n"},
      {"true alone", {{GBdd::bdd_true(), "x"}}, "@1 2\n\"x\" 1\n"},
      {"false alone", {{GBdd::bdd_false(), "no"}}, "@1 2\n\"no\" 0\n"},
      {"no root", {}, "@0 2\n"},
      {"f then not f", {{f, "f"}, {!f, "g"}}, "@2 5\n?2 1 1 0\n?3 0 2 0\n\"f\" 3\n!4 3\n\"g\" 4\n"},
      {"same bdd twice", {{f, "a"}, {f, "b"}}, "@2 4\n?2 1 1 0\n?3 0 2 0\n\"a\" 3\n\"b\" 3\n"},
      // The complemented child is numbered as a node of its own polarity.
      {"not x0 and x1", {{!f, "n"}}, "@1 4\n?2 1 0 1\n?3 0 2 1\n\"n\" 3\n"},
      // A node met under both polarities: one node line, one complement line.
      {"x0 xor x1", {{GBdd::bdd_xor(x(0), x(1)), "p"}}, "@1 5\n?2 1 0 1\n!3 2\n?4 0 2 3\n\"p\" 4\n"},
      {"names with blanks", {{x(7), "a b"}}, "@1 3\n?2 7 1 0\n\"a b\" 2\n"},
      {"large variable index", {{x(1234567890), "v"}}, "@1 3\n?2 1234567890 1 0\n\"v\" 2\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump_text(c.roots), c.text) << c.what;
}

// Numbers of several digits, against the lines written by printf.
TEST(BddDump, ManyDigits) {
  // Conjunction of x120, x110, down to x0, built from the bottom: node 2 is x120 over true, each
  // next node has the previous one as its high child, and 13 variables give nodes 2 to 14 and a
  // header count of 15.
  GBdd all = GBdd::bdd_true();
  for (int v = 120; v >= 0; v -= 10) all = GBdd::bdd_and(x(v), all);
  std::string expected = "@1 15\n";
  char line[64];
  for (int i = 2, v = 120; v >= 0; i++, v -= 10) {
    std::snprintf(line, sizeof line, "?%d %d %d 0\n", i, v, i == 2 ? 1 : i - 1);
    expected += line;
  }
  expected += "\"all\" 14\n";
  EXPECT_EQ(dump_text({{all, "all"}}), expected);
}

TEST(BddDump, NamedFileAndEcho) {
  const GBdd f = GBdd::bdd_or(x(2), GBdd::bdd_and(x(0), !x(5)));
  const std::string path = ::testing::TempDir() + "dump_test_named.bdd";
  {
    // BddDump writes when destroyed at the end of the block, so the file is complete before it is
    // read.
    BddDump dump(path.c_str());
    dump.add(f, "f");
    dump.add(!f, "not f");
  }  // written when destroyed
  ::testing::internal::CaptureStdout();
  {
    BddRestore restore(path.c_str());
    ASSERT_EQ(restore.roots.size(), 2u);
    EXPECT_EQ(restore.roots[0], f);
    EXPECT_EQ(restore.roots[1], !f);
    EXPECT_EQ(restore.root_names[1], "not f");
    // The last node number is the root of not f, written last.
    EXPECT_EQ(restore.node(restore.node_count - 1), !f);
  }
  const std::string echo = ::testing::internal::GetCapturedStdout();
  // The echo must equal the text of the same dump, line for line.
  EXPECT_EQ(echo, dump_text({{f, "f"}, {!f, "not f"}}));
  std::remove(path.c_str());
}

// Random functions and sets of roots come back as the same edges, in order,
// and the reader echoes the file line by line.
TEST(BddDump, RandomRoundTrips) {
  std::mt19937 rng(12);
  for (int round = 0; round < 60; ++round) {
    const int n = 1 + int(rng() % 9);
    std::vector<std::pair<GBdd, const char*>> roots;
    static const char* const names[] = {"a", "b", "c", "d", "e"};
    const int count = int(rng() % 5) + 1;
    for (int i = 0; i < count; ++i) {
      GBdd f = bdd_of(random_boolean(rng, n));
      // A shift of up to 39 moves the variables as high as 47.
      if (rng() % 3 == 0) f = GBdd::shift(f, int(rng() % 40));
      // Some later roots are the negation of the first, so the same nodes appear under both
      // polarities.
      roots.emplace_back(rng() % 4 == 0 && i > 0 ? !roots[0].first : f, names[i]);
    }
    const std::string text = dump_text(roots);
    // The roots are still held in the vector across this collection, so the edges read back must
    // equal them.
    GBdd::garbage_collect();
    std::string echo;
    Restored r = restore_text(text, &echo);
    EXPECT_EQ(echo, text);
    ASSERT_EQ(r.roots.size(), roots.size());
    for (std::size_t i = 0; i < roots.size(); ++i) {
      EXPECT_EQ(r.roots[i], roots[i].first) << "round " << round << " root " << i;
      EXPECT_EQ(r.names[i], roots[i].second);
    }
    // A second dump takes a new mark key: the marks of the first do no harm.
    EXPECT_EQ(dump_text(roots), text);
  }
}

// Lines starting with # are skipped silently; an unknown line such as %what, or an empty one, is
// reported on stderr and ignored.
TEST(BddRestore, CommentsAndUnknownLines) {
  const std::string text =
      "# first\n@1 4\n# between\n?2 1 1 0\n%what\n?3 0 2 0\n\n\"x\" 3\n# last, without a line break";
  ::testing::internal::CaptureStderr();
  Restored r = restore_text(text);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "BddRestore: bad line format \n\"%what\"\nBddRestore: bad line format \n\"\"\n");
  ASSERT_EQ(r.roots.size(), 1u);
  EXPECT_EQ(r.roots[0], GBdd::bdd_and(x(0), x(1)));
  // The roots announced need not all be there; a last line without a line
  // break counts.
  r = restore_text("@3 3\n?2 4 0 1\n\"y\" 2");
  ASSERT_EQ(r.roots.size(), 1u);
  EXPECT_EQ(r.roots[0], !x(4));
}

// Puts a backslash before each regex metacharacter so that the message is matched literally
// between ^ and $.
std::string escaped(const std::string& text) {
  std::string r;
  for (char c : text) {
    if (std::string(".[]{}()\\*+?^$|").find(c) != std::string::npos) r += '\\';
    r += c;
  }
  return r;
}

TEST(BddRestore, MalformedFiles) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string long_name(600, 'n');
  // The last three cases expect the line in the message cut to its first 511 characters, quote
  // included.
  const std::string long_line = "?2 0 1 0" + std::string(520, ' ');
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"?2 0 1 0\n", "BddRestore: no header given\n"},
      {"!2 1\n", "BddRestore: no header given\n"},
      {"\"x\" 1\n", "BddRestore: no header given\n"},
      {"@1 3\n@1 3\n", "BddRestore: header multiply defined\n"},
      {"@1\n", "BddRestore: bad header line:\n\"@1\"\n"},
      {"@a b\n", "BddRestore: bad header line:\n\"@a b\"\n"},
      {"@1 1\n", "BddRestore: bad header line:\n\"@1 1\"\n"},
      {"@-1 3\n", "BddRestore: bad header line:\n\"@-1 3\"\n"},
      {"@1 99999999999\n", "BddRestore: bad header line:\n\"@1 99999999999\"\n"},
      {"@1 3\n?2 0 1\n", "BddRestore: bad line:\n\"?2 0 1\"\n"},
      {"@1 3\n?2 -1 1 0\n", "BddRestore: bad line:\n\"?2 -1 1 0\"\n"},
      {"@1 3\n?2 2147483647 1 0\n", "BddRestore: bad line:\n\"?2 2147483647 1 0\"\n"},
      {"@1 3\n!2\n", "BddRestore: bad line:\n\"!2\"\n"},
      {"@1 4\n?2 0 3 0\n", "BddRestore: node 3 not defined\n"},
      {"@1 4\n?2 0 1 3\n", "BddRestore: node 3 not defined\n"},
      {"@1 4\n?2 0 9 0\n", "BddRestore: node index of of bounds: 9\n"},
      {"@1 4\n?2 0 1 -1\n", "BddRestore: node index of of bounds: -1\n"},
      {"@1 4\n?4 0 1 0\n", "BddRestore: node index of of bounds: 4\n"},
      {"@1 4\n?-2 0 1 0\n", "BddRestore: node index of of bounds: -2\n"},
      {"@1 4\n!2 7\n", "BddRestore: node index of of bounds: 7\n"},
      {"@1 4\n!3 2\n", "BddRestore: node 2 not defined\n"},
      {"@1 4\n?1 0 1 0\n", "BddRestore: node 1 mutiply defined\n"},
      {"@1 4\n?2 0 1 0\n!2 2\n", "BddRestore: node 2 mutiply defined\n"},
      {"@1 4\n\"x\" 4\n", "BddRestore: node index of of bounds: 4\n"},
      {"@1 4\n\"x\" 3\n", "BddRestore: node 3 not defined\n"},
      {"@1 2\n\"x 1\n", "BddRestore: bad line:\n\"\"x 1\"\n"},
      {"@1 2\n\"\" 1\n", "BddRestore: bad line:\n\"\"\" 1\"\n"},
      {"@1 2\n\"x\"\n", "BddRestore: bad line:\n\"\"x\"\"\n"},
      {"@1 2\n\"x\" 1\n\"y\" 0\n", "BddRestore: two much decls according to the header\n"},
      {"@0 2\n\"x\" 1\n", "BddRestore: two much decls according to the header\n"},
      {std::string("@1 2\n\"sh\0ared\" 1\n", 17), "BddRestore: bad line:\n\"\"sh\"\n"},
      {"@1 2\n" + long_line + "\n", "BddRestore: bad line:\n\"" + long_line.substr(0, 511) + "\"\n"},
      {"@1 2\n\"" + long_name + "\" 1\n", "BddRestore: bad line:\n\"\"" + long_name.substr(0, 510) + "\"\n"},
      {"@1 2" + std::string(600, ' ') + "\n", "BddRestore: bad header line:\n\"@1 2" + std::string(507, ' ') + "\"\n"},
  };
  for (const auto& c : cases) {
    // Each case runs in a child the way a program's main runs its work, with stdout sent to
    // /dev/null; the child must exit with code 1, and its stderr must be exactly the message.
    EXPECT_EXIT(AS_PROGRAM({
                  std::FILE* in = fmemopen(const_cast<char*>(c.text.data()), c.text.size(), "r");
                  std::freopen("/dev/null", "w", stdout);  // the echo is not what is checked
                  BddRestore restore(in);
                }),
                ::testing::ExitedWithCode(1), "^" + escaped(c.message) + "$")
        << c.text;
  }
}

TEST(BddDump, RefusalsAndUnopenableFiles) {
  GTEST_FLAG_SET(death_test_style, "fast");
  // mt has a leaf other than true and false, which add refuses just as it refuses the undefined
  // BDD.
  const GBdd mt = GBdd::ite_var(2, GBdd::leaf(0x1000), GBdd::bdd_true());
  const struct {
    std::function<void()> run;
    std::string message;
  } cases[] = {
      {[] { BddRestore("/nonexistent-dir/in.bdd"); }, "BddRestore: can't open \"/nonexistent-dir/in.bdd\"\n"},
      {[] { BddDump("/nonexistent-dir/out.bdd"); }, "BddDump: can't open \"/nonexistent-dir/out.bdd\"\n"},
      {[mt] { BddDump(stdout).add(mt, "x"); }, "Internal Error :\nBddDump::add : the bdd must be purely boolean\n"},
      {[] { BddDump(stdout).add(GBdd::undefined(), "x"); },
       "Internal Error :\nBddDump::add : the bdd must be purely boolean\n"},
      {[] { BddDump(stdout).add(x(1), "a\"b"); }, "Internal Error :\nBddDump::add : bad root name\n"},
      {[] { BddDump(stdout).add(x(1), "a\nb"); }, "Internal Error :\nBddDump::add : bad root name\n"},
      {[] { BddDump(stdout).add(x(1), ""); }, "Internal Error :\nBddDump::add : bad root name\n"},
      {[] { BddDump(stdout).add(x(1), std::string(600, 'n').c_str()); },
       "Internal Error :\nBddDump::add : bad root name\n"},
  };
  for (const auto& c : cases)
    EXPECT_EXIT(AS_PROGRAM(c.run()), ::testing::ExitedWithCode(1), "^" + escaped(c.message) + "$") << c.message;
}

// The longest name the writer accepts is read back.
TEST(BddDump, LongestNameIsReadBack) {
  // Grows the name one character at a time from 400 until add refuses it; every accepted length
  // must read back whole, and the limit must lie above 480.
  std::string name(400, 'n');
  for (;; name.push_back('n')) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    // With a handler that does nothing, a refused add is detected by its text on stderr rather
    // than by the process ending.
    GBdd::set_error_handler([] {});
    ::testing::internal::CaptureStderr();
    {
      BddDump dump(out);
      dump.add(GBdd::bdd_true(), name.c_str());
    }
    const bool refused = !::testing::internal::GetCapturedStderr().empty();
    // The default handler comes back before the text is read, so a refusal inside restore_text
    // ends the test as usual.
    GBdd::set_error_handler(nullptr);
    std::string text(data, size);
    std::free(data);
    if (refused) break;
    Restored r = restore_text(text);
    ASSERT_EQ(r.names.size(), 1u);
    EXPECT_EQ(r.names[0], name);
  }
  EXPECT_GT(name.size(), 480u);
}

}  // namespace
