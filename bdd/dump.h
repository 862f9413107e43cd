// The BDD text dump: a set of named purely Boolean BDDs, shared nodes written
// once. BddDump writes it, BddRestore reads it back.
//
//   @R N          header: R roots, indices 0 .. N-1 in use
//   ?i v t e      index i is ite(x_v, index t, index e)
//   !i j          index i is the complement of index j
//   "name" i      a root
//   # ...         comment (read, never written)
//
// Index 0 is false and index 1 is true; every other index is defined by an
// earlier line.
#pragma once

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "bdd/gbdd.h"

class BddDump {
 public:
  // Opens the file for writing; "BddDump: can't open ..." (exit code 1) when
  // it cannot be opened.
  explicit BddDump(const char* file_name);
  // Writes to the stream, which write() closes unless it is standard output.
  explicit BddDump(std::FILE* out);
  // Writes the file unless write() has run; errors are then reported as by
  // write(), except while an exception is already passing.
  ~BddDump() noexcept(false);
  BddDump(const BddDump&) = delete;
  BddDump& operator=(const BddDump&) = delete;

  // Adds a root. The BDD must be purely Boolean and the name non-empty,
  // without double quote or line break, and short enough to be read back;
  // otherwise an internal error of the BDD package.
  void add(const GBdd& f, const char* name);

  // Writes the whole file. A missing temporary file ends the run ("BddDump:
  // can't create temporary file"). A failed write of the named file removes it
  // and ends the run; a failed write of a stream yields false.
  bool write();

 private:
  struct Root {
    GBdd bdd;
    std::string name;
  };
  int number(GBddEdge g, std::FILE* body);

  int mark_key_;
  std::string file_name_;
  bool named_ = false;
  std::FILE* out_;
  int next_index_ = 2;
  std::vector<Root> roots_;  // in the order added
  bool written_ = false;
};

class BddRestore {
 public:
  // Opens and reads the file; "BddRestore: can't open ..." (exit code 1) when
  // it cannot be opened.
  explicit BddRestore(const char* file_name);
  // Reads the whole stream, which stays open.
  explicit BddRestore(std::FILE* in);

  // Every line read is echoed on standard output; a malformed file ends the
  // run with exit code 1 and its message on standard error.

  int root_count = 0;                   // R from the header
  int node_count = -1;                  // N from the header, -1 before it
  std::vector<GBdd> roots;              // the roots read, in file order
  std::vector<std::string> root_names;  // their names
  std::unordered_map<int, GBdd> nodes;  // the BDD of each index defined so far

  // The BDD of index k, or the undefined BDD when it is not defined.
  GBdd node(int k) const;

  // Lines (without their line break) longer than this are refused.
  static constexpr std::size_t kMaxLine = 511;

 private:
  void read(std::FILE* in);
  void handle(const std::string& line);
  const GBdd& lookup(int k) const;
  void define(int k, const GBdd& f);

  int position_ = 0;
  bool header_ = false;
};
