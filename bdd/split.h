// BddSplit: cuts a purely Boolean BDD into smaller BDDs whose disjunction is
// the original, by splitting off random sub-functions. Uses the C library's
// rand() and never seeds it.
#pragma once

#include <vector>

#include "bdd/gbdd.h"

class BddSplit {
 public:
  // Splits f into parts of at most threshold nodes (a threshold below 1 counts
  // as 1) and prints the report. A part that is a single cube cannot be cut
  // further and is kept whatever its size.
  BddSplit(const GBdd& f, int threshold);

  // "Original: ... (aver. %d)" on standard output.
  void report() const;

  // The parts, the last one found first; never F.
  const std::vector<GBdd>& parts() const { return parts_; }
  int original_size() const { return original_size_; }
  int largest() const { return largest_; }
  int smallest() const { return smallest_; }
  int threshold() const { return threshold_; }
  int total_size() const { return total_size_; }
  int count() const { return count_; }
  int average() const { return average_; }

 private:
  void split(const GBdd& f);
  void add_part(const GBdd& g, int size);

  int original_size_ = 0;
  int largest_ = 0;
  int smallest_ = 0;
  int threshold_ = 0;
  int total_size_ = 0;
  int count_ = 0;
  int average_ = 0;
  std::vector<GBdd> parts_;
};

// True when a >= b, else true with probability a / b.
bool random_chance(int a, int b);
// A random g with g implies f: every true leaf of f is kept with probability
// one in three, independently on each path.
GBdd random_subset(const GBdd& f);
