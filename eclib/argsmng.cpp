/*
 * Walks a command line against a table of option records. parse stores the words and the table.
 * For each word from argv[1] on, it finds the first OPTION record with that name, or else the
 * terminator, and calls its handler. A handler may take the words that follow through next_arg.
 */
#include "eclib/argsmng.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "eclib/error.h"

void ArgsMng::parse(int count, const char* const* words, const ArgsMngOption* table) {
  argc = count;
  argv = words;
  options = table;
  for (pos = 1; pos < argc; ++pos) {
    const char* word = argv[pos];
    if (std::strcmp(word, "-version") == 0) {
      // the version text is the program's own, printed as a format
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      std::string text = format_text(version());
#pragma GCC diagnostic pop
      throw EcError(EcErrorKind::Stop, std::move(text), 0, EcStream::Out);
    }
    const ArgsMngOption* o = options;
    while (o->kind != ArgsMngOption::OPTION || (o->name != nullptr && std::strcmp(o->name, word) != 0)) ++o;
    if (o->handler) o->handler(this, o->arg);
  }
}

const char* ArgsMng::current_arg() const { return argv[pos]; }

const char* ArgsMng::next_arg() {
  if (pos + 1 >= argc) return nullptr;
  return argv[++pos];
}

const char* ArgsMng::program_name() const {
  if (name_override) return name_override;
  return argv && argc > 0 ? argv[0] : nullptr;
}

const char* ArgsMng::version() const { return version_text ? version_text : "?.?"; }

void ArgsMng::print_options(bool all) {
  std::fflush(stdout);
  // The terminator ends the listing and is never printed itself.
  for (const ArgsMngOption* o = options; !(o->kind == ArgsMngOption::OPTION && o->name == nullptr); ++o) {
    if (!all && !o->shown) continue;
    if (o->kind == ArgsMngOption::OPTION)
      std::fprintf(stderr, "    %s %s\n", o->name, o->help);
    else
      std::fprintf(stderr, "%s\n", o->help);
  }
}
