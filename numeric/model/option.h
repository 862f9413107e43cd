#pragma once
// The settings of the numeric verifier: one process-wide cell per option or
// sub-option letter, written only while the command line is read and read
// directly by every component afterwards.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace numeric {

// The largest value a setting holds; it stands for "no limit".
inline constexpr int kSettingMax = 1073741823;

// Simplification and generalised-cofactor modes.
enum class SimplMode { Restrict = 0, TopDown = 1, Polyhedral = 2 };

struct Settings {
  bool strict = false;
  bool bdd_reorder = false;
  bool bdd_reorder2 = false;
  bool bdd_reorder_subst = false;
  int bdd_reorder_method = 4;  // sifting
  bool bdd_static = false;
  bool bdd_merge = false;
  bool bdd_parallel = false;
  SimplMode simpl_seq = SimplMode::Restrict;
  SimplMode simpl_refine = SimplMode::Restrict;
  int widening_first = 1;  // 0 none, 1 arc, 2 branche
  bool widening_param = true;
  bool widening_dynamic = true;
  int widening_limit = kSettingMax;
  int widening_freq = 1;
  int widening_descend = 1;
  bool div_atom = false;
  bool div_combine = false;
  bool div_numeric = false;
  bool div_bool = false;
  bool div_secours = false;
  int seq_baction = kSettingMax;
  bool seq_bool = false;
  bool seq_num = false;
  bool seq_exact = false;
  bool seq_vec = false;
  bool seq_simple = false;
  int seq_level = kSettingMax;
  int gvorn = 42;
  int gpoly = 6;
  int gbdd = 18;
  int pmaxcols = 20;
  int pmaxrows = 5000;
  int bmaxmem = 512;
  static constexpr int verbose_none = 0;
  static constexpr int verbose_detail = 10;
  static constexpr int verbose_full = 20;
  int verbose = 0;
  bool auto_struct = false;
  bool seq_struct = false;
  int seq_limit = 10;
  int bool_limit = 10;
  int num_limit = kSettingMax;
  bool show_postpre = true;
  bool show_assertion = false;
  bool show_sequence = false;
  bool show_refinement = false;
  bool show_division = false;
  bool stat = false;
  std::string input_file;
};

// The cells of the running process.
extern Settings settings;

namespace option {

// The usage text printed before the option lines.
extern const char* const kUsage;

// Sub-option parsers: each scans its argument letter by letter and throws
// numeric::Failure at the first letter it does not accept, after the letters
// before it (and its reset, if any) have taken effect.
void parse_bdd(Settings& s, const std::string& letters);
void parse_simpl(Settings& s, const std::string& letters);
void parse_widening(Settings& s, const std::string& letters);
void parse_div(Settings& s, const std::string& letters);
void parse_seq(Settings& s, const std::string& letters);
void parse_show(Settings& s, const std::string& letters);

// Reads the command line (words[0] is the program name) into `s`. Returns the
// exit code when the process must end at once (0 after "-help", 2 after a bad
// option, with the message and the usage on `err`); a sub-option failure
// escapes as numeric::Failure.
std::optional<int> parse(Settings& s, const std::vector<std::string>& words, std::ostream& err);

// Resets the process-wide cells to their defaults, then reads the command line.
std::optional<int> initialise(const std::vector<std::string>& words, std::ostream& err);

}  // namespace option
}  // namespace numeric
