/*
 * Parses selvic's command line into settings. A table maps each option word to a static handler
 * and an integer, and the handler records a flag or value on the selvicArgs object. Two options
 * read their numbers through shared checks, and -pavlunediag reads the two words that follow it.
 * Any word that is not an option becomes the ec file name. -help and -options print the option
 * list and then end the run by throwing a Stop error.
 */
#include "verifier/selvic_args.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eclib/error.h"
#include "eclib/messages.h"

const char* const selvicArgs::kVersion = "1.49b";

// The integer field is passed to the handler: it is 1 or 0 for on_help, and an enum value for
// on_trace and on_method. The last entry, with a null name, sends every other word to on_file.
const ArgsMngOption selvicArgs::kOptions[] = {
    {ArgsMngOption::OPTION, false, "-help", on_help, 1, ": display availables options"},
    {ArgsMngOption::OPTION, false, "-options", on_help, 0, ": display availables options"},
    {ArgsMngOption::OPTION, true, "-v", on_verbose, 0, ": set verbose mode"},
    {ArgsMngOption::OPTION, true, "-pipe", on_pipe, 0, ": avoid verbose of unprintable chars"},
    {ArgsMngOption::OPTION, true, "-dbg", on_debug, 0, ": set debug mode"},
    {ArgsMngOption::OPTION, true, "-split", on_split, 0,
     ": split the property into several smaller ones (if possible)"},
    {ArgsMngOption::OPTION, true, "-diag", on_diag, 0, ": prints verification diagnosis"},
    {ArgsMngOption::OPTION, true, "-pavlunediag", on_pavlunediag, 0,
     "<n> <file> : create counter-model (of at least length n) code to be used by Pavlune (sets -forward -diag)"},
    {ArgsMngOption::OPTION, false, "-tsem", on_trace, int(TraceMode::Sem), ""},
    {ArgsMngOption::OPTION, false, "-tcl", on_trace, int(TraceMode::Cl), ""},
    {ArgsMngOption::OPTION, false, "-tbdd", on_trace, int(TraceMode::Bdd), ""},
    {ArgsMngOption::OPTION, false, "-tnorm", on_trace, int(TraceMode::Norm), ""},
    {ArgsMngOption::OPTION, false, "-treach", on_trace, int(TraceMode::Reach), ""},
    {ArgsMngOption::OPTION, false, "-torder", on_trace, int(TraceMode::Order), ""},
    {ArgsMngOption::OPTION, true, "-poly", on_poly, 0, ": use polyhedra to check properties on scalars"},
    {ArgsMngOption::OPTION, true, "-causal", on_causal, 0, ": computes a causal assertion"},
    {ArgsMngOption::OPTION, true, "-global", on_global, 0, ": build the linear assertion of the program"},
    {ArgsMngOption::OPTION, true, "-enum", on_method, int(VerifMethod::Enumerative), ": use enumerative method"},
    {ArgsMngOption::OPTION, true, "-forward", on_method, int(VerifMethod::Forward), ": use forward symbolic method"},
    {ArgsMngOption::OPTION, true, "-backward", on_method, int(VerifMethod::Backward), ": use backward symbolic method"},
    {ArgsMngOption::OPTION, true, "-merge", on_merge, 0, ": allows mixing state variables and conditions in bdds"},
    {ArgsMngOption::OPTION, true, "-optb", on_optb, 0, ": force Boolean optimization on the network"},
    {ArgsMngOption::OPTION, true, "-nomin", on_nomin, 0, ": forbid network minimization"},
    {ArgsMngOption::OPTION, false, "-noopt", on_noopt, 0, ": forbids static optimisations (debug only)"},
    {ArgsMngOption::OPTION, true, "-states", on_states, 0, "<int> : stop after generating <int> states"},
    {ArgsMngOption::OPTION, true, "-bddpage", on_bddpage, 0, "<int> : set the size of a bdds page (in K-units)"},
    {ArgsMngOption::OPTION, false, nullptr, on_file, 0, nullptr},
};

namespace {

selvicArgs* self(ArgsMng* m) { return static_cast<selvicArgs*>(m); }

bool all_digits(const char* w) {
  // An empty word counts as no number, and so does any sign, space or letter.
  if (*w == '\0') return false;
  for (; *w; w++)
    if (!std::isdigit(static_cast<unsigned char>(*w))) return false;
  return true;
}

// A positive decimal integer that fits, times the given factor; 0 otherwise.
int positive_int(const char* w, long factor) {
  if (w == nullptr || !all_digits(w)) return 0;
  errno = 0;
  long long v = std::strtoll(w, nullptr, 10);
  // Values below 1, and any value whose product with factor would pass INT_MAX, give 0. With
  // factor 1000, "12" gives 12000, while "0", "-5", "1e3" and "" all give 0.
  if (errno != 0 || v < 1 || v > INT_MAX / factor) return 0;
  return int(v * factor);
}

}  // namespace

