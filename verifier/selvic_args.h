// Settings of selvic, read from its command line.
#pragma once

#include "eclib/argsmng.h"

// "-forward" and "-backward"; the option table gives their numbers.
enum class VerifMethod { Enumerative = 0, Forward = 1, Backward = 2 };

// The "-t..." options; the option table gives their numbers.
enum class TraceMode { None = 0, Bdd = 1, Cl = 2, Norm = 3, Reach = 4, Sem = 5, Order = 6 };

// Holds the settings of one run. Each field starts at the default given by its initialiser and
// changes only through the static option handlers listed in kOptions, which receive the manager as
// an ArgsMng*.
class selvicArgs : public ArgsMng {
 public:
  selvicArgs(int argc, char** argv);

  // The usage text on standard error.
  void print_usage() const;

  // Starts as null.
  const char* ec_file() const { return ec_file_; }
  bool no_minimisation() const { return no_minimisation_; }
  bool causal() const { return causal_; }
  VerifMethod method() const { return method_; }
  bool global() const { return global_; }
  bool debug() const { return debug_; }
  // Starts at 0. The forward diagnosis treats a length of 0 or less as a request for the backward
  // scenario; a positive length asks for a counter-model scenario of at least that length.
  int counter_model_length() const { return counter_model_length_; }
  // When set, the forward diagnosis writes the counter-model machine to this file instead of
  // printing the scenario blocks.
  const char* counter_model_file() const { return counter_model_file_; }
  bool diagnosis() const { return diagnosis_; }
  bool split() const { return split_; }
  // Together with global(): feasibility is checked only when this is set and global() is not.
  bool polyhedra() const { return polyhedra_; }
  bool no_static_optimisation() const { return no_static_optimisation_; }
  bool boolean_optimisation() const { return boolean_optimisation_; }
  // The only flag that starts true.
  bool separate() const { return separate_; }
  // Starts at 10000.
  int bdd_page_size() const { return bdd_page_size_; }
  // Starts at 10000.
  int state_limit() const { return state_limit_; }
  TraceMode trace_mode() const { return trace_mode_; }

  static const char* const kVersion;

 private:
  // The option table the base class reads; it gives each option its handler and number.
  static const ArgsMngOption kOptions[];

  static void on_help(ArgsMng* m, int arg);
  static void on_verbose(ArgsMng* m, int arg);
  static void on_pipe(ArgsMng* m, int arg);
  static void on_debug(ArgsMng* m, int arg);
  static void on_split(ArgsMng* m, int arg);
  static void on_diag(ArgsMng* m, int arg);
  static void on_pavlunediag(ArgsMng* m, int arg);
  static void on_trace(ArgsMng* m, int arg);
  static void on_poly(ArgsMng* m, int arg);
  static void on_causal(ArgsMng* m, int arg);
  static void on_global(ArgsMng* m, int arg);
  static void on_method(ArgsMng* m, int arg);
  static void on_merge(ArgsMng* m, int arg);
  static void on_optb(ArgsMng* m, int arg);
  static void on_nomin(ArgsMng* m, int arg);
  static void on_noopt(ArgsMng* m, int arg);
  static void on_states(ArgsMng* m, int arg);
  static void on_bddpage(ArgsMng* m, int arg);
  static void on_file(ArgsMng* m, int arg);

  const char* ec_file_ = nullptr;
  bool no_minimisation_ = false;
  bool causal_ = false;
  VerifMethod method_ = VerifMethod::Enumerative;
  bool global_ = false;
  bool debug_ = false;
  int counter_model_length_ = 0;
  const char* counter_model_file_ = nullptr;
  bool diagnosis_ = false;
  bool split_ = false;
  bool polyhedra_ = false;
  bool no_static_optimisation_ = false;
  bool boolean_optimisation_ = false;
  bool separate_ = true;
  int bdd_page_size_ = 10000;
  int state_limit_ = 10000;
  TraceMode trace_mode_ = TraceMode::None;
};
