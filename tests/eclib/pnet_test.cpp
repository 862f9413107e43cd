#include "eclib/pnet.h"

#include <gtest/gtest.h>

#include <memory>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "eclib/ec_actions.h"
#include "eclib/net.h"
#include "tests/eclib/ec_read_support.h"
#include "tests/as_program.h"

namespace {

// Writes an ec text to a temporary file and parses it into a network.
void parse(const char* text, Net* net, SymbolTable* symbols) {
  TempEcFile file(text);
  EXPECT_EQ(EcParse(file.name, net, symbols), 0);
}

// Writes an ec text to a temporary file and loads it.
std::unique_ptr<PNetInterface> load(const char* text, int no_minimisation = 0, int simplify = 0) {
  TempEcFile file(text);
  return std::make_unique<PNetInterface>(
      file.name, EcLoadOptions{.no_minimisation = no_minimisation != 0, .simplify = simplify != 0});
}

Exp* input(const std::unique_ptr<PNetInterface>& p, const char* name) {
  return p->ident_info(p->symbol_table()->lookup("%s", name))->ref;
}

}  // namespace

// Final nodes are entered into the builder: rebuilding one from its operands
// gives the node itself, for either order of a commutative operator.
TEST(PNetInterface, FinalNodesAreSharedWithTheBuilder) {
  for (int nomin : {0, 1}) {
    SCOPED_TRACE(nomin);
    std::unique_ptr<PNetInterface> p = load(
        "node n (a, b : bool; i, j : int) returns (x : bool; d : int; m : bool);\n"
        "let x = a and b; d = i - j; m = a -> pre b; tel\n",
        nomin);
    Exp *a = input(p, "a"), *b = input(p, "b"), *i = input(p, "i"), *j = input(p, "j");
    NetCtr* c = p->netctr();
    EXPECT_EQ(c->make_binary(AND_n, b, a), p->output(0));
    EXPECT_EQ(c->make_binary(MINUS_n, i, j), p->output(1));
    EXPECT_NE(c->make_binary(MINUS_n, j, i), p->output(1));
    Exp* m = p->output(2);
    ASSERT_EQ(m->op, IF_n);
    Exp* init = c->make_unary(INIT_n, p->true_exp());
    EXPECT_EQ(m->args[0], init);
    EXPECT_EQ(c->make_unary(LAST_n, b), m->args[2]);
    EXPECT_EQ(c->make_ternary(IF_n, init, a, m->args[2]), m);
  }
}

