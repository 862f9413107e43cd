#pragma once
// A command-line parser driven by a table of options. Each entry names an
// option, the kind of argument it takes and its help text; words that do not
// begin with "-" go to a handler of their own. The parser's messages, its usage
// layout and its exit codes are those of the numeric verifier's command line.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace numeric::cli {

// A flag takes no argument; an integer option converts the next word; a
// string option hands the next word over as it is.
using FlagHandler = std::function<void()>;
using IntHandler = std::function<void(int)>;
using StringHandler = std::function<void(const std::string&)>;

struct OptionEntry {
  std::string name;
  std::variant<FlagHandler, IntHandler, StringHandler> handler;
  std::string help;
};

// Reads an optionally signed integer: decimal, or hexadecimal, octal or binary
// after "0x", "0o" or "0b" (either case). Empty when the word is not one or
// lies outside the range of int.
std::optional<int> parse_int(const std::string& word);

// Writes the usage text, a line break, then "  NAME HELP\n" per entry.
void print_usage(std::ostream& err, const std::string& usage, const std::vector<OptionEntry>& table);

// Writes "PROGRAM: MESSAGE.\n" and the usage on `err`, and returns 2, the exit
// code of a bad option.
int bad_option(const std::string& program, const std::string& message, const std::string& usage,
               const std::vector<OptionEntry>& table, std::ostream& err);

// Scans words[1..] (words[0] is the program name used in the messages).
// Returns nothing when the scan completed, or the exit code with which the
// process must end: 0 after "-help", 2 after an unknown option, a missing
// argument or a wrong integer (message and usage written on `err`).
// Exceptions thrown by the handlers pass through.
std::optional<int> parse_arguments(const std::vector<std::string>& words, const std::vector<OptionEntry>& table,
                                   const StringHandler& anonymous, const std::string& usage, std::ostream& err);

}  // namespace numeric::cli
