// Exact outputs of the printers.
#include <gtest/gtest.h>

#include <cinttypes>
#include <regex>

#include "tests/bdd/bdd_test_util.h"

using namespace bddtest;

namespace {

// Runs print while gtest captures standard output and returns all it wrote; CaptureStdout must
// start before the call and GetCapturedStdout ends the capture, so only stdout writes are seen.
std::string stdout_of(const std::function<void()>& print) {
  ::testing::internal::CaptureStdout();
  print();
  return ::testing::internal::GetCapturedStdout();
}

// Formats a datum as the listings show default leaves: "0x" and lowercase hex digits without
// padding; 32 bytes hold the prefix and every digit of a pointer-width value.
std::string hex(GBddDatum d) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%" PRIxPTR, d);
  return text;
}

// Ends its own line: the expected trees hold exactly one line feed after "goto N", so the tree and
// if printers add none after a leaf.
const GBdd::LeafPrinter goto_leaf = [](std::FILE* out, GBddDatum d) {
  std::fprintf(out, "goto %d\n", static_cast<int>(d));
};

GBdd x(int v) { return GBdd::ithvar(v); }

// A then branch prints above its variable, three spaces deeper per level, and an else branch below
// it behind "|- ". For x1 and x2 the root is 1, its then branch is node 2 with true above and
// false below, and its else branch is false.
TEST(PrintTree, ThenAboveElseBelow) {
  const GBdd f = GBdd::bdd_and(x(1), x(2));
  EXPECT_EQ(stdout_of([&] { GBdd::print_tree_stdout(f); }),
            "   |- true\n"
            "|- 2\n"
            "|  |- false\n"
            "1\n"
            "|- false\n");
  // Else branches nest with bars; complements are carried down.
  const GBdd g = !GBdd::bdd_and(x(1), GBdd::bdd_or(x(2), x(3)));
  // The then branch of 1 is !(x2 or x3), so node 2 shows false above, and its else branch !x3
  // nests under "|  " as node 3, false above and true below.
  EXPECT_EQ(stdout_of([&] { GBdd::print_tree_stdout(g); }),
            "   |- false\n"
            "|- 2\n"
            "|  |  |- false\n"
            "|  |- 3\n"
            "|     |- true\n"
            "1\n"
            "|- true\n");
}

TEST(PrintTree, LeavesUndefinedAndLeafPrinters) {
  // A lone leaf prints with no prefix, and an undefined diagram prints NULL.
  EXPECT_EQ(printed([](std::FILE* out) { GBdd::print_tree(GBdd::bdd_true(), out, GBdd::print_default_leaf); }),
            "true\n");
  EXPECT_EQ(printed([](std::FILE* out) { GBdd::print_tree(GBdd::undefined(), out, GBdd::print_default_leaf); }),
            "NULL\n");
  const GBdd f = GBdd::ite_var(0, GBdd::leaf(3), GBdd::leaf(5));
  EXPECT_EQ(printed([&](std::FILE* out) { GBdd::print_tree(f, out, goto_leaf); }),
            "|- goto 3\n"
            "0\n"
            "|- goto 5\n");
  // A datum filling sixteen hex digits checks that the default leaf printer writes the full width.
  const GBddDatum wide = static_cast<GBddDatum>(0xfedcba9876543210ULL);
  EXPECT_EQ(printed([&](std::FILE* out) { GBdd::print_tree(GBdd::leaf(wide), out, GBdd::print_default_leaf); }),
            "0xfedcba9876543210\n");
}

// Built from the bottom, so variable 0 is the root. The true leaf is on the top line under 599
// three-space indents, and each of the 600 variables adds its own line and an else line for false:
// 1201 lines.
TEST(PrintTree, DeepDiagramsDoNotOverflow) {
  GBdd chain = GBdd::bdd_true();
  for (int v = 599; v >= 0; --v) chain = GBdd::bdd_and(x(v), chain);
  const std::string text = printed([&](std::FILE* out) { GBdd::print_tree(chain, out, GBdd::print_default_leaf); });
  std::string first_line;
  for (int i = 0; i < 599; ++i) first_line += "   ";
  first_line += "|- true\n";
  EXPECT_EQ(text.substr(0, first_line.size()), first_line);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 * 600 + 1);
}

