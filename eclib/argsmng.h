// Command-line manager: walks the words of a command line and dispatches each
// one to a handler found in a table of option records.
#pragma once

class ArgsMng;

typedef void (*ArgsMngHandler)(ArgsMng* mng, int arg);

// A table ends with an OPTION record whose name is null; its handler receives
// every word that matches no option before it.
struct ArgsMngOption {
  enum class Kind {
    OPTION,     // an option word, or with a null name the terminator
    HELP_LINE,  // a line of the option list; never matches a word
  };
  using enum Kind;

  Kind kind;
  bool shown;              // listed by the short option list
  const char* name;        // option word such as "-v"; null in the terminator
  ArgsMngHandler handler;  // may be null
  int arg;                 // passed to the handler
  const char* help;
};

class ArgsMng {
 public:
  int argc = 0;
  const char* const* argv = nullptr;
  int pos = 0;
  const ArgsMngOption* options = nullptr;
  const char* version_text = nullptr;
  const char* name_override = nullptr;

  ArgsMng() = default;
  explicit ArgsMng(const char* version) : version_text(version) {}
  ArgsMng(const char* program_name, const char* version) : version_text(version), name_override(program_name) {}
  ArgsMng(int argc, const char* const* argv, const ArgsMngOption* table) { parse(argc, argv, table); }
  virtual ~ArgsMng() = default;

  // Handles argv[1..argc-1] in order; "-version" ends the run: it throws an
  // `EcError` that prints the version text on standard output, exit code 0.
  void parse(int argc, const char* const* argv, const ArgsMngOption* table);
  const char* current_arg() const;
  // Advances to the next word and returns it; null, without moving, when none is left.
  const char* next_arg();
  // The override when set, else argv[0].
  const char* program_name() const;
  // The version text, "?.?" when none was given.
  const char* version() const;
  // Lists the shown records (every record when all is set) on standard error.
  virtual void print_options(bool all);
};
