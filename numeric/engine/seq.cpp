/*
 * Builds, copies, walks, counts and prints sequences. The constructors wrap items in shared
 * pointers, and copy duplicates points and tests deeply while reusing actions. The iter_* walkers
 * recurse into both branches of every test. counts feeds print_seq's choice between a one-line
 * summary and a full listing.
 */
#include "numeric/engine/seq.h"

#include <algorithm>
#include <cstdlib>

#include "numeric/format/format.h"
#include "numeric/model/impression.h"
#include "numeric/model/option.h"
#include "numeric/polyhedra/text.h"

namespace numeric::Seq {

namespace pl = polyhedra;

Item point(const Etat& def, const Etat& acc) { return std::make_shared<Point>(Point{def, acc}); }

Item action(Action a) { return std::make_shared<const Action>(std::move(a)); }

Item test(const Condition& c, t then_, t else_) {
  // A new test starts with both measures at zero.
  return std::make_shared<Test>(Test{{0, 0}, c, std::move(then_), std::move(else_)});
}

t copy(const t& s) {
  t out;
  out.reserve(s.size());
  for (const Item& i : s) {
    if (const Point* p = as_point(i)) {
      // Points and tests get fresh objects, so a run writing `acc`, `def` or measures on the copy
      // leaves the original alone; actions are immutable and their pointer is reused.
      out.push_back(std::make_shared<Point>(*p));
    } else if (const Test* x = as_test(i)) {
      out.push_back(std::make_shared<Test>(Test{x->measures, x->cond, copy(x->then_), copy(x->else_)}));
    } else {
      out.push_back(i);
    }
  }
  return out;
}

void iter_seqs(const std::function<void(const t&)>& f, const t& s) {
  // Pre-order: f sees a list before the then-branch, then the else-branch, of each of its tests.
  f(s);
  for (const Item& i : s)
    if (const Test* x = as_test(i)) {
      iter_seqs(f, x->then_);
      iter_seqs(f, x->else_);
    }
}

// The measures are passed by reference so f can update them in place.
void iter_tests(const std::function<void(std::pair<int, int>&, const Condition&)>& f, const t& s) {
  for (const Item& i : s)
    if (Test* x = as_test(i)) {
      f(x->measures, x->cond);
      iter_tests(f, x->then_);
      iter_tests(f, x->else_);
    }
}

void iter_points(const std::function<void(Point&)>& f, const t& s) {
  for (const Item& i : s) {
    if (Point* p = as_point(i)) {
      f(*p);
    } else if (const Test* x = as_test(i)) {
      iter_points(f, x->then_);
      iter_points(f, x->else_);
    }
  }
}

void iter_actions(const std::function<void(const Action&)>& f, const t& s) {
  for (const Item& i : s) {
    if (const Action* a = as_action(i)) {
      f(*a);
    } else if (const Test* x = as_test(i)) {
      iter_actions(f, x->then_);
      iter_actions(f, x->else_);
    }
  }
}

void reset(const t& s) {
  iter_points([](Point& p) { p.def = p.acc; }, s);
}

Counts counts(const t& s) {
  Counts c;
  iter_actions([&c](const Action&) { ++c.actions; }, s);
  iter_tests(
      [&c](std::pair<int, int>&, const Condition& cond) {
        if (cond.is_var)
          ++c.var_tests;
        else
          ++c.cond_tests;
      },
      s);
  iter_seqs(
      [&c](const t& l) {
        // Each list, branches included, adds its tests beyond the first: a list holding three
        // tests adds 2.
        const auto tests = std::count_if(l.begin(), l.end(), [](const Item& i) { return as_test(i) != nullptr; });
        c.extra_tests += std::max<int>(0, static_cast<int>(tests) - 1);
      },
      s);
  return c;
}

namespace {

// The rows of a matrix as its raw dump writes them: the two counts, then
// every coefficient right-aligned in three columns and followed by a blank,
// one row per line.
void print_matrix(fmt::Formatter& f, const pl::Matrix& m) {
  fmt::fprintf(f, "@[<v>%i %i", m.nbrows(), m.nbcolumns());
  for (int i = 0; i < m.nbrows(); ++i) {
    std::string row;
    const pl::Vector v = m.get_row(i);
    for (int j = 0; j < m.nbcolumns(); ++j) {
      std::string number = v.to_string(j);
      // Entries shorter than three characters are left-padded: "5" is written "  5 ".
      if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
      row += number + " ";
    }
    fmt::fprintf(f, "@ %s", row);
  }
  fmt::fprintf(f, "@]");
}

void print_expression(fmt::Formatter& f, const pl::Vector& e) { pl::print_expression(f, e); }

void print_branch_struct(fmt::Formatter& f, const t& s) {
  fmt::fprintf(f, "@[");
  for (const Item& i : s) fmt::fprintf(f, "%a;@ ", print_struct, i);
  fmt::fprintf(f, "@]");
}

void print_branch(fmt::Formatter& f, const t& s) {
  fmt::fprintf(f, "@[");
  for (const Item& i : s) print(f, i);
  fmt::fprintf(f, "@]");
}

}  // namespace

void print_action(fmt::Formatter& f, const Action& a) {
  switch (a.kind) {
    case Action::BAssign:
      fmt::fprintf(f, "%s:=%a", Impression::string_of_bvar(a.index), Impression::print_bdd, a.bdd);
      break;
    case Action::NAssign:
      fmt::fprintf(f, "%s:=%a", Impression::string_of_nvar(a.index), print_expression, a.expr);
      break;
    case Action::Ext:
      fmt::fprintf(f, "EXT(%i)", a.index);
      break;
    case Action::Elapse:
      fmt::fprintf(f, "Elapse(%a,%a)", print_matrix, a.rays, print_matrix, a.negrays);
      break;
  }
}

void print_cond(fmt::Formatter& f, const Condition& c) {
  if (c.is_var)
    fmt::fprintf(f, "%s", Impression::string_of_bvar(c.var));
  else
    Impression::print_bdd(f, c.bdd);
}

void print_struct(fmt::Formatter& f, const Item& i) {
  if (const Point* p = as_point(i)) {
    fmt::fprintf(f, "Def(%a);@ Acc(%a);@ ", Etat::print, p->def, Etat::print, p->acc);
  } else if (const Action* a = as_action(i)) {
    print_action(f, *a);
  } else if (const Test* x = as_test(i)) {
    fmt::fprintf(f, "@[<hv>IF(%a)@ TH %a@ EL %a@ FI(%a)@]", print_cond, x->cond, print_branch_struct, x->then_,
                 print_branch_struct, x->else_, print_cond, x->cond);
  }
}

// This form prints points and tests only; actions produce no output.
void print(fmt::Formatter& f, const Item& i) {
  if (const Point* p = as_point(i)) {
    fmt::fprintf(f, "Def(%a)", Etat::print, p->def);
  } else if (const Test* x = as_test(i)) {
    fmt::fprintf(f, "@ @[<hv>IF %a@ TH %a@ EL %a@ FI %a@];", print_cond, x->cond, print_branch, x->then_, print_branch,
                 x->else_, print_cond, x->cond);
  }
}

void print_seq(fmt::Formatter& f, const t& s) {
  const Counts c = counts(s);
  // The summary line is printed once the number of actions reaches seq_limit.
  if (c.actions >= settings.seq_limit)
    fmt::fprintf(f, "%i actions, (%i+%i) tests, %i f/o", c.actions, c.var_tests, c.cond_tests, c.extra_tests);
  else if (settings.seq_struct)
    print_branch_struct(f, s);
  else
    print_branch(f, s);
}

}  // namespace numeric::Seq