TEST(PNetInterface, NumberingIsConsistent) {
  std::unique_ptr<PNetInterface> p = load(
      "node n (a : bool; i : int; b : bool) returns (ok : bool; k : int);\n"
      "var l : bool;\n"
      "let l = a and pre (l or b); ok = (i > 0) = l and (b = a); k = 0 -> pre k + i;\n"
      "assert i <> 3; tel\n");
  p->select_bdd_args(true);
  EXPECT_EQ(p->nb_bdd_args(), p->nb_conds() + p->nb_statevars());
  for (int n = 0; n < p->nb_statevars(); n++) {
    Exp* e = p->statevar(n);
    EXPECT_TRUE(p->is_statevar(e));
    EXPECT_EQ(p->statevar_index(e), n + 1);
    EXPECT_EQ(p->cond_index(e), 0);
    EXPECT_EQ(p->bdd_arg(p->bdd_arg_index(e) - 1), e);
  }
  for (int n = 0; n < p->nb_conds(); n++) {
    Exp* e = p->cond(n);
    EXPECT_TRUE(p->is_cond(e));
    EXPECT_EQ(p->cond_index(e), n + 1);
    EXPECT_EQ(p->statevar_index(e), 0);
    EXPECT_EQ(p->bdd_arg(p->bdd_arg_index(e) - 1), e);
  }
  // conditions: i <> 3 (an assertion, visited first), then b, a and i > 0;
  // b = a is a Boolean equality, no condition
  ASSERT_EQ(p->nb_conds(), 4);
  EXPECT_EQ(p->cond(0), p->assertion(0));
  EXPECT_TRUE(p->is_comparison(p->cond(0)));
  Exp* ok = p->output(0);
  ASSERT_EQ(ok->op, AND_n);
  EXPECT_FALSE(p->is_comparison(ok->args[1]));
  EXPECT_EQ(p->cond_index(ok->args[1]), 0);
  EXPECT_EQ(p->cond_index(ok), 0);
  // the integer memory of k is no state variable; the Boolean ones are
  ASSERT_EQ(p->nb_statevars(), 2);
  EXPECT_EQ(p->statevar(0)->op, LAST_n);
  EXPECT_EQ(p->statevar(1)->op, INIT_n);
  // ranks: atoms 1, leaves and integer memories 0, others the atoms below
  EXPECT_EQ(p->rank(p->cond(0)), 1);
  EXPECT_STREQ(p->ident_name(p->cond(1)->ident), "b");
  EXPECT_STREQ(p->ident_name(p->cond(2)->ident), "a");
  EXPECT_EQ(p->cond(3)->op, GT_n);
  EXPECT_EQ(p->rank(input(p, "a")), 1);
  EXPECT_EQ(p->rank(input(p, "i")), 0);  // an integer input is no condition
  EXPECT_EQ(p->rank(p->true_exp()), 0);
  EXPECT_EQ(p->rank(ok->args[1]), 2);
  Exp* k = p->output(1);
  EXPECT_EQ(p->rank(k->args[2]->args[0]), 0);  // LAST of k
  EXPECT_EQ(p->rank(k), 1);                    // its INIT flag
}

TEST(PNetInterface, LocalsNameTheirNodes) {
  std::unique_ptr<PNetInterface> p = load(
      "node n (a, b : bool) returns (o : bool);\n"
      "var l1, l2, l3 : bool;\n"
      "let l1 = a; l2 = a or b; l3 = b or a; o = l2; tel\n");
  // l1 is a copy of an input; l2 and l3 share one node, named after l2
  ASSERT_EQ(p->nb_locals(), 2);
  EXPECT_EQ(p->local(0), p->local(1));
  EXPECT_STREQ(p->ident_name(p->local_ident(0)), "l2");
  EXPECT_STREQ(p->ident_name(p->local(0)->ident), "l2");
  EXPECT_EQ(p->output(0), p->local(0));
  PNetExpInfo* i = p->find_info(p->local(0));
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(ItemList::length(i->local_indices), 2);
  EXPECT_EQ(i->local_indices->value(), 2u);  // the newest first
  EXPECT_EQ(i->output_indices->value(), 1u);
  EXPECT_EQ(p->find_info(p->true_exp()), nullptr);
}

// Ranks count atom occurrences through shared nodes, so they double at each
// level of l(n+1) = l(n) and l(n); a sum past the int range becomes one less
// than the largest int, a sum of exactly the largest int stays.
TEST(PNetInterface, RanksClampAtTheLargestSum) {
  std::string text = "node n (a : bool) returns (o, s, t : bool);\nvar";
  for (int k = 1; k <= 34; k++) text += (k > 1 ? ", l" : " l") + std::to_string(k);
  text += " : bool;\nlet\n  l1 = a and a;\n";
  for (int k = 2; k <= 34; k++)
    text += "  l" + std::to_string(k) + " = l" + std::to_string(k - 1) + " and l" + std::to_string(k - 1) + ";\n";
  text += "  o = l34 and l33;\n  s = a";  // 1 + 2 + 4 + ... + 2^30
  for (int k = 1; k <= 30; k++) text += " and l" + std::to_string(k);
  text += ";\n  t = s and a;\ntel\n";
  std::unique_ptr<PNetInterface> p = load(text.c_str());
  p->compute_ranks();
  ASSERT_EQ(p->nb_locals(), 34);
  EXPECT_EQ(p->rank(p->local(0)), 2);
  EXPECT_EQ(p->rank(p->local(29)), 1 << 30);
  EXPECT_EQ(p->rank(p->local(30)), 2147483646);  // 2^31 does not fit
  EXPECT_EQ(p->rank(p->local(33)), 2147483646);
  EXPECT_EQ(p->rank(p->output(0)), 2147483646);
  EXPECT_EQ(p->rank(p->output(1)), 2147483647);
  EXPECT_EQ(p->rank(p->output(2)), 2147483646);
  // numbering walks the clamped ranks; without the dummy flag no state variable
  p->select_bdd_args(false);
  EXPECT_EQ(p->nb_conds(), 1);
  EXPECT_EQ(p->nb_statevars(), 0);
}