TEST(PrintIf, NestedForm) {
  const GBdd f = GBdd::bdd_and(x(1), x(2));
  // if(v), the then branch, else, the else branch and fi each take a line, and every nested line
  // is prefixed by "|   ".
  EXPECT_EQ(stdout_of([&] { GBdd::print_if_stdout(f); }),
            "if(1)\n"
            "|   if(2)\n"
            "|   |   true\n"
            "|   else\n"
            "|   |   false\n"
            "|   fi\n"
            "else\n"
            "|   false\n"
            "fi\n");
  EXPECT_EQ(printed([](std::FILE* out) { GBdd::print_if(GBdd::undefined(), out, GBdd::print_default_leaf); }),
            "NULL\n");
  // A leaf at the root prints only the leaf printer's text, without an if frame.
  EXPECT_EQ(printed([](std::FILE* out) { GBdd::print_if(GBdd::leaf(9), out, goto_leaf); }), "goto 9\n");
  const GBdd g = GBdd::ite_var(4, GBdd::leaf(0x1000), GBdd::bdd_false());
  EXPECT_EQ(printed([&](std::FILE* out) { GBdd::print_if(g, out, GBdd::print_default_leaf); }),
            "if(4)\n"
            "|   0x1000\n"
            "else\n"
            "|   false\n"
            "fi\n");
}

// Node numbers are serial: learn the next one from a probe node.
int next_number() {
  GBdd::garbage_collect();
  // Incremented on every call so each probe names a variable not seen before and gets a new node
  // rather than an existing one.
  static int probe_var = 50000;
  const std::string text = stdout_of([] { GBdd::print_nodes(GBdd::ithvar(probe_var++)); });
  std::smatch m;
  // The listing starts with a blank line, then the probe's number padded with blanks before " = ";
  // the next node made takes that number plus one.
  EXPECT_TRUE(std::regex_search(text, m, std::regex("^\n *([0-9]+) = ")));
  return std::stoi(m[1]) + 1;
}

TEST(PrintNodes, BooleanAndMultiTerminalNodes) {
  const int n = next_number();
  // Made before a, so b takes n; a takes n + 1 but is not reached from f, so only n + 2, n and the
  // terminal 1 are listed.
  const GBdd b = x(61);                // n
  const GBdd a = x(60);                // n + 1
  const GBdd f = GBdd::bdd_and(a, b);  // n + 2
  char expected[256];
  // Nodes over variables show each child as a sign and a three-wide number, and terminal 1 comes
  // last with its datum in brackets.
  std::snprintf(expected, sizeof expected,
                "\n"
                "%3d = (%3d)? -%3d : +%3d ;\n"
                "%3d = (%3d)? -%3d : +%3d ;\n"
                "%3d = [%s];\n",
                n + 2, 60, n, 1, n, 61, 1, 1, 1, hex(true_datum()).c_str());
  EXPECT_EQ(stdout_of([&] { GBdd::print_nodes(f); }), expected);
  // The complement does not change the listing of the nodes.
  EXPECT_EQ(stdout_of([&] { GBdd::print_nodes(!f); }), expected);

  const GBdd x70 = x(70), x65 = x(65);  // the literals that ite_var makes first
  const int m = next_number();
  const GBdd l1 = GBdd::leaf(0x1000);                     // m
  const GBdd l2 = GBdd::leaf(0x2000);                     // m + 1
  const GBdd g = GBdd::ite_var(70, l1, l2);               // m + 2
  const GBdd h = GBdd::ite_var(65, GBdd::bdd_true(), g);  // m + 3
  // Over datum leaves, node m + 2 shows its children as plain four-wide numbers, and the two
  // leaves follow, after the boolean terminal, in the order they were made.
  std::snprintf(expected, sizeof expected,
                "\n"
                "%3d = (%3d)? -%3d : -%3d ;\n"
                "%3d = [%s];\n"
                "%3d = (%3d)? %4d : %4d ;\n"
                "%3d = [0x1000];\n"
                "%3d = [0x2000];\n",
                m + 3, 65, 1, m + 2, 1, hex(true_datum()).c_str(), m + 2, 70, m, m + 1, m, m + 1);
  EXPECT_EQ(stdout_of([&] { GBdd::print_nodes(h); }), expected);
}

