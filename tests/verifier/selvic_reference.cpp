// A brute-force reference for selvic's verdicts on Boolean programs: explicit
// simulation of the normalised program over every input valuation, and a
// generator of random Boolean ec programs.
//
//   selvic_reference FILE.ec     prints TRUE, FALSE, NON_CAUSAL, FALSE|NON_CAUSAL
//                                (both are found first at the same depth) or SKIP
//   selvic_reference -sinks FILE.ec   prints CAUSAL when every reachable state
//                                has a legal input, else SINKS (or SKIP)
//   selvic_reference -gen SEED   writes a random program on standard output
//   selvic_reference -replay FILE.ec DIAGNOSIS
//                                replays the TRANSITION blocks of a diagnosis
//                                that selvic printed: prints REPLAY OK when
//                                some inputs satisfying each block in turn,
//                                under the assertions, reach a violation at
//                                the last one; REPLAY FAILED, or SKIP
//   selvic_reference -follow FILE.ec MAIN.ec ASSERTION.ec STEPS
//                                composes a counter-model (its main and
//                                assertion nodes, each in a file) with its
//                                program: the state variables that the main
//                                node computes feed the assertion node, whose
//                                output must hold. Prints FOLLOWED when every
//                                run that follows the scenario so far can go
//                                on to step STEPS and there every input that
//                                follows it violates the property; what
//                                fails, or SKIP
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "eclib/error.h"
#include "eclib/net.h"
#include "eclib/pnet.h"
#include "tests/random_pick.h"

namespace {

// ------------------------------------------------------------- simulation

struct Skip {};

class Simulator {
 public:
  // With all_outputs, every output is simulated, not only the property.
  explicit Simulator(PNetInterface* p, bool all_outputs = false) : p_(p) {
    property_ = p->output(0);
    if (p->type(property_) != p->bool_type()) throw Skip();
    for (int i = 0; i < p->nb_assertions(); i++) assertions_.push_back(p->assertion(i));
    std::set<Exp*> seen;
    collect(property_, seen);
    for (Exp* a : assertions_) collect(a, seen);
    for (int k = 1; all_outputs && k < p->nb_outputs(); k++) collect(p->output(k), seen);
    if (inputs_.size() > 14) throw Skip();
  }

  std::vector<bool> initial_state() const {
    std::vector<bool> init;
    for (Exp* m : memories_) init.push_back(m->op == INIT_n);
    return init;
  }
  std::vector<std::string> input_names() const {
    std::vector<std::string> names;
    for (Exp* e : inputs_) names.push_back(p_->ident_name(e->ident));
    return names;
  }
  // Loads a state and the inputs by name; a missing name reads false.
  void load_named(const std::vector<bool>& state, const std::map<std::string, bool>& values) {
    unsigned long v = 0;
    for (size_t i = 0; i < inputs_.size(); i++) {
      auto it = values.find(p_->ident_name(inputs_[i]->ident));
      if (it != values.end() && it->second) v |= 1ul << i;
    }
    load(state, v);
  }
  bool output_value(int k) { return eval(p_->output(k)); }
  std::string output_name(int k) const { return p_->ident_name(p_->output_ident(k)); }
  int nb_outputs() const { return p_->nb_outputs(); }
  bool assertions_ok() { return assertions_hold(); }
  bool property_ok() { return property_holds(); }
  std::vector<bool> next_state(const std::vector<bool>& state) { return successor(state); }

  // Breadth-first search, level by level, for the first depth at which a
  // violating or a non-causal state shows up.
  std::string verdict() {
    std::vector<bool> init;
    for (Exp* m : memories_) init.push_back(m->op == INIT_n);
    std::set<std::vector<bool>> seen{init};
    std::vector<std::vector<bool>> level{init};
    while (!level.empty()) {
      bool violating = false, non_causal = false;
      std::vector<std::vector<bool>> next_level;
      for (const auto& state : level) {
        bool legal = false;
        for (unsigned long v = 0; v < (1ul << inputs_.size()); v++) {
          load(state, v);
          if (!assertions_hold()) continue;
          legal = true;
          if (!property_holds()) violating = true;
          std::vector<bool> next = successor(state);
          if (seen.insert(next).second) next_level.push_back(next);
        }
        if (!legal) non_causal = true;
      }
      if (violating && non_causal) return "FALSE|NON_CAUSAL";
      if (violating) return "FALSE";
      if (non_causal) return "NON_CAUSAL";
      level.swap(next_level);
    }
    return "TRUE";
  }