// Classes are numbered by the first appearance of each operator among the
// newest nodes, split classes take the next numbers, and without
// minimisation the newest node is class 1. Nodes are created in the order
// and(a, b), not(a), and(b, a), not(b).
TEST(PNetInterface, ClassNumbers) {
  const char* text =
      "node n (a, b : bool) returns (o1, o2, o3, o4 : bool);\n"
      "let o1 = a and b; o2 = not a; o3 = b and a; o4 = not b; tel\n";
  struct Case {
    int nomin;
    int numbers[4];
    bool shared;  // o1 and o3 are one node
  } cases[] = {
      {0, {2, 1, 2, 3}, true},
      {1, {4, 3, 2, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nomin);
    std::unique_ptr<PNetInterface> p = load(text, c.nomin);
    for (int i = 0; i < 4; i++) EXPECT_EQ(p->output(i)->number, c.numbers[i]) << "o" << i + 1;
    EXPECT_EQ(p->output(0) == p->output(2), c.shared);
    // the head of the and class is the oldest node: its operand order stays
    EXPECT_EQ(p->output(0)->args[0], input(p, "a"));
  }
}

// Modes 0 to 2 minimise, 3 keeps every node; any other mode is refused once
// the program is normalised.
TEST(NormNetDeath, Modes) {
  const char* text = "node n (a, b : bool) returns (o1, o2 : bool); let o1 = a and b; o2 = b and a; tel\n";
  for (int mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    SymbolTable symbols;
    NormNet net(&symbols, mode, 0);
    parse(text, &net, &symbols);
    net.normalise_and_minimise();
    EXPECT_EQ(net.class_count(), mode == 3 ? 2 : 1);
  }
  for (int mode : {-1, 4}) {
    SCOPED_TRACE(mode);
    EXPECT_EXIT(AS_PROGRAM({
                  SymbolTable symbols;
                  NormNet net(&symbols, mode, 0);
                  parse(text, &net, &symbols);
                  net.normalise_and_minimise();
                }),
                ::testing::ExitedWithCode(1), "^  Error :\nunknown option\n$");
  }
}

namespace {

// Step-by-step evaluation of the final network of a Boolean program: memories
// start false, INIT_n flags true until their clock has been true once.
struct Simulator {
  PNetInterface* p;
  std::map<Exp*, bool> state;  // LAST_n and INIT_n nodes
  std::map<Exp*, bool> now;
  std::map<int, bool> inputs;

  explicit Simulator(PNetInterface* program) : p(program) {
    std::vector<Exp*> todo;
    for (int i = 0; i < p->nb_outputs(); i++) todo.push_back(p->output(i));
    std::set<Exp*> seen;
    while (!todo.empty()) {
      Exp* e = todo.back();
      todo.pop_back();
      if (!seen.insert(e).second) continue;
      if (e->op == LAST_n) state[e] = false;
      if (e->op == INIT_n) state[e] = true;
      for (int i = 0; i < e->arity; i++) todo.push_back(e->args[i]);
    }
  }

  bool value(Exp* e) {
    auto m = now.find(e);
    if (m != now.end()) return m->second;
    bool v = false;
    switch (e->op) {
      case CONST_n:
        v = e == p->true_exp();
        break;
      case INPUT_n:
        v = inputs.at(e->ident);
        break;
      case LAST_n:
      case INIT_n:
        v = state.at(e);
        break;
      case NOT_n:
        v = !value(e->args[0]);
        break;
      case AND_n:
        v = value(e->args[0]) && value(e->args[1]);
        break;
      case OR_n:
        v = value(e->args[0]) || value(e->args[1]);
        break;
      case XOR_n:
        v = value(e->args[0]) != value(e->args[1]);
        break;
      case EQUAL_n:
        v = value(e->args[0]) == value(e->args[1]);
        break;
      case IF_n:
        v = value(e->args[0]) ? value(e->args[1]) : value(e->args[2]);
        break;
      default:
        ADD_FAILURE() << "unexpected " << op_name(e->op);
    }
    return now[e] = v;
  }

  std::vector<bool> step() {
    std::vector<bool> out;
    for (int i = 0; i < p->nb_outputs(); i++) out.push_back(value(p->output(i)));
    std::map<Exp*, bool> next;
    for (auto& [e, v] : state) next[e] = e->op == LAST_n ? value(e->args[0]) : v && !value(e->args[0]);
    state = next;
    now.clear();
    return out;
  }
};

// A random Boolean expression over the inputs, the earlier variables and,
// under pre, any variable.
std::string random_exp(std::mt19937& g, int self, int nvars, int depth) {
  auto pick = [&](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
  auto var = [&](bool any) {
    int n = any ? nvars : self;
    return n > 0 && pick(2) ? "x" + std::to_string(pick(n)) : std::string(1, "abc"[pick(3)]);
  };
  if (depth == 0) return pick(8) == 0 ? (pick(2) ? "true" : "false") : var(false);
  std::string l = random_exp(g, self, nvars, depth - 1);
  std::string r = random_exp(g, self, nvars, depth - 1);
  switch (pick(9)) {
    case 0:
      return "not (" + l + ")";
    case 1:
      return "(" + l + ") and (" + r + ")";
    case 2:
      return "(" + l + ") or (" + r + ")";
    case 3:
      return "(" + l + ") xor (" + r + ")";
    case 4:
      return "(" + l + ") = (" + r + ")";
    case 5:
      return "if " + l + " then " + r + " else " + var(false);
    case 6:
      return "pre (" + var(true) + ")";
    case 7:
      return "(" + l + ") -> pre (" + (pick(2) ? var(true) : r) + ")";
    default:
      return l;
  }
}

}  // namespace

// Minimisation and Boolean simplification change the network, never what it
// computes: random programs with memories give the same outputs, step by
// step, with and without them.
TEST(NormNet, MinimisationKeepsTheFunction) {
  std::mt19937 g(20261214);
  const int nvars = 8;
  for (int n = 0; n < 150; n++) {
    std::string text = "node r (a, b, c : bool) returns (";
    for (int i = 0; i < nvars; i++) text += (i ? ", x" : "x") + std::to_string(i);
    text += " : bool);\nlet\n";
    for (int i = 0; i < nvars; i++) text += "  x" + std::to_string(i) + " = " + random_exp(g, i, nvars, 3) + ";\n";
    text += "tel\n";
    SCOPED_TRACE(text);
    std::unique_ptr<PNetInterface> plain = load(text.c_str(), 1, 0);
    std::unique_ptr<PNetInterface> variants[] = {load(text.c_str(), 0, 0), load(text.c_str(), 0, 1)};
    std::vector<unsigned> stimuli;
    for (int s = 0; s < 12; s++) stimuli.push_back(g() % 8);
    Simulator ref(plain.get());
    std::vector<std::vector<bool>> expected;
    for (unsigned in : stimuli) {
      ref.inputs = {{plain->input_ident(0), (in & 1) != 0},
                    {plain->input_ident(1), (in & 2) != 0},
                    {plain->input_ident(2), (in & 4) != 0}};
      expected.push_back(ref.step());
    }
    for (const std::unique_ptr<PNetInterface>& v : variants) {
      Simulator sim(v.get());
      for (size_t s = 0; s < stimuli.size(); s++) {
        unsigned in = stimuli[s];
        sim.inputs = {
            {v->input_ident(0), (in & 1) != 0}, {v->input_ident(1), (in & 2) != 0}, {v->input_ident(2), (in & 4) != 0}};
        ASSERT_EQ(sim.step(), expected[s]) << "step " << s;
      }
    }
  }
}

// A chain of current: the innermost one translates its operand twice, as any
// current whose operand holds no other; each level above adds its conditional
// and its memory, over the one translation of the level below.
TEST(NormNet, NestedCurrentGrowsByLevel) {
  struct Case {
    int depth;
    int mode;
    int nodes;
    int classes;
  } cases[] = {{1, 0, 5, 4}, {2, 0, 7, 6}, {12, 0, 27, 26}, {1, 3, 5, 5}, {12, 3, 27, 27}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " mode " << c.mode);
    std::string text = "node n (a, b, c : bool) returns (g : bool);\nlet g =";
    for (int i = 0; i < c.depth; i++) text += " current";
    text += " ((a and b) when c); tel\n";
    SymbolTable symbols;
    NormNet net(&symbols, c.mode, 0);
    parse(text.c_str(), &net, &symbols);
    net.normalise_and_minimise();
    EXPECT_EQ(net.node_count(), c.nodes);
    EXPECT_EQ(net.class_count(), c.classes);
  }
}

namespace {

// The class lists of a minimised network as indices into its node list.
std::vector<std::vector<size_t>> class_lists(const NormNet& net) {
  std::map<const Exp*, size_t> index;
  for (size_t k = 0; k < net.nodes().size(); k++) index[net.nodes()[k]] = k;
  std::vector<std::vector<size_t>> lists(net.class_count() + 1);
  for (int c = 1; c <= net.class_count(); c++)
    for (const NormNet::ClassCell* cell = net.classes()[c]; cell; cell = cell->next) {
      EXPECT_EQ(cell->node->number, c);
      lists[c].push_back(index.at(cell->node));
    }
  return lists;
}

}  // namespace

// The refinement that skips the classes that cannot split makes the same
// splits as the plain passes: the same classes under the same numbers, with
// their members in the same order (so the same heads).
TEST(NormNet, RefinementMatchesThePlainPasses) {
  std::mt19937 g(20261215);
  for (int n = 0; n < 120; n++) {
    const int nvars = 2 + static_cast<int>(g() % 40);
    std::string text = "node r (a, b, c : bool) returns (";
    for (int i = 0; i < nvars; i++) text += (i ? ", x" : "x") + std::to_string(i);
    text += " : bool);\nlet\n";
    for (int i = 0; i < nvars; i++) {
      std::string e = random_exp(g, i, nvars, static_cast<int>(g() % 3));
      // Chains: most variables lean on the one before, through a memory or not.
      if (i > 0 && g() % 3 != 0)
        e = g() % 2 ? "false -> pre x" + std::to_string(i - 1) : "(" + e + ") xor x" + std::to_string(i - 1);
      text += "  x" + std::to_string(i) + " = " + e + ";\n";
    }
    text += "tel\n";
    SCOPED_TRACE(text);
    std::vector<std::vector<size_t>> lists[2];
    for (int plain : {0, 1}) {
      SymbolTable symbols;
      NormNet net(&symbols, 0, static_cast<int>(n % 2));
      net.set_plain_refinement(plain != 0);
      parse(text.c_str(), &net, &symbols);
      net.normalise_and_minimise();
      lists[plain] = class_lists(net);
    }
    EXPECT_EQ(lists[0], lists[1]);
  }
}