class PrintSop : public ::testing::Test {
 protected:
  // set_sop_strings is shared state, so each test restores the defaults DefaultStrings expects. In
  // order the strings are true, false, the negation prefix, the and separator, the or separator,
  // the prefix of a positive literal and the two strings around each product, as
  // CallerStringsAndNames' output shows.
  void TearDown() override { GBdd::set_sop_strings("true", "false", "!", ".", " +\n", "", "", ""); }
  static std::string sop_x(const GBdd& f) {
    // print_sop_x names variable v as X followed by v.
    return stdout_of([&] { GBdd::print_sop_x(f); });
  }
};

// With the defaults, literals are joined by "." and cubes by " +\n". An undefined diagram prints
// "null", unlike the printers' "NULL", and xor gives its two cubes with X0's then side first.
TEST_F(PrintSop, DefaultStrings) {
  const struct {
    GBdd f;
    const char* text;
  } cases[] = {
      {GBdd::bdd_true(), "true"},
      {GBdd::bdd_false(), "false"},
      {GBdd::undefined(), "null"},
      {x(3), "X3"},
      {!x(3), "!X3"},
      {GBdd::bdd_or(x(1), x(2)), "X1 +\nX2"},
      {GBdd::bdd_and(x(1), x(2)), "X1.X2"},
      {GBdd::bdd_or(x(0), GBdd::bdd_or(x(1), x(2))), "X0 +\nX1 +\nX2"},
      {GBdd::bdd_xor(x(0), x(1)), "X0.!X1 +\n!X0.X1"},
      {GBdd::bdd_or(GBdd::bdd_and(x(0), x(1)), x(2)), "X0.X1 +\nX2"},
  };
  for (const auto& c : cases) EXPECT_EQ(sop_x(c.f), c.text);
}

TEST_F(PrintSop, CallerStringsAndNames) {
  const char* names[] = {"a", "b", "c"};
  GBdd::set_sop_strings("T", "F", "not ", " and ", " or ", "+", "(", ")");
  const GBdd f = GBdd::bdd_or(GBdd::bdd_and(x(0), !x(1)), x(2));
  // names is indexed by variable number, so x(0) prints as a, and every positive literal gets the
  // "+" prefix.
  EXPECT_EQ(printed([&](std::FILE* out) { GBdd::print_sop_names(f, out, names); }), "(+a and not b) or (+c)");
  EXPECT_EQ(printed([&](std::FILE* out) { GBdd::print_sop_names(GBdd::bdd_true(), out, names); }), "T");
  EXPECT_EQ(printed([&](std::FILE* out) { GBdd::print_sop_names(GBdd::bdd_false(), out, names); }), "F");
  EXPECT_EQ(printed([&](std::FILE* out) {
              // print_sop takes a callable from variable number to name instead of an array.
              GBdd::print_sop(f, out, [](int v) { return std::string("v").append(std::to_string(v)); });
            }),
            "(+v0 and not v1) or (+v2)");
}

TEST_F(PrintSop, LongProductsDoNotOverflow) {
  // A 300-literal product and 3000-character names check that neither a long cube nor a long name
  // is cut short.
  const std::string long_name(3000, 'n');
  GBdd all = GBdd::bdd_true();
  std::string expected;
  for (int v = 299; v >= 0; --v) all = GBdd::bdd_and(x(v), all);
  for (int v = 0; v < 300; ++v) {
    if (v) expected += '.';
    expected += "X";
    expected += std::to_string(v);
  }
  EXPECT_EQ(sop_x(all), expected);
  const std::string text = printed([&](std::FILE* out) {
    GBdd::print_sop(GBdd::bdd_and(x(0), x(1)), out, [&](int v) { return long_name + std::to_string(v); });
  });
  EXPECT_EQ(text, long_name + "0." + long_name + "1");
}

}  // namespace
