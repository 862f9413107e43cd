// The command line of the numeric verifier: cells set by each option and
// sub-option letter, the parser's messages, the usage and the exit codes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "numeric/base/failure.h"
#include "numeric/model/argparse.h"
#include "numeric/model/option.h"

using numeric::Settings;
using numeric::SimplMode;

namespace {

// Builds an argv-like word list whose first word is the program name "tarvo", which the parser
// puts at the head of its messages. Blanks only separate words, so "" yields just {"tarvo"}.
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words{"tarvo"};
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A compact view of every cell that an option can change.
std::string cells(const Settings& s) {
  // Each group prints its cells as adjacent digits in a fixed order; for example, bdd is reorder,
  // reorder2, reorder_subst, merge, parallel, static, so "-bdd mps" shows as 000111. simpl and the
  // last two widening cells are numbers, so "-widening pf2r9" shows as 0129.
  auto b = [](bool v) { return v ? "1" : "0"; };
  std::ostringstream o;
  o << "strict=" << b(s.strict) << " bdd=" << b(s.bdd_reorder) << b(s.bdd_reorder2) << b(s.bdd_reorder_subst)
    << b(s.bdd_merge) << b(s.bdd_parallel) << b(s.bdd_static) << " simpl=" << static_cast<int>(s.simpl_seq)
    << static_cast<int>(s.simpl_refine) << " widening=" << b(s.widening_dynamic) << b(s.widening_param)
    << s.widening_first << s.widening_descend << " div=" << b(s.div_atom) << b(s.div_bool) << b(s.div_combine)
    << b(s.div_numeric) << b(s.div_secours) << " seq=" << b(s.seq_bool) << b(s.seq_exact) << b(s.seq_num)
    << b(s.seq_simple) << b(s.seq_vec) << " show=" << b(s.show_assertion) << b(s.show_division) << b(s.show_postpre)
    << b(s.show_refinement) << b(s.show_sequence) << " stat=" << b(s.stat) << " struct=" << b(s.auto_struct)
    << b(s.seq_struct) << " file=" << s.input_file;
  return o.str();
}

// What cells() prints for a freshly constructed Settings: the four widening cells start at 1 and,
// of the show cells, only postpre starts on.
const std::string kDefaults =
    "strict=0 bdd=000000 simpl=00 widening=1111 div=00000 seq=00000 show=00100 stat=0 struct=00 file=";

// Runs a command line that must succeed. parse returns no code when the program should go on and
// an exit code when it should stop, and nothing may be written to err. Returns the cells
// afterwards.
std::string after(const std::string& line) {
  Settings s;
  std::ostringstream err;
  auto code = numeric::option::parse(s, words_of(line), err);
  EXPECT_FALSE(code.has_value()) << line << ": " << err.str();
  EXPECT_EQ(err.str(), "") << line;
  return cells(s);
}

struct CellCase {
  const char* line;
  const char* cells;
};

// An empty command line leaves every cell at its default, and the defaults that
// the help states are the values the cells start with.
TEST(Settings, Defaults) {
  // An empty line leaves every cell at its default value.
  EXPECT_EQ(after(""), kDefaults);
  Settings s;
  std::ostringstream err;
  // "-help" makes parse return a code and write the usage text to err. s has seen only "-help", so
  // its integer cells still hold their initial values.
  ASSERT_TRUE(numeric::option::parse(s, {"tarvo", "-help"}, err).has_value());
  const std::string help = err.str();
  const struct {
    const char* option;
    // A pointer to member lets a single loop compare each integer cell with the default its help
    // line states.
    int Settings::*cell;
  } stated[] = {{"-gvorn", &Settings::gvorn},       {"-gpoly", &Settings::gpoly},
                {"-gbdd", &Settings::gbdd},         {"-pmaxcols", &Settings::pmaxcols},
                {"-pmaxrows", &Settings::pmaxrows}, {"-bmaxmem", &Settings::bmaxmem}};
  for (const auto& c : stated) {
    // The option's help line starts with two blanks and "-name <n>".
    const std::size_t line = help.find(std::string("  ") + c.option + " <n>");
    ASSERT_NE(line, std::string::npos) << c.option;
    const std::size_t at = help.find("default is ", line);
    // "default is " must come before the end of that line; otherwise a later option's default
    // would be read.
    ASSERT_LT(at, help.find('\n', line)) << c.option;
    // Skips the 11 characters of "default is ": "default is 42" gives 42, which must equal
    // s.gvorn.
    EXPECT_EQ(std::stoi(help.substr(at + 11)), s.*c.cell) << c.option;
  }
}

TEST(Settings, FlagsAndLetters) {
  // Letters add to what is already set in -bdd ("-bdd m -bdd p" keeps both) and in -show (postpre
  // stays on after "-show a"). A repeated -div or -seq first clears its cells, so "-div abcns -div
  // b" leaves only b. -widening clears its four cells before reading its letters, so "d" gives
  // 1000. The last file word wins.
  const CellCase cases[] = {
      {"-strict f.ta",
       "strict=1 bdd=000000 simpl=00 widening=1111 div=00000 seq=00000 show=00100 stat=0 struct=00 file=f.ta"},
      {"-bdd 1", "strict=0 bdd=100000 simpl=00 widening=1111 div=00000 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-bdd 21", "strict=0 bdd=110000 simpl=00 widening=1111 div=00000 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-bdd 3", "strict=0 bdd=111000 simpl=00 widening=1111 div=00000 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-bdd mps", "strict=0 bdd=000111 simpl=00 widening=1111 div=00000 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-bdd m -bdd p",
       "strict=0 bdd=000110 simpl=00 widening=1111 div=00000 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-simpl s2r1",
       "strict=0 bdd=000000 simpl=21 widening=1111 div=00000 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-simpl r2 -simpl s1",
       "strict=0 bdd=000000 simpl=12 widening=1111 div=00000 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-widening d",
       "strict=0 bdd=000000 simpl=00 widening=1000 div=00000 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-widening pf2r9",
       "strict=0 bdd=000000 simpl=00 widening=0129 div=00000 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-widening dpf0r0",
       "strict=0 bdd=000000 simpl=00 widening=1100 div=00000 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-div acn", "strict=0 bdd=000000 simpl=00 widening=1111 div=10110 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-div abcns -div b",
       "strict=0 bdd=000000 simpl=00 widening=1111 div=01000 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-seq bens -seq v",
       "strict=0 bdd=000000 simpl=00 widening=1111 div=00000 seq=00001 show=00100 stat=0 struct=00 file="},
      {"-seq bensv",
       "strict=0 bdd=000000 simpl=00 widening=1111 div=00000 seq=11111 show=00100 stat=0 struct=00 file="},
      {"-show a", "strict=0 bdd=000000 simpl=00 widening=1111 div=00000 seq=00000 show=10100 stat=0 struct=00 file="},
      {"-show drs", "strict=0 bdd=000000 simpl=00 widening=1111 div=00000 seq=00000 show=01111 stat=0 struct=00 file="},
      {"-stat -auto_struct -seq_struct",
       "strict=0 bdd=000000 simpl=00 widening=1111 div=00000 seq=00000 show=00100 stat=1 struct=11 file="},
      {"a.ta b.ta",
       "strict=0 bdd=000000 simpl=00 widening=1111 div=00000 seq=00000 show=00100 stat=0 struct=00 file=b.ta"},
  };
  // The cases share no state: after() parses into a fresh Settings each time.
  for (const CellCase& c : cases) EXPECT_EQ(after(c.line), c.cells) << c.line;
}

// Words accept a sign and 0x, 0o or 0b prefixes in either case. -widening_freq is raised to at
// least 1 (0 and -4 both give 1) and -seq_level to at least 0, while -gpoly keeps -1. The lowest
// int is written as -2147483647 - 1 because 2147483648 is not an int literal.
TEST(Settings, IntegerOptions) {
  struct Case {
    const char* line;
    int Settings::*cell;
    int value;
  };
  const Case cases[] = {
      {"-widening_freq 3", &Settings::widening_freq, 3},
      {"-widening_freq 0", &Settings::widening_freq, 1},
      {"-widening_freq -4", &Settings::widening_freq, 1},
      {"-widening_limit 0", &Settings::widening_limit, 0},
      {"-seq_baction 12", &Settings::seq_baction, 12},
      {"-seq_level 4", &Settings::seq_level, 4},
      {"-seq_level -5", &Settings::seq_level, 0},
      {"-gvorn 80", &Settings::gvorn, 80},
      {"-gpoly -1", &Settings::gpoly, -1},
      {"-gbdd 20", &Settings::gbdd, 20},
      {"-pmaxcols 0x20", &Settings::pmaxcols, 32},
      {"-pmaxrows 0o17", &Settings::pmaxrows, 15},
      {"-pmaxcols 2", &Settings::pmaxcols, 2},
      {"-pmaxcols 2965820", &Settings::pmaxcols, 2965820},
      {"-pmaxrows 1", &Settings::pmaxrows, 1},
      {"-pmaxrows 2147483647", &Settings::pmaxrows, 2147483647},
      {"-bmaxmem 0B101", &Settings::bmaxmem, 5},
      {"-verbose 0XfF", &Settings::verbose, 255},
      {"-verbose +7", &Settings::verbose, 7},
      {"-verbose -0x10", &Settings::verbose, -16},
      {"-seq_limit 007", &Settings::seq_limit, 7},
      {"-bool_limit 0", &Settings::bool_limit, 0},
      {"-num_limit 2147483647", &Settings::num_limit, 2147483647},
      {"-num_limit -2147483648", &Settings::num_limit, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    Settings s;
    std::ostringstream err;
    EXPECT_FALSE(numeric::option::parse(s, words_of(c.line), err).has_value()) << c.line << err.str();
    // Only the named cell is checked; other cells may change without failing the case.
    EXPECT_EQ(s.*c.cell, c.value) << c.line;
  }
}

// The full text that -help writes. A throwaway heap Settings takes the parse, and the temporary
// lives until the end of the statement.
std::string usage() {
  std::ostringstream out;
  numeric::option::parse(*std::make_unique<Settings>(), {"tarvo", "-help"}, out);
  return out.str();
}

// Errors of the option parser: message, usage, exit code 2.
TEST(Settings, ParserErrors) {
  struct Case {
    const char* line;
    const char* message;
  };
  // Option names are case sensitive, and a lone "-" is unknown. An integer word with no digits
  // after its prefix, a digit outside its base, or a value above 2147483647 is rejected. -pmaxcols
  // and -pmaxrows are checked after the whole line, so a later -strict raises the lower bound to
  // 3, and the message shows the value in decimal. With both out of range, only the -pmaxcols
  // message is written.
  const Case cases[] = {
      {"-foo", "tarvo: unknown option `-foo'.\n"},
      {"-Strict", "tarvo: unknown option `-Strict'.\n"},
      {"-", "tarvo: unknown option `-'.\n"},
      {"f.ta -verbose", "tarvo: option `-verbose' needs an argument.\n"},
      {"-bdd", "tarvo: option `-bdd' needs an argument.\n"},
      {"-verbose x", "tarvo: wrong argument `x'; option `-verbose' expects an integer.\n"},
      {"-verbose 1.5", "tarvo: wrong argument `1.5'; option `-verbose' expects an integer.\n"},
      {"-gbdd 0x", "tarvo: wrong argument `0x'; option `-gbdd' expects an integer.\n"},
      {"-gbdd 0b2", "tarvo: wrong argument `0b2'; option `-gbdd' expects an integer.\n"},
      {"-gbdd 2147483648", "tarvo: wrong argument `2147483648'; option `-gbdd' expects an integer.\n"},
      {"-gbdd -", "tarvo: wrong argument `-'; option `-gbdd' expects an integer.\n"},
      // The polyhedra's limits, checked once the whole line is read.
      {"-pmaxcols 1", "tarvo: wrong argument `1'; option `-pmaxcols' expects an integer from 2 to 2965820.\n"},
      {"-pmaxcols 2 -strict",
       "tarvo: wrong argument `2'; option `-pmaxcols' expects an integer from 3 to 2965820 with -strict.\n"},
      {"-pmaxcols 0x7fffffff",
       "tarvo: wrong argument `2147483647'; option `-pmaxcols' expects an integer from 2 to 2965820.\n"},
      {"-pmaxrows 0", "tarvo: wrong argument `0'; option `-pmaxrows' expects a positive integer.\n"},
      {"-pmaxrows -3 -pmaxcols 1",
       "tarvo: wrong argument `1'; option `-pmaxcols' expects an integer from 2 to 2965820.\n"},
  };
  for (const Case& c : cases) {
    Settings s;
    std::ostringstream err;
    auto code = numeric::option::parse(s, words_of(c.line), err);
    ASSERT_TRUE(code.has_value()) << c.line;
    EXPECT_EQ(*code, 2) << c.line;
    // Each error is one message line followed by the whole usage text, with exit code 2.
    EXPECT_EQ(err.str(), c.message + usage()) << c.line;
  }
}

TEST(Settings, HelpAndUsage) {
  Settings s;
  std::ostringstream err;
  // Nothing is reported for the unknown "-foo" after "-help", and the exit code is 0 rather than
  // 2.
  auto code = numeric::option::parse(s, {"tarvo", "-strict", "-help", "-foo"}, err);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  const std::string text = err.str();
  // rfind with position 0 is a starts-with test on the help text.
  EXPECT_EQ(text.rfind("Version 0.1\nusage: tarvo <tarvo file> | tarvo -help\nrecognized options :\n"
                       "  -strict allows strict inequalities (default is only non-strict inequalities)\n"
                       "  -bdd (1|2|3|m|p|s): bdd options\n\t1: performs variables reordering in Bdds after "
                       "substitution\n",
                       0),
            0u);
  // Options in table order, one line each (continuation lines begin with a tab).
  std::vector<std::string> names;
  std::istringstream in(text);
  // Takes the word after the two leading blanks, up to the next blank: "  -gvorn <n>\t..." gives
  // "-gvorn". Tab-indented continuation lines are skipped.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("  -", 0) == 0) names.push_back(line.substr(2, line.find(' ', 2) - 2));
  const std::vector<std::string> expected = {
      "-strict",      "-bdd",        "-simpl",       "-widening",   "-widening_freq", "-widening_limit",
      "-div",         "-seq",        "-seq_baction", "-seq_level",  "-gvorn",         "-gpoly",
      "-gbdd",        "-pmaxcols",   "-pmaxrows",    "-bmaxmem",    "-stat",          "-verbose",
      "-auto_struct", "-seq_struct", "-seq_limit",   "-bool_limit", "-num_limit",     "-show"};
  EXPECT_EQ(names, expected);
  // A short description follows "<n>\t" on the option's line, while a long one moves to a
  // tab-indented next line, as with -widening_limit below.
  EXPECT_NE(text.find("  -gvorn <n>\t: sets the space overhead of the memory manager, default is 42\n"),
            std::string::npos);
  EXPECT_NE(text.find("  -widening_limit <n>\n\t: number of constraints over which partial widening is not "
                      "applied any more\n"),
            std::string::npos);
  EXPECT_NE(text.find("  -show (a|d|p|r|s)\t: show (assertion|division|postpre|refinement|sequence)\n"),
            std::string::npos);
  // The help ends with a line feed.
  EXPECT_EQ(text.substr(text.size() - 1), "\n");
}

// A sub-option letter that fails throws the failure with its text after the
// letters before it (and the reset) have taken effect.
TEST(Settings, SubOptionFailures) {
  struct Case {
    const char* line;
    const char* text;
    const char* cells;
  };
  // A bad sub-option letter throws numeric::Failure rather than returning an exit code, and
  // nothing is written to err. Where cells is given, the letters before the bad one have taken
  // effect: "-simpl s1q" keeps seq 1, and "-widening f3" shows the reset to 0000. nullptr skips
  // the cell check.
  const Case cases[] = {
      {"-bdd 1x", "unknown sub-option in -bdd",
       "strict=0 bdd=100000 simpl=00 widening=1111 div=00000 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-simpl s1q", "unknown sub-option in -simpl",
       "strict=0 bdd=000000 simpl=10 widening=1111 div=00000 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-simpl s3", "0<=n<=2 in -simpl s<n>", nullptr},
      {"-simpl rx", "0<=n<=2 in -simpl r<n>", nullptr},
      {"-simpl s", "0<=n<=2 in -simpl s<n>", nullptr},
      {"-simpl r", "0<=n<=2 in -simpl r<n>", nullptr},
      {"-widening f3", "0<=n<=2 in -widening f<n>",
       "strict=0 bdd=000000 simpl=00 widening=0000 div=00000 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-widening df", "0<=n<=2 in -widening f<n>",
       "strict=0 bdd=000000 simpl=00 widening=1000 div=00000 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-widening r", "0<=n<=9 in -widening r<n>", nullptr},
      {"-widening rz", "0<=n<=9 in -widening r<n>", nullptr},
      {"-widening x", "unknown sub-option in -widening", nullptr},
      {"-div ax", "unknown sub-option in -div",
       "strict=0 bdd=000000 simpl=00 widening=1111 div=10000 seq=00000 show=00100 stat=0 struct=00 file="},
      {"-seq q", "unknown sub-option in -seq", nullptr},
      {"-show P", "unknown sub-option in -show", nullptr},
  };
  for (const Case& c : cases) {
    Settings s;
    std::ostringstream err;
    try {
      numeric::option::parse(s, words_of(c.line), err);
      ADD_FAILURE() << "accepted " << c.line;
    } catch (const numeric::Failure& f) {
      EXPECT_EQ(f.text(), c.text) << c.line;
      // rendered() wraps the text as Failure("...").
      EXPECT_EQ(f.rendered(), std::string("Failure(\"") + c.text + "\")");
      if (c.cells) {
        EXPECT_EQ(cells(s), c.cells) << c.line;
      }
    }
    EXPECT_EQ(err.str(), "") << c.line;
  }
}

// initialise parses into the process-wide numeric::settings. The second call, with no options,
// yields the defaults again, so nothing from "-strict x.ta" carries over.
TEST(Settings, InitialiseResetsTheProcessCells) {
  std::ostringstream err;
  ASSERT_FALSE(numeric::option::initialise({"tarvo", "-strict", "x.ta"}, err).has_value());
  EXPECT_TRUE(numeric::settings.strict);
  EXPECT_EQ(numeric::settings.input_file, "x.ta");
  ASSERT_FALSE(numeric::option::initialise({"tarvo"}, err).has_value());
  EXPECT_EQ(cells(numeric::settings), kDefaults);
}

TEST(ArgParse, Integers) {
  struct Case {
    const char* word;
    bool ok;
    int value;
  };
  // The whole word must be an integer: no leading blank, no underscore, no trailing letters.
  // "-0x80000000" is accepted as the lowest int while "0x80000000" is refused, so the range is
  // checked after the sign is applied.
  const Case cases[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"12", true, 12},
      {"0x1F", true, 31},
      {"0X1f", true, 31},
      {"0o777", true, 511},
      {"0O7", true, 7},
      {"0b1010", true, 10},
      {"+0b1", true, 1},
      {"", false, 0},
      {"+", false, 0},
      {"0o8", false, 0},
      {"12a", false, 0},
      {" 1", false, 0},
      {"1_000", false, 0},
      {"0x80000000", false, 0},
      {"-0x80000000", true, -2147483647 - 1},
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    auto v = numeric::cli::parse_int(c.word);
    EXPECT_EQ(v.has_value(), c.ok) << c.word;
    // The value is compared only when both sides expect success, so an empty optional is never
    // dereferenced.
    if (c.ok && v) {
      EXPECT_EQ(*v, c.value) << c.word;
    }
  }
}

}  // namespace