  // Whether every reachable state has a legal input, over the whole
  // reachable space.
  bool all_reachable_causal() {
    std::vector<bool> init;
    for (Exp* m : memories_) init.push_back(m->op == INIT_n);
    std::set<std::vector<bool>> seen{init};
    std::vector<std::vector<bool>> todo{init};
    while (!todo.empty()) {
      std::vector<bool> state = todo.back();
      todo.pop_back();
      bool legal = false;
      for (unsigned long v = 0; v < (1ul << inputs_.size()); v++) {
        load(state, v);
        if (!assertions_hold()) continue;
        legal = true;
        std::vector<bool> next = successor(state);
        if (seen.insert(next).second) todo.push_back(next);
      }
      if (!legal) return false;
    }
    return true;
  }

  static std::string read_file(const char* name);

  // A diagnosis as a list of blocks, each a disjunction of products of
  // literals over the inputs; a name that is no input cannot be replayed.
  std::string replay(const std::string& text) {
    std::vector<Dnf> blocks;
    size_t at = text.find("TRANSITION");
    while (at != std::string::npos) {
      size_t body = text.find('\n', at);
      body = text.find_first_not_of("-*\n", body);
      size_t next = text.find("TRANSITION", at + 1);
      std::string block = text.substr(body == std::string::npos ? text.size() : body,
                                      next == std::string::npos ? std::string::npos : next - body);
      // The separator lines of the next block's header.
      while (!block.empty() &&
             (block.back() == '-' || block.back() == '*' || block.back() == '\n' || block.back() == ' '))
        block.pop_back();
      blocks.push_back(parse_block(block));
      at = next;
    }
    if (blocks.empty()) return "REPLAY FAILED: no transition";
    std::vector<bool> init;
    for (Exp* m : memories_) init.push_back(m->op == INIT_n);
    return walk(init, blocks, 0) ? "REPLAY OK" : "REPLAY FAILED";
  }

 private:
  using Product = std::vector<std::pair<int, bool>>;  // input index, value
  using Dnf = std::vector<Product>;                   // empty: false

