#pragma once
// Which state variables the new value of an assigned variable reads: the
// current copies of Boolean state variables and the numeric state variables
// of the constraints and expressions it contains.
#include "numeric/containers/setlist.h"
#include "numeric/dd/dd.h"
#include "numeric/model/semantique.h"

namespace numeric::Dependance {

// Dep::bvar(i) (the decision-diagram index of a Boolean variable's current copy)
// or Dep::nvar(j) (a numeric column). The same pairs name the variables of the
// operation graphs of sequentialisation.
struct Dep {
  bool is_num = false;
  int index = 0;
  static Dep bvar(int i) { return {false, i}; }
  static Dep nvar(int j) { return {true, j}; }
  friend bool operator==(const Dep&, const Dep&) = default;
};

// Boolean variables first, each kind by index.
inline int compare(const Dep& a, const Dep& b) {
  if (a.is_num != b.is_num) return a.is_num ? 1 : -1;
  return (a.index > b.index) - (a.index < b.index);
}

using Set = SetList<Dep>;

Set of_bdd(const Bdd::t& f);
Set of_vdd(const Idd::t& f);
Set of_op(const Value& v);
// Adds the numeric state variables of constraint v.
void add_constraint_deps(Set& set, int v);

}  // namespace numeric::Dependance
