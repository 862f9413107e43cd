/*
 * Parses pelmo's command line through ArgsMng with a table of handlers. "-help" prints the options
 * and stops with an EcError of kind Stop, "-v" sends the trace to standard output, and the table's
 * unnamed entry stores the current argument as the ec file name.
 */
#include "simulator/pelmo_args.h"

#include <cstdio>

#include "eclib/error.h"
#include "simulator/sim_step.h"

namespace {

void help(ArgsMng* args, int) {
  fprintf(stderr, "recognized options :\n");
  args->print_options(false);
  throw EcError(EcErrorKind::Stop, "", 0);
}

void verbose(ArgsMng*, int) { trace_stream = stdout; }

void file_name(ArgsMng* args, int) {
  auto* a = static_cast<pelmoArgs*>(args);
  const char* word = a->current_arg();
  // Only one file name is accepted; a second one is a user error that quotes both words.
  if (a->ec_file) throw_user_error("bad command : two input file names ? ('%s' and '%s')", a->ec_file, word);
  a->ec_file = word;
}

const ArgsMngOption option_table[] = {
    {ArgsMngOption::OPTION, false, "-help", help, 0, ": display availables options"},
    {ArgsMngOption::OPTION, true, "-v", verbose, 0, ": set verbose mode"},
    {ArgsMngOption::OPTION, false, nullptr, file_name, 0, nullptr},
};

}  // namespace

pelmoArgs::pelmoArgs(int argc, const char* const* argv) : ArgsMng("1.0") { parse(argc, argv, option_table); }

void pelmoArgs::usage() const {
  fprintf(stderr, "%s Version %s \n", program_name(), version());
  fprintf(stderr, "usage: %s [options] <ec file> | %s -help\n", program_name(), program_name());
}