  static std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0, at;
    while ((at = text.find(separator, start)) != std::string::npos) {
      parts.push_back(text.substr(start, at - start));
      start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
  }
  static std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \n");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \n") + 1 - b);
  }

  Product parse_product(const std::string& text) {
    Product product;
    std::string t = trim(text);
    if (t == "true") return product;
    for (std::string literal : split(t, " and")) {
      literal = trim(literal);
      bool value = true;
      if (literal.rfind("not ", 0) == 0) {
        value = false;
        literal = literal.substr(4);
      }
      int index = -1;
      for (size_t i = 0; i < inputs_.size(); i++)
        if (p_->ident_name(inputs_[i]->ident) == literal) index = int(i);
      if (index < 0) throw Skip();
      product.emplace_back(index, value);
    }
    return product;
  }

  // Enumerative blocks are one sum of products; forward blocks a necessary
  // conjunction and a necessary disjunction.
  Dnf parse_block(const std::string& block) {
    Dnf dnf;
    if (block.find("*** NECESSARY") == std::string::npos && block.find("NECESSARY") == std::string::npos) {
      if (trim(block) == "false") return dnf;
      // A forward block that prints nothing allows every input.
      if (trim(block).empty()) return {Product{}};
      for (const std::string& term : split(block, " or\n")) dnf.push_back(parse_product(term));
      return dnf;
    }
    Product conj;
    const std::string header = "NECESSARY CONJUNCTION:\n";
    size_t c = block.find(header);
    if (c != std::string::npos) {
      size_t start = c + header.size(), end = block.find("\n\n", start);
      conj = parse_product(block.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    size_t d = block.find("and (\n");
    if (d == std::string::npos) return {conj};
    size_t start = d + 6, end = block.rfind("\n)");
    std::string body = block.substr(start, end - start);
    if (trim(body) == "false") return dnf;
    for (const std::string& term : split(body, "\nor\n")) {
      Product p = parse_product(term);
      p.insert(p.end(), conj.begin(), conj.end());
      dnf.push_back(p);
    }
    return dnf;
  }

  static bool satisfies(const Dnf& dnf, unsigned long v) {
    for (const Product& p : dnf) {
      bool all = true;
      for (auto [i, value] : p) all = all && (((v >> i) & 1ul) != 0) == value;
      if (all) return true;
    }
    return false;
  }

  bool walk(const std::vector<bool>& state, const std::vector<Dnf>& blocks, size_t l) {
    for (unsigned long v = 0; v < (1ul << inputs_.size()); v++) {
      if (!satisfies(blocks[l], v)) continue;
      load(state, v);
      if (!assertions_hold()) continue;
      if (l + 1 == blocks.size()) {
        if (!property_holds()) return true;
        continue;
      }
      if (walk(successor(state), blocks, l + 1)) return true;
    }
    return false;
  }

  bool clocked(Exp* e) const { return e->op == IF_n && e->arg(2) == p_->bottom_exp(); }

  void collect(Exp* e, std::set<Exp*>& seen) {
    if (!seen.insert(e).second) return;
    if (e == p_->bottom_exp()) return;
    if (e->op == CALL_n || e->op == PROJ_n || e->op == TUPLE_n || e->op == ICL_n || e->op == RCL_n) throw Skip();
    if (e->arity > 0 && p_->type(e) != p_->bool_type() && e->op != IF_n) throw Skip();
    if (e->op == INPUT_n) {
      if (p_->type(e) != p_->bool_type()) throw Skip();
      index_[e] = int(inputs_.size());
      inputs_.push_back(e);
    } else if (e->op == LAST_n || e->op == INIT_n) {
      index_[e] = int(memories_.size());
      memories_.push_back(e);
    } else if (e->op == CONST_n && e != p_->true_exp() && e != p_->false_exp()) {
      throw Skip();
    }
    for (int i = 0; i < e->arity; i++) collect(e->arg(i), seen);
  }

  void load(const std::vector<bool>& state, unsigned long inputs) {
    state_ = state;
    inputs_value_ = inputs;
    cache_.clear();
  }

  bool eval(Exp* e) {
    auto it = cache_.find(e);
    if (it != cache_.end()) return it->second;
    bool r;
    if (e == p_->true_exp())
      r = true;
    else if (e == p_->false_exp())
      r = false;
    else
      switch (e->op) {
        case INPUT_n:
          r = (inputs_value_ >> index_.at(e)) & 1;
          break;
        case LAST_n:
        case INIT_n:
          r = state_[index_.at(e)];
          break;
        case NOT_n:
          r = !eval(e->arg(0));
          break;
        case AND_n:
          r = eval(e->arg(0)) && eval(e->arg(1));
          break;
        case OR_n:
          r = eval(e->arg(0)) || eval(e->arg(1));
          break;
        case XOR_n:
        case NEQ_n:
          r = eval(e->arg(0)) != eval(e->arg(1));
          break;
        case EQUAL_n:
          r = eval(e->arg(0)) == eval(e->arg(1));
          break;
        case IMPL_n:
          r = !eval(e->arg(0)) || eval(e->arg(1));
          break;
        case IF_n:
          if (e->arg(1) == p_->bottom_exp() || e->arg(2) == p_->bottom_exp()) throw Skip();
          r = eval(e->arg(0)) ? eval(e->arg(1)) : eval(e->arg(2));
          break;
        case NOR_n:
        case DIESE_n:
        case EXACTONE: {
          int n = 0;
          for (int i = 0; i < e->arity; i++) n += eval(e->arg(i));
          r = e->op == NOR_n ? n == 0 : e->op == DIESE_n ? n <= 1 : n == 1;
          break;
        }
        default:
          throw Skip();
      }
    cache_[e] = r;
    return r;
  }

  // Off its clock a clocked assertion holds and a clocked property fails.
  bool assertions_hold() {
    for (Exp* a : assertions_) {
      if (clocked(a) ? (eval(a->arg(0)) && !eval(a->arg(1))) : !eval(a)) return false;
    }
    return true;
  }

  bool property_holds() {
    Exp* p = property_;
    return clocked(p) ? (eval(p->arg(0)) && eval(p->arg(1))) : eval(p);
  }

  // A first-instant flag falls once its clock ticks; a clocked memory keeps
  // its value off its clock.
  std::vector<bool> successor(const std::vector<bool>& state) {
    std::vector<bool> next(memories_.size());
    for (size_t i = 0; i < memories_.size(); i++) {
      Exp* m = memories_[i];
      Exp* x = m->arg(0);
      if (m->op == INIT_n)
        next[i] = state[i] && !eval(x);
      else if (clocked(x))
        next[i] = eval(x->arg(0)) ? eval(x->arg(1)) : state[i];
      else
        next[i] = eval(x);
    }
    return next;
  }

  PNetInterface* p_;
  Exp* property_;
  std::vector<Exp*> assertions_;
  std::vector<Exp*> inputs_;
  std::vector<Exp*> memories_;
  std::map<Exp*, int> index_;
  std::vector<bool> state_;
  unsigned long inputs_value_ = 0;
  std::map<Exp*, bool> cache_;
};

std::string Simulator::read_file(const char* name) {
  std::string text;
  if (std::FILE* f = std::fopen(name, "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

// ------------------------------------------------------------ composition

// The program, the counter-model's main node and its assertion node in
// lockstep: the inputs are shared by name, the assertion node's state
// variables in (StateVariableIN_k) are the main node's outputs
// (StateVariableOUT_k) and its first output says whether the inputs follow
// the scenario.
class Composition {
 public:
  Composition(PNetInterface* program, PNetInterface* main, PNetInterface* assertion)
      : program_(program), main_(main, true), assertion_(assertion) {
    std::set<std::string> names;
    for (Simulator* s : {&program_, &main_, &assertion_})
      for (const std::string& name : s->input_names())
        if (bound_output(name) < 0) names.insert(name);
    inputs_.assign(names.begin(), names.end());
    if (inputs_.size() > 14) throw Skip();
  }

  std::string follow(int steps) {
    std::vector<State> level{{program_.initial_state(), main_.initial_state(), assertion_.initial_state()}};
    for (int depth = 0; depth < steps; depth++) {
      std::set<State> next_level;
      for (const State& state : level) {
        bool followed = false;
        for (unsigned long v = 0; v < (1ul << inputs_.size()); v++) {
          if (!load(state, v)) continue;
          followed = true;
          if (depth + 1 == steps) {
            if (program_.property_ok()) return "NOT VIOLATED at step " + std::to_string(steps);
            continue;
          }
          next_level.insert({program_.next_state(state.program), main_.next_state(state.main),
                             assertion_.next_state(state.assertion)});
        }
        if (!followed) return "STOPS at step " + std::to_string(depth + 1);
      }
      level.assign(next_level.begin(), next_level.end());
    }
    return "FOLLOWED";
  }

 private:
  struct State {
    std::vector<bool> program, main, assertion;
    bool operator<(const State& o) const {
      return std::tie(program, main, assertion) < std::tie(o.program, o.main, o.assertion);
    }
  };

  // The main node's output that an input of the assertion node stands for, or -1.
  int bound_output(const std::string& input) const {
    const std::string in = "StateVariableIN", out = "StateVariableOUT";
    if (input.rfind(in, 0) != 0) return -1;
    const std::string name = out + input.substr(in.size());
    for (int k = 0; k < main_.nb_outputs(); k++)
      if (main_.output_name(k) == name) return k;
    throw Skip();
  }

  // Loads the valuation v of the inputs; whether it follows the scenario
  // under the program's assertions.
  bool load(const State& state, unsigned long v) {
    std::map<std::string, bool> values;
    for (size_t i = 0; i < inputs_.size(); i++) values[inputs_[i]] = (v >> i) & 1ul;
    program_.load_named(state.program, values);
    if (!program_.assertions_ok()) return false;
    main_.load_named(state.main, values);
    for (const std::string& name : assertion_.input_names()) {
      int k = bound_output(name);
      if (k >= 0) values[name] = main_.output_value(k);
    }
    assertion_.load_named(state.assertion, values);
    return assertion_.output_value(0);
  }

  Simulator program_, main_, assertion_;
  std::vector<std::string> inputs_;
};

// -------------------------------------------------------------- generator

class Generator {
 public:
  explicit Generator(unsigned long seed) : pick(seed, 1) {}

  std::string program() {
    int nin = 1 + pick(3), nloc = 1 + pick(4);
    bool clocked_local = pick(3) == 0, clocked_out = pick(6) == 0, with_assert = pick(2) == 0;
    for (int i = 0; i < nin; i++) vars_.push_back("i" + std::to_string(i));
    for (int i = 0; i < nloc; i++) vars_.push_back("v" + std::to_string(i));
    std::string s = "node rnd (";
    for (int i = 0; i < nin; i++) s += (i ? ", i" : "i") + std::to_string(i);
    s += ": bool) returns (";
    s += clocked_out ? "(ok: bool) when i0" : "ok: bool";
    s += ");\nvar ";
    for (int i = 0; i < nloc; i++) s += "v" + std::to_string(i) + ", ";
    s += "u: bool";
    if (clocked_local) s += "; (w: bool) when i0; cw: bool";
    s += ";\nlet\n";
    if (clocked_local) {
      // w must not depend on cw, which reads w at the same instant.
      s += "  w = (" + expr(2) + ") when i0;\n";
      s += "  cw = current(w);\n";
      vars_.push_back("cw");
    }
    for (int i = 0; i < nloc; i++) {
      std::string init = pick(2) ? "false" : "true";
      s += "  v" + std::to_string(i) + " = " + init + " -> pre (" + expr(3) + ");\n";
    }
    s += "  u = " + expr(2) + ";\n";
    if (with_assert) {
      if (pick(4) == 0)
        s += "  assert (" + expr(2) + ") when i0;\n";
      else
        s += "  assert " + expr(2) + ";\n";
    }
    std::string ok = "u or " + expr(3) + " or " + expr(2);
    s += clocked_out ? "  ok = (" + ok + ") when i0;\n" : "  ok = " + ok + ";\n";
    s += "tel\n";
    return s;
  }

 private:
  std::string atom() {
    int k = pick(int(vars_.size()) + 2);
    if (k == int(vars_.size())) return pick(4) ? "pre " + vars_[pick(int(vars_.size()))] : "true";
    if (k == int(vars_.size()) + 1) return pick(4) ? vars_[pick(int(vars_.size()))] : "false";
    return vars_[k];
  }

  std::string expr(int depth) {
    if (depth == 0 || pick(4) == 0) return atom();
    static const char* const binary[] = {"and", "or", "xor", "=>", "=", "<>"};
    switch (pick(5)) {
      case 0:
        return "not (" + expr(depth - 1) + ")";
      case 1:
        return "if " + expr(depth - 1) + " then " + expr(depth - 1) + " else (" + expr(depth - 1) + ")";
      case 2: {
        static const char* const nary[] = {"#", "&", "nor"};
        std::string s = std::string(nary[pick(3)]) + "(" + expr(depth - 1);
        for (int n = 1 + pick(3); n > 0; n--) s += ", " + expr(depth - 1);
        return s + ")";
      }
      default:
        return "(" + expr(depth - 1) + ") " + binary[pick(6)] + " (" + expr(depth - 1) + ")";
    }
  }

  RandomPick pick;
  std::vector<std::string> vars_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "-gen") {
    std::fputs(Generator(std::strtoul(argv[2], nullptr, 10)).program().c_str(), stdout);
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "-replay") {
    return run_program([&] {
      PNetInterface program(argv[2]);
      try {
        Simulator sim(&program);
        std::printf("%s\n", sim.replay(Simulator::read_file(argv[3])).c_str());
      } catch (Skip&) {
        std::printf("SKIP\n");
      }
      return 0;
    });
  }
  if (argc == 6 && std::string(argv[1]) == "-follow") {
    return run_program([&] {
      PNetInterface program(argv[2]), main(argv[3]), assertion(argv[4]);
      try {
        Composition composition(&program, &main, &assertion);
        std::printf("%s\n", composition.follow(std::atoi(argv[5])).c_str());
      } catch (Skip&) {
        std::printf("SKIP\n");
      }
      return 0;
    });
  }
  const bool sinks = argc == 3 && std::string(argv[1]) == "-sinks";
  if (argc != 2 && !sinks) {
    std::fprintf(stderr,
                 "usage: selvic_reference [-sinks] FILE.ec | -gen SEED | -replay FILE.ec DIAGNOSIS |\n"
                 "       -follow FILE.ec MAIN.ec ASSERTION.ec STEPS\n");
    return 2;
  }
  return run_program([&] {
    PNetInterface program(argv[argc - 1]);
    try {
      Simulator sim(&program);
      if (sinks)
        std::printf("%s\n", sim.all_reachable_causal() ? "CAUSAL" : "SINKS");
      else
        std::printf("%s\n", sim.verdict().c_str());
    } catch (Skip&) {
      std::printf("SKIP\n");
    }
    return 0;
  });
}
