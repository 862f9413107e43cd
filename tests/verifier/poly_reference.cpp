// A brute-force reference for selvic's verdicts on programs over small
// integers: explicit simulation of the normalised program over every input
// valuation (integer inputs asserted to a small range), breadth first up to a
// depth bound, and a generator of random programs of that shape.
//
//   poly_reference FILE.ec     prints FALSE (a violation is reachable), TRUE
//                              (every reachable state was explored) or SKIP
//   poly_reference -gen SEED   writes a random program on standard output
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "eclib/error.h"
#include "eclib/net.h"
#include "eclib/pnet.h"
#include "tests/random_pick.h"

namespace {

const int kLow = -2, kHigh = 2;  // the asserted range of the integer inputs
// Number of breadth-first levels that are checked. Levels 0 to 5 are expanded, so only states
// reachable in at most five steps are tested. If a sixth level is still non-empty, the verdict is
// SKIP rather than TRUE.
const int kDepth = 6;

// Thrown wherever the program leaves the fragment this simulator evaluates; main turns it into the
// SKIP verdict.
struct Skip {};

class Simulator {
 public:
  // Only output 0 is taken as the property. collect numbers the inputs and memories in the order
  // it discovers them, and that order fixes the layout of the state vector and of the mixed-radix
  // valuation. With more than five inputs the run is skipped; five integer inputs already give 5^5
  // = 3125 valuations per state.
  explicit Simulator(PNetInterface* p) : p_(p) {
    property_ = p->output(0);
    for (int i = 0; i < p->nb_assertions(); i++) assertions_.push_back(p->assertion(i));
    std::set<Exp*> seen;
    collect(property_, seen);
    for (Exp* a : assertions_) collect(a, seen);
    if (inputs_.size() > 5) throw Skip();
  }

  // Pairs each state of the current level with every valuation and drops valuations that break an
  // assertion. The first legal valuation that fails the property gives FALSE. Successors not seen
  // before form the next level, and TRUE comes only from a level that empties before kDepth.
  std::string verdict() {
    std::vector<long> init;
    // An INIT_n memory is the first-instant flag and starts at 1; LAST_n memories start at 0.
    for (Exp* m : memories_) init.push_back(m->op == INIT_n ? 1 : 0);
    // Holds every state ever queued, including the initial one, so each state is expanded at most
    // once.
    std::set<std::vector<long>> seen{init};
    std::vector<std::vector<long>> level{init};
    for (int depth = 0; !level.empty(); depth++) {
      if (depth == kDepth) return "SKIP";
      std::vector<std::vector<long>> next_level;
      for (const auto& state : level) {
        for (long v = 0; v < valuations(); v++) {
          load(state, v);
          if (!assertions_hold()) continue;
          if (!eval(property_)) return "FALSE";
          // successor reuses the cache filled by load and by the checks above, so it must run
          // before the next load.
          std::vector<long> next = successor(state);
          if (seen.insert(next).second) next_level.push_back(next);
        }
      }
      level.swap(next_level);
    }
    return "TRUE";
  }

 private:
  bool is_bool(Exp* e) { return p_->type(e) == p_->bool_type(); }

  // A Boolean input has 2 values; an integer input has kHigh - kLow + 1 = 5.
  long range(size_t i) { return is_bool(inputs_[i]) ? 2 : kHigh - kLow + 1; }

  // The product of the ranges. For example, one Boolean and two integer inputs give 2 * 5 * 5 = 50
  // valuations.
  long valuations() {
    long n = 1;
    for (size_t i = 0; i < inputs_.size(); i++) n *= range(i);
    return n;
  }

  // Visits each node once, depth first. It throws Skip on anything eval cannot handle: bottom,
  // calls, projections, tuples, linear combinations, operator nodes typed other than bool or int,
  // constants that are not integer literals, and conditionals with a bottom branch.
  void collect(Exp* e, std::set<Exp*>& seen) {
    if (!seen.insert(e).second) return;
    if (e == p_->bottom_exp() || e->op == CALL_n || e->op == PROJ_n || e->op == TUPLE_n || is_lincomb_op(e->op))
      throw Skip();
    if (e->arity > 0 && p_->type(e) != p_->bool_type() && p_->type(e) != p_->int_type()) throw Skip();
    if (e->op == INPUT_n) {
      index_[e] = int(inputs_.size());
      inputs_.push_back(e);
    } else if (e->op == LAST_n || e->op == INIT_n) {
      index_[e] = int(memories_.size());
      memories_.push_back(e);
    } else if (e->op == CONST_n && e != p_->true_exp() && e != p_->false_exp()) {
      IdentInfo* info = p_->ident_info(e->ident);
      if (!info || info->kind != IdentInfo::INT_LITERAL) throw Skip();
    } else if (e->op == IF_n && (e->arg(1) == p_->bottom_exp() || e->arg(2) == p_->bottom_exp())) {
      throw Skip();
    }
    for (int i = 0; i < e->arity; i++) collect(e->arg(i), seen);
  }

