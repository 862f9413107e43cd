/*
 * Parses command-line words against a table of options, converting integer arguments with
 * parse_int. Bad words are reported through bad_option, which prints the message and the usage and
 * gives exit code 2. parse_arguments calls the handlers in word order as it goes, so the handlers
 * for words before a failing one have already run.
 */
#include "numeric/model/argparse.h"

#include <climits>

namespace numeric::cli {

namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // The value 99 is above every base, so a non-alphanumeric character fails the digit test in
  // parse_int.
  return 99;
}

}  // namespace

std::optional<int> parse_int(const std::string& word) {
  size_t i = 0;
  bool negative = false;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
  int base = 10;
  // A prefix counts only with a character after the 0. So "0" alone stays decimal zero, while "0x"
  // alone leaves nothing to read and is rejected.
  if (i + 1 < word.size() && word[i] == '0') {
    switch (word[i + 1]) {
      case 'x':
      case 'X':
        base = 16;
        break;
      case 'o':
      case 'O':
        base = 8;
        break;
      case 'b':
      case 'B':
        base = 2;
        break;
      default:
        break;
    }
    if (base != 10) i += 2;
  }
  if (i == word.size()) return std::nullopt;
  // Accumulated as a magnitude so that INT_MIN itself is accepted.
  long long magnitude = 0;
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; i < word.size(); ++i) {
    int d = digit_value(word[i]);
    if (d >= base) return std::nullopt;
    magnitude = magnitude * base + d;
    // The check runs after every digit, so the magnitude never exceeds limit*base + base - 1 and
    // stays within long long. E.g. "-0x80000000" reaches 2147483648 = limit and yields INT_MIN.
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

void print_usage(std::ostream& err, const std::string& usage, const std::vector<OptionEntry>& table) {
  err << usage << '\n';
  for (const OptionEntry& e : table) err << "  " << e.name << ' ' << e.help << '\n';
  err.flush();
}

int bad_option(const std::string& program, const std::string& message, const std::string& usage,
               const std::vector<OptionEntry>& table, std::ostream& err) {
  err << program << ": " << message << ".\n";
  print_usage(err, usage, table);
  return 2;
}

std::optional<int> parse_arguments(const std::vector<std::string>& words, const std::vector<OptionEntry>& table,
                                   const StringHandler& anonymous, const std::string& usage, std::ostream& err) {
  const std::string program = words.empty() ? std::string() : words[0];
  auto fail = [&](const std::string& message) {
    return std::optional<int>(bad_option(program, message, usage, table, err));
  };
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.empty() || word[0] != '-') {
      anonymous(word);
      continue;
    }
    // "-help" is tested before the table, so a table entry named "-help" is never reached. Among
    // duplicate names the first entry wins.
    if (word == "-help") {
      print_usage(err, usage, table);
      return 0;
    }
    const OptionEntry* entry = nullptr;
    for (const OptionEntry& e : table)
      if (e.name == word) {
        entry = &e;
        break;
      }
    if (!entry) return fail("unknown option `" + word + "'");
    if (auto* flag = std::get_if<FlagHandler>(&entry->handler)) {
      (*flag)();
      continue;
    }
    if (i + 1 >= words.size()) return fail("option `" + word + "' needs an argument");
    // The next word is taken as the argument even when it begins with "-".
    const std::string& argument = words[++i];
    if (auto* take_int = std::get_if<IntHandler>(&entry->handler)) {
      std::optional<int> value = parse_int(argument);
      if (!value) return fail("wrong argument `" + argument + "'; option `" + word + "' expects an integer");
      (*take_int)(*value);
    } else {
      std::get<StringHandler>(entry->handler)(argument);
    }
  }
  return std::nullopt;
}

}  // namespace numeric::cli
