// Settings of selvic, read from its command line.
#pragma once

#include "eclib/argsmng.h"

class selvicArgs : public ArgsMng {
 public:
  selvicArgs(int argc, char** argv);

  // The usage text on standard error.
  void print_usage() const;
  // The option word of the first setting that this build cannot run yet, or
  // null when everything asked for is available.
  const char* unsupported_option() const;

  const char* ec_file() const { return ec_file_; }
  int no_minimisation() const { return no_minimisation_; }
  int causal() const { return causal_; }
  int method() const { return method_; }
  int global() const { return global_; }
  int debug() const { return debug_; }
  int counter_model_length() const { return counter_model_length_; }
  const char* counter_model_file() const { return counter_model_file_; }
  int diagnosis() const { return diagnosis_; }
  int split() const { return split_; }
  int polyhedra() const { return polyhedra_; }
  int no_static_optimisation() const { return no_static_optimisation_; }
  int boolean_optimisation() const { return boolean_optimisation_; }
  int separate() const { return separate_; }
  int bdd_page_size() const { return bdd_page_size_; }
  int state_limit() const { return state_limit_; }
  int trace_mode() const { return trace_mode_; }

  static const char* const kVersion;

 private:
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
  int no_minimisation_ = 0;
  int causal_ = 0;
  int method_ = 0;
  int global_ = 0;
  int debug_ = 0;
  int counter_model_length_ = 0;
  const char* counter_model_file_ = nullptr;
  int diagnosis_ = 0;
  int split_ = 0;
  int polyhedra_ = 0;
  int no_static_optimisation_ = 0;
  int boolean_optimisation_ = 0;
  int separate_ = 1;
  int bdd_page_size_ = 10000;
  int state_limit_ = 10000;
  int trace_mode_ = 0;
};