  // Valuation v in mixed radix: Boolean inputs 0 or 1, integers kLow .. kHigh.
  void load(const std::vector<long>& state, long v) {
    state_ = state;
    in_.assign(inputs_.size(), 0);
    for (size_t i = 0; i < inputs_.size(); i++) {
      // The digits are taken least significant first. For v = 13 with a Boolean input then an
      // integer input: 13 % 2 = 1 and v becomes 6, then 6 % 5 + kLow = -1.
      in_[i] = v % range(i) + (is_bool(inputs_[i]) ? 0 : kLow);
      v /= range(i);
    }
    // Memoised values depend on the state and the valuation, so each load starts a fresh cache.
    cache_.clear();
  }

  // Memoised per node for the current load. Booleans are held as 0 and 1, so logical operators,
  // comparisons and arithmetic share one long result.
  long eval(Exp* e) {
    auto it = cache_.find(e);
    if (it != cache_.end()) return it->second;
    long r;
    if (e == p_->true_exp()) {
      r = 1;
    } else if (e == p_->false_exp()) {
      r = 0;
    } else {
      auto a = [&] { return eval(e->arg(0)); };
      auto b = [&] { return eval(e->arg(1)); };
      switch (e->op) {
        case CONST_n:
          // collect has already checked that every such constant is an integer literal.
          r = p_->ident_info(e->ident)->int_value();
          break;
        case INPUT_n:
          r = in_[index_.at(e)];
          break;
        case LAST_n:
        case INIT_n:
          r = state_[index_.at(e)];
          break;
        case NOT_n:
          r = !a();
          break;
        case UMINUS_n:
          r = -a();
          break;
        case AND_n:
          r = a() && b();
          break;
        case OR_n:
          r = a() || b();
          break;
        case XOR_n:
        // The values are compared as numbers: for Booleans this is exclusive or, for integers it
        // is inequality.
        case NEQ_n:
          r = a() != b();
          break;
        case EQUAL_n:
          r = a() == b();
          break;
        case IMPL_n:
          r = !a() || b();
          break;
        case GTE_n:
          r = a() >= b();
          break;
        case GT_n:
          r = a() > b();
          break;
        case LTE_n:
          r = a() <= b();
          break;
        case LT_n:
          r = a() < b();
          break;
        case PLUS_n:
          r = a() + b();
          break;
        case MINUS_n:
          r = a() - b();
          break;
        case TIMES_n:
          r = a() * b();
          break;
        case DIV_n:
        case MOD_n: {
          long d = b();
          // Division by zero ends the run with SKIP. Otherwise C++ truncates toward zero, so -3
          // div 2 gives -1 and -3 mod 2 gives -1.
          if (d == 0) throw Skip();
          r = e->op == DIV_n ? a() / d : a() % d;
          break;
        }
        case IF_n:
          // Only the chosen branch is evaluated, so a zero divisor in the other branch does not
          // cause a skip.
          r = eval(e->arg(0)) ? eval(e->arg(1)) : eval(e->arg(2));
          break;
        case NOR_n:
        case DIESE_n:
        case EXACTONE: {
          int n = 0;
          for (int i = 0; i < e->arity; i++) n += eval(e->arg(i)) != 0;
          // Counts the non-zero arguments. For arguments 1, 0, 1 the count is 2, so NOR, DIESE and
          // EXACTONE all give 0.
          r = e->op == NOR_n ? n == 0 : e->op == DIESE_n ? n <= 1 : n == 1;
          break;
        }
        default:
          throw Skip();
      }
    }
    cache_[e] = r;
    return r;
  }

  bool assertions_hold() {
    for (Exp* a : assertions_)
      if (!eval(a)) return false;
    return true;
  }

  std::vector<long> successor(const std::vector<long>& state) {
    std::vector<long> next(memories_.size());
    for (size_t i = 0; i < memories_.size(); i++) {
      Exp* m = memories_[i];
      // The first-instant flag stays 1 only while its argument is 0; state 1 with argument 1 gives
      // 0, and 0 stays 0. A LAST_n memory takes its argument's value.
      next[i] = m->op == INIT_n ? (state[i] && !eval(m->arg(0))) : eval(m->arg(0));
    }
    return next;
  }