selvicArgs::selvicArgs(int argc, char** argv) : ArgsMng(kVersion) {
  parse(argc, argv, kOptions);
  set_program_name(program_name());
}

void selvicArgs::print_usage() const {
  const char* p = program_name();
  std::fflush(stdout);
  // stdout is flushed first, so that output still pending there comes out before the usage line.
  std::fprintf(stderr, "%s Version %s\nusage: %s [options] <ec file> | %s -help\n", p, version(), p, p);
}

void selvicArgs::on_help(ArgsMng* m, int arg) {
  // arg is 1 for "-help", which prints the usage line before the option list; "-options" passes 0
  // and prints only the list.
  if (arg) self(m)->print_usage();
  std::fprintf(stderr, "recognized options :\n");
  m->print_options(false);
  throw EcError(EcErrorKind::Stop, "", 0);
}

void selvicArgs::on_verbose(ArgsMng*, int) { set_verbose_mode(); }
void selvicArgs::on_pipe(ArgsMng*, int) { set_pipe_mode(); }
void selvicArgs::on_debug(ArgsMng* m, int) { self(m)->debug_ = true; }
void selvicArgs::on_split(ArgsMng* m, int) { self(m)->split_ = true; }
void selvicArgs::on_diag(ArgsMng* m, int) { self(m)->diagnosis_ = true; }
void selvicArgs::on_trace(ArgsMng* m, int arg) { self(m)->trace_mode_ = TraceMode(arg); }
void selvicArgs::on_poly(ArgsMng* m, int) { self(m)->polyhedra_ = true; }
void selvicArgs::on_causal(ArgsMng* m, int) { self(m)->causal_ = true; }
void selvicArgs::on_global(ArgsMng* m, int) { self(m)->global_ = true; }
void selvicArgs::on_method(ArgsMng* m, int arg) { self(m)->method_ = VerifMethod(arg); }
// With separate_ cleared, set_bdd_order takes each atom's variable from the network's numbering.
// Otherwise it places every state variable first and every condition after them.
void selvicArgs::on_merge(ArgsMng* m, int) { self(m)->separate_ = false; }
void selvicArgs::on_optb(ArgsMng* m, int) { self(m)->boolean_optimisation_ = true; }
void selvicArgs::on_nomin(ArgsMng* m, int) { self(m)->no_minimisation_ = true; }
void selvicArgs::on_noopt(ArgsMng* m, int) { self(m)->no_static_optimisation_ = true; }

void selvicArgs::on_pavlunediag(ArgsMng* m, int) {
  selvicArgs* a = self(m);
  // The option takes the next two words: the length and then the file name.
  const char* n = m->next_arg();
  if (n == nullptr || !all_digits(n)) fatal_error("bad command : number expected after '-pavlunediag' option");
  errno = 0;
  // all_digits has already refused signs and a 0x prefix; with base 0, "010" reads as 8.
  long v = std::strtol(n, nullptr, 0);  // C notation: a leading 0 reads as octal
  if (errno != 0 || v > INT_MAX) fatal_error("bad command : number expected after '-pavlunediag' option");
  const char* f = m->next_arg();
  // The file name must begin with a letter or an underscore, so a following option such as "-v" or
  // a path beginning with "/" or "." is refused.
  if (f == nullptr || !(std::isalpha(static_cast<unsigned char>(f[0])) || f[0] == '_'))
    fatal_error("bad command : number and file name expected after '-pavlunediag' option");
  a->counter_model_length_ = int(v);
  a->counter_model_file_ = f;
  a->diagnosis_ = true;
  a->method_ = VerifMethod::Forward;
}

// The state limit and the page size size allocations: only a positive value
// that fits, page size included, is taken.
void selvicArgs::on_states(ArgsMng* m, int) {
  int v = positive_int(m->next_arg(), 1);
  if (v == 0) fatal_error("bad command : integer expected after '-states' option");
  self(m)->state_limit_ = v;
}

void selvicArgs::on_bddpage(ArgsMng* m, int) {
  // The size is given in thousands of units: "-bddpage 64" stores 64000.
  int v = positive_int(m->next_arg(), 1000);
  if (v == 0) fatal_error("bad command : integer expected after '-bddpage' option");
  self(m)->bdd_page_size_ = v;
}

void selvicArgs::on_file(ArgsMng* m, int) {
  selvicArgs* a = self(m);
  const char* w = m->current_arg();
  // A second word that is not an option is refused rather than replacing the first file name.
  if (a->ec_file_ != nullptr) fatal_error("bad command : two input file names ? ('%s' and '%s')", a->ec_file_, w);
  a->ec_file_ = w;
}
