/*
 * Reads the command line into a Settings record. Each option in the table is bound to a handler
 * that writes one cell of that record; options that take a string of sub-option letters hand it to
 * one of the letter parsers, which set or reset groups of cells. After the generic argument parser
 * has run, two polyhedra sizes are range-checked, because the polyhedra tables are sized from
 * them. initialise applies all of this to the process-wide record, starting from the defaults.
 */
#include "numeric/model/option.h"

#include "numeric/base/failure.h"
#include "numeric/model/argparse.h"
#include "numeric/polyhedra/params.h"

namespace numeric {

// The cells the rest of the program reads. Before initialise runs, they hold the member defaults
// of Settings.
Settings settings;

namespace option {

const char* const kUsage = "Version 0.1\nusage: tarvo <tarvo file> | tarvo -help\nrecognized options :";

namespace {

// The message names the option, not the offending letter, so "-bdd 1x" reports only "-bdd".
[[noreturn]] void unknown(const char* option) { throw Failure(std::string("unknown sub-option in ") + option); }

// The digit after a sub-option letter, when it lies in 0..max.
std::optional<int> digit_after(const std::string& letters, size_t& i, int max) {
  // With no letter after position `i`, `i` stays where it is and nothing is returned.
  if (i + 1 >= letters.size()) return std::nullopt;
  char c = letters[++i];
  // Only one digit is read, so for max=9 "r12" gives 1 and then fails on '2' as an unknown letter.
  if (c < '0' || c > '0' + max) return std::nullopt;
  return c - '0';
}

}  // namespace

// Nothing is reset first, so letters add to the current cells. The fall-throughs nest the levels:
// '3' sets all three reorder cells, '2' sets bdd_reorder2 and bdd_reorder, and '1' sets
// bdd_reorder alone.
void parse_bdd(Settings& s, const std::string& letters) {
  for (char c : letters) {
    switch (c) {
      case '3':
        s.bdd_reorder_subst = true;
        [[fallthrough]];
      case '2':
        s.bdd_reorder2 = true;
        [[fallthrough]];
      case '1':
        s.bdd_reorder = true;
        break;
      case 'm':
        s.bdd_merge = true;
        break;
      case 'p':
        s.bdd_parallel = true;
        break;
      case 's':
        s.bdd_static = true;
        break;
      default:
        unknown("-bdd");
    }
  }
}

// Each letter needs its own digit. For "s1r2", simpl_seq becomes TopDown and simpl_refine becomes
// Polyhedral. A bare "s" fails with the range message, and a later "s<n>" overrides an earlier
// one.
void parse_simpl(Settings& s, const std::string& letters) {
  for (size_t i = 0; i < letters.size(); ++i) {
    char c = letters[i];
    if (c != 's' && c != 'r') unknown("-simpl");
    std::optional<int> n = digit_after(letters, i, 2);
    if (!n) throw Failure(std::string("0<=n<=2 in -simpl ") + c + "<n>");
    (c == 's' ? s.simpl_seq : s.simpl_refine) = static_cast<SimplMode>(*n);
  }
}

// Resets four cells first. The defaults are f1, r1, d and p, so "-widening f2" leaves
// widening_descend at 0 and both flags false. An empty argument turns everything off.
void parse_widening(Settings& s, const std::string& letters) {
  s.widening_first = 0;
  s.widening_descend = 0;
  s.widening_param = false;
  s.widening_dynamic = false;
  for (size_t i = 0; i < letters.size(); ++i) {
    switch (letters[i]) {
      case 'd':
        s.widening_dynamic = true;
        break;
      case 'p':
        s.widening_param = true;
        break;
      // Accepts only 0, 1 or 2, matching the none/arc/branche meanings of widening_first.
      case 'f': {
        std::optional<int> n = digit_after(letters, i, 2);
        if (!n) throw Failure("0<=n<=2 in -widening f<n>");
        s.widening_first = *n;
        break;
      }
      case 'r': {
        std::optional<int> n = digit_after(letters, i, 9);
        if (!n) throw Failure("0<=n<=9 in -widening r<n>");
        s.widening_descend = *n;
        break;
      }
      default:
        unknown("-widening");
    }
  }
}

// The five cells already default to false, so the reset matters only when -div appears more than
// once: the last occurrence wins.
void parse_div(Settings& s, const std::string& letters) {
  s.div_atom = s.div_bool = s.div_combine = s.div_numeric = s.div_secours = false;
  for (char c : letters) {
    switch (c) {
      case 'a':
        s.div_atom = true;
        break;
      case 'b':
        s.div_bool = true;
        break;
      case 'c':
        s.div_combine = true;
        break;
      case 'n':
        s.div_numeric = true;
        break;
      case 's':
        s.div_secours = true;
        break;
      default:
        unknown("-div");
    }
  }
}

// As with -div, the reset makes the last -seq on the line decide all five cells.
void parse_seq(Settings& s, const std::string& letters) {
  s.seq_bool = s.seq_exact = s.seq_num = s.seq_simple = s.seq_vec = false;
  for (char c : letters) {
    switch (c) {
      case 'b':
        s.seq_bool = true;
        break;
      case 'e':
        s.seq_exact = true;
        break;
      case 'n':
        s.seq_num = true;
        break;
      case 's':
        s.seq_simple = true;
        break;
      case 'v':
        s.seq_vec = true;
        break;
      default:
        unknown("-seq");
    }
  }
}

// There is no reset, so letters can only add to what is shown. show_postpre, which defaults to
// true, cannot be turned off here.
void parse_show(Settings& s, const std::string& letters) {
  for (char c : letters) {
    switch (c) {
      case 'a':
        s.show_assertion = true;
        break;
      case 'd':
        s.show_division = true;
        break;
      case 'p':
        s.show_postpre = true;
        break;
      case 'r':
        s.show_refinement = true;
        break;
      case 's':
        s.show_sequence = true;
        break;
      default:
        unknown("-show");
    }
  }
}

// The table and its handlers capture `s` by reference and live only during this call. Every value
// therefore lands in `s` before the checks below run.
std::optional<int> parse(Settings& s, const std::vector<std::string>& words, std::ostream& err) {
  using cli::FlagHandler;
  using cli::IntHandler;
  using cli::StringHandler;
  // A flag option can only set its cell to true. No option clears one.
  auto flag = [&s](bool Settings::*cell) { return FlagHandler([&s, cell] { s.*cell = true; }); };
  // Stores the integer exactly as given. Only -widening_freq (raised to at least 1) and -seq_level
  // (raised to at least 0) clamp their values, through the handlers written out in the table.
  auto number = [&s](int Settings::*cell) { return IntHandler([&s, cell](int n) { s.*cell = n; }); };
  // Binds one of the letter parsers to `s`, so that the table entry only has to pass the argument
  // text.
  auto letters = [&s](void (*sub)(Settings&, const std::string&)) {
    return StringHandler([&s, sub](const std::string& arg) { sub(s, arg); });
  };
  const std::vector<cli::OptionEntry> table = {
      {"-strict", flag(&Settings::strict), "allows strict inequalities (default is only non-strict inequalities)"},
      {"-bdd", letters(parse_bdd),
       "(1|2|3|m|p|s): bdd options\n\t1: performs variables reordering in Bdds after substitution\n\t2: performs "
       "also a second variables reordering after static analysis\n\t3: performs also it between each "
       "substitution\n\tm: allows merging of states and inputs in bdds\n\tp: partions constraints into parallel "
       "sets\n\ts: performs a static analysis before partitionning"},
      {"-simpl", letters(parse_simpl),
       "(s<n>|r<n>): simplification and generalized cofactors options\n\t0: uses only restrict operator\n\t1: uses "
       "top-down operator\n\t2: uses polyhedral operations\n\ts: in sequentialisation operations\n\tr: in "
       "refinement operations"},
      {"-widening", letters(parse_widening),
       "(d|p|f<n>|r<n>): widening method\n\td: dynamic set of widening points\n\tp: widening operator parametrized "
       "by constraints\n\tf<n>, 0<=n<=2:widening first with 0=none, 1=arc, 2=branche\n\tr<n>: performs <n> "
       "descendant iterations after fixpoint (default 1)"},
      {"-widening_freq", IntHandler([&s](int n) { s.widening_freq = n < 1 ? 1 : n; }),
       "<n>\t: frequency of widening application (default 1)"},
      {"-widening_limit", number(&Settings::widening_limit),
       "<n>\n\t: number of constraints over which partial widening is not applied any more"},
      {"-div", letters(parse_div),
       "(numeric|bool|atom|combine|secours)\t: division heuristic, default is ----\n\tn: favorizes numeric "
       "conditions over Boolean ones in monomials\n\tb : favorizes Boolean conditions over numerical ones in non "
       "convex part\n\ta : splits locations according to literals only (as opposed to boolean formulas)\n\tc : "
       "combine forward and backward conditions\n\ts : try always to use secondary heuristic to split more "
       "locations"},
      {"-seq", letters(parse_seq),
       "(bool|num|exact|vec|simple)\t: sequentialisation heuristic, default is ----\n\tb : consider both numeric "
       "and boolean conditions in boolean functions\n\tn : give priority to any numerical conditions over boolean "
       "ones\n\te : no approximation in sequences\n\tv : open tests on vectors\n\ts : uses a more simple algorithm "
       "for the selection of ops"},
      {"-seq_baction", number(&Settings::seq_baction),
       "<n>\t: maximal size for a purely Boolean Bdd to be scheduled as an action"},
      {"-seq_level", IntHandler([&s](int n) { s.seq_level = n < 0 ? 0 : n; }),
       "<n>\t: maximum depth of test opening to satisfy an assertion in sequences"},
      {"-gvorn", number(&Settings::gvorn), "<n>\t: sets the space overhead of the memory manager, default is 42"},
      {"-gpoly", number(&Settings::gpoly), "<n>\t: sets the ratio used/max to size/(maxsize * 2^n), default is 6"},
      {"-gbdd", number(&Settings::gbdd), "<n>\t: sets the ratio used/max to 1/2^n, default is 18, try up to 20"},
      {"-pmaxcols", number(&Settings::pmaxcols),
       "<n>\t: sets the max. number of columns in polyhedra vectors, default is 20"},
      {"-pmaxrows", number(&Settings::pmaxrows),
       "<n>\t: sets the max. number of vectors in polyhedra matrices, default is 5000"},
      {"-bmaxmem", number(&Settings::bmaxmem), "<n>\t: sets the max. number of MB usable by the bdds, default is 512"},
      {"-stat", flag(&Settings::stat), "\t: shows statistics at end"},
      {"-verbose", number(&Settings::verbose), "<n>\t: level of verbosity"},
      {"-auto_struct", flag(&Settings::auto_struct),
       "\t: gives only statistical informations instead of showing full automaton"},
      {"-seq_struct", flag(&Settings::seq_struct), "\t: show sequence only by structure (default: show full sequence)"},
      {"-seq_limit", number(&Settings::seq_limit),
       "\t: number of actions in sequences over which they are not displayed any more"},
      {"-bool_limit", number(&Settings::bool_limit),
       "\t: number of nodes in DDs over which they are not displayed any more"},
      {"-num_limit", number(&Settings::num_limit),
       "\t: number of constraints in polyhedra over which they are not displayed any more"},
      {"-show", letters(parse_show), "(a|d|p|r|s)\t: show (assertion|division|postpre|refinement|sequence)"},
  };
  // The only word that is not an option is taken as the input file.
  std::optional<int> code = cli::parse_arguments(
      words, table, [&s](const std::string& file) { s.input_file = file; }, kUsage, err);
  // After "-help" or a bad option, the range checks are skipped and that exit code is returned
  // unchanged.
  if (code) return code;
  // The polyhedra's tables are sized from these two before anything is read.
  const int fewest = polyhedra::poly_special_columns(s.strict), most = polyhedra::kPolyMaxColumns;
  // Reports the value the same way a badly formed option is reported. It uses an empty program
  // name when `words` is empty, and whatever bad_option returns becomes the result of parse.
  auto refuse = [&](const std::string& message) {
    return cli::bad_option(words.empty() ? std::string() : words[0], message, kUsage, table, err);
  };
  // The lower bound depends on -strict, so the same -pmaxcols value can pass without -strict and
  // be refused with it. The default of 20 must also fall within the range.
  if (s.pmaxcols < fewest || s.pmaxcols > most)
    return refuse("wrong argument `" + std::to_string(s.pmaxcols) + "'; option `-pmaxcols' expects an integer from " +
                  std::to_string(fewest) + " to " + std::to_string(most) + (s.strict ? " with -strict" : ""));
  // Zero and negative row counts are refused.
  if (s.pmaxrows < 1)
    return refuse("wrong argument `" + std::to_string(s.pmaxrows) + "'; option `-pmaxrows' expects a positive integer");
  // No value means the caller goes on running.
  return std::nullopt;
}

// Resetting first matters because the -bdd and -show parsers only add. Without it, a second call
// would keep letters from the first.
std::optional<int> initialise(const std::vector<std::string>& words, std::ostream& err) {
  settings = Settings();
  return parse(settings, words, err);
}

}  // namespace option
}  // namespace numeric