  PNetInterface* p_;
  Exp* property_;
  std::vector<Exp*> assertions_;
  std::vector<Exp*> inputs_;
  std::vector<Exp*> memories_;
  // Position of an input in inputs_ and in_, or of a memory in memories_ and state_.
  std::map<Exp*, int> index_;
  std::vector<long> state_;
  std::vector<long> in_;
  // Cleared by load; valid only for the current state and valuation.
  std::map<Exp*, long> cache_;
};

// ------------------------------------------------------------- generator

class Generator {
 public:
  explicit Generator(unsigned long seed) : pick(seed, 7) {}

  // Builds a node with Boolean input b and up to three integer inputs, each asserted within -2..2
  // to match kLow..kHigh. Memory m is the previous value of one input and is added to ints_ only
  // after its own definition, so later terms may read it. v is a Boolean memory and ok is the
  // property.
  std::string program() {
    int nin = 1 + pick(3);
    std::string s = "node rnd (b: bool";
    for (int i = 0; i < nin; i++) {
      ints_.push_back("x" + std::to_string(i));
      s += "; x" + std::to_string(i) + ": int";
    }
    s += ") returns (ok: bool);\nvar m: int; v: bool;\nlet\n";
    for (int i = 0; i < nin; i++)
      s += "  assert x" + std::to_string(i) + " >= -2 and x" + std::to_string(i) + " <= 2;\n";
    s += "  m = 0 -> pre (" + ints_[pick(nin)] + ");\n";
    ints_.push_back("m");
    s += "  v = false -> pre (" + cond(1) + ");\n";
    s += "  ok = " + cond(2) + ";\n";
    s += "tel\n";
    return s;
  }

 private:
  // div and mod always get a literal divisor, never a subterm, so the divisor does not depend on
  // the inputs or m.
  std::string term(int depth) {
    if (depth == 0 || pick(3) == 0) {
      if (pick(4) == 0) return std::to_string(pick(7) - 3);
      return ints_[pick(int(ints_.size()))];
    }
    switch (pick(7)) {
      case 0:
        return "(" + term(depth - 1) + " + " + term(depth - 1) + ")";
      case 1:
        return "(" + term(depth - 1) + " - " + term(depth - 1) + ")";
      case 2:
        return "(" + std::to_string(pick(5) - 2) + " * " + term(depth - 1) + ")";
      case 3:
        return "(" + term(depth - 1) + " * " + term(depth - 1) + ")";
      case 4:
        return "(" + term(depth - 1) + " div " + std::to_string(1 + pick(3)) + ")";
      case 5:
        return "(" + term(depth - 1) + " mod " + std::to_string(1 + pick(3)) + ")";
      default:
        return "(if " + cond(0) + " then " + term(depth - 1) + " else " + term(depth - 1) + ")";
    }
  }

  std::string comparison() {
    static const char* const ops[] = {"=", "<>", "<", "<=", ">", ">="};
    return "(" + term(1) + " " + ops[pick(6)] + " " + term(1) + ")";
  }

  // Leaves are b, v or a comparison of shallow terms; depth bounds the nesting of connectives.
  std::string cond(int depth) {
    if (depth == 0 || pick(4) == 0) {
      switch (pick(6)) {
        case 0:
          return "b";
        case 1:
          return "v";
        default:
          return comparison();
      }
    }
    static const char* const ops[] = {"and", "or", "=>", "xor"};
    if (pick(5) == 0) return "(not " + cond(depth - 1) + ")";
    return "(" + cond(depth - 1) + " " + ops[pick(4)] + " " + cond(depth - 1) + ")";
  }

  RandomPick pick;
  std::vector<std::string> ints_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "-gen") {
    std::fputs(Generator(std::strtoul(argv[2], nullptr, 10)).program().c_str(), stdout);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: poly_reference FILE.ec | poly_reference -gen SEED\n");
    return 2;
  }
  // A Skip thrown from construction or from verdict prints SKIP with exit code 0, the same as a
  // definite verdict.
  return run_program([&] {
    PNetInterface program(argv[1]);
    try {
      Simulator sim(&program);
      std::printf("%s\n", sim.verdict().c_str());
    } catch (Skip&) {
      std::printf("SKIP\n");
    }
    return 0;
  });
}
