// Counter-model programs written from hand-made scenarios: the exact text for
// one small program, names that never clash with the program's, and every
// node read back by the toolset's own reader.
#include "verifier/counter_model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "eclib/error.h"
#include "tests/eclib/ec_read_support.h"
#include "tests/verifier/bdd_memory.h"

namespace {

// BDD variables as the verifier numbers them by default: state variables
// first, then conditions.
struct Loaded {
  // FreshNames is built over this program, so the names it makes avoid the program's own
  // identifiers.
  std::unique_ptr<PNetInterface> program;
  std::unique_ptr<FreshNames> names;
  // Names of the BDD variables by index: one per state variable, then one per condition.
  std::vector<std::string> var_names;
  std::vector<std::string> condition_names;

  // Each condition that is an input keeps the input's name. Every other condition gets a fresh C_
  // name, counted over those conditions only, so the first one is C_0 unless the program already
  // uses that name.
  explicit Loaded(const std::string& text) {
    TempEcFile file(text);
    program = std::make_unique<PNetInterface>(file.name);
    program->select_bdd_args(true);
    collect_extra_memories(program.get());
    names = std::make_unique<FreshNames>(program.get());
    int counter = 0;
    for (int i = 0; i < program->nb_conds(); i++) {
      Exp* c = program->cond(i);
      condition_names.push_back(c->op == INPUT_n ? program->ident_name(c->ident)
                                                 : names->fresh("C_" + std::to_string(counter++)));
    }
    name_memories(program.get(), *names);
    for (int k = 0; k < program->nb_statevars(); k++) var_names.push_back(program->ident_name(program->pre_names()[k]));
    for (const std::string& c : condition_names) var_names.push_back(c);
  }
  // Finds the variable by linear search. An unknown name fails the test but still returns 0, so
  // the caller can go on.
  int cond_var(const char* name) const {
    for (size_t v = 0; v < var_names.size(); v++)
      if (var_names[v] == name) return int(v);
    ADD_FAILURE() << "no variable " << name;
    return 0;
  }
  // Writes the counter model into an in-memory stream. The PtyStream lives in its own block, so it
  // is gone before the buffer's data and size are read.
  std::string text(const std::vector<GBdd>& scenario) {
    CounterModelWriter writer(program.get(), names.get(), var_names, condition_names);
    MemoryBuffer buffer;
    FILE* f = open_memstream(&buffer.data, &buffer.size);
    {
      PtyStream out(f, 255, "");
      writer.write(&out, scenario);
    }
    return std::string(buffer.data, buffer.size);
  }
};

// Each node of a counter-model file, as a program of its own.
std::vector<std::string> nodes_of(const std::string& text) {
  // Cuts the text at each "node " keyword. Each piece runs up to and including the newline before
  // the next "\nnode ", and the last piece runs to the end of the text.
  std::vector<std::string> nodes;
  size_t start = 0;
  while ((start = text.find("node ", start)) != std::string::npos) {
    size_t end = text.find("\nnode ", start);
    nodes.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return nodes;
}

// The output must hold exactly three nodes. Each is read on its own by PNetInterface inside
// run_program, and any result other than 0 fails. The captured standard output is shown with the
// failing node.
void expect_readable(const std::string& text) {
  std::vector<std::string> nodes = nodes_of(text);
  ASSERT_EQ(nodes.size(), 3u) << text;
  for (const std::string& node : nodes) {
    TempEcFile file(node);
    testing::internal::CaptureStdout();
    bool ok = run_program([&] {
                PNetInterface p(file.name);
                return 0;
              }) == 0;
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok) << out << "\n" << node;
  }
}

GBdd var(int v) { return GBdd::ithvar(v); }

// Evaluates the Boolean part of an assertion node (the shared BDD names and
// the step expressions: if-then-else, not, true, false, names) so that every
// written expression can be checked against its BDD.
class StepEvaluator {
 public:
  // The shared section runs from its heading to the first blank line. The heading is skipped, and
  // each line "name = expression;" is stored without its last character: "X = a;" has eq 1 and
  // gives the definition "a". Each step is the text between a ") then (" opening, with its
  // indentation, and the next ") else (" line.
  StepEvaluator(const std::string& node, const std::vector<std::string>& var_names) : var_names_(var_names) {
    size_t shared = node.find("-- Shared BDDs\n");
    size_t end = node.find("\n\n", shared);
    std::istringstream lines(node.substr(shared, end - shared));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      size_t eq = line.find(" = ");
      definitions_[trim(line.substr(0, eq))] = line.substr(eq + 3, line.size() - eq - 4);
    }
    const std::string opening = ") then (\n         ";
    size_t at = 0;
    while ((at = node.find(opening, at)) != std::string::npos) {
      at += opening.size();
      steps_.push_back(node.substr(at, node.find("\n      ) else (", at) - at));
    }
  }
  int nb_steps() const { return int(steps_.size()); }
  // Bit v of valuation gives the value of var_names[v].
  bool step(int l, uint32_t valuation) {
    valuation_ = valuation;
    return eval_text(steps_[l]);
  }

 private:
  static std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    return s.substr(b, s.find_last_not_of(' ') + 1 - b);
  }
  // Tokens are parentheses and runs of letters, digits and underscores; blanks and newlines only
  // separate them. The current tokens and position are saved and restored because a shared name is
  // evaluated by a nested call on its own text. Each text must be consumed to its end.
  bool eval_text(const std::string& text) {
    std::vector<std::string> saved = tokens_;
    size_t saved_at = at_;
    tokens_.clear();
    for (size_t i = 0; i < text.size();) {
      char c = text[i];
      if (c == ' ' || c == '\n') {
        i++;
      } else if (c == '(' || c == ')') {
        tokens_.push_back(std::string(1, c));
        i++;
      } else {
        size_t j = i;
        while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) j++;
        tokens_.push_back(text.substr(i, j - i));
        i = j;
      }
    }
    at_ = 0;
    bool value = expr();
    EXPECT_EQ(at_, tokens_.size()) << text;
    tokens_ = saved;
    at_ = saved_at;
    return value;
  }
  // Reads one expression by recursive descent. A name is looked up among the variables before the
  // shared definitions, so a definition cannot hide a variable. An unknown name fails the test and
  // counts as false.
  bool expr() {
    const std::string t = tokens_.at(at_++);
    if (t == "(") {
      bool v = expr();
      EXPECT_EQ(tokens_.at(at_++), ")");
      return v;
    }
    if (t == "not") return !expr();
    if (t == "true") return true;
    if (t == "false") return false;
    if (t == "if") {
      bool c = expr();
      EXPECT_EQ(tokens_.at(at_++), "then");
      bool a = expr();
      EXPECT_EQ(tokens_.at(at_++), "else");
      bool b = expr();
      return c ? a : b;
    }
    for (size_t v = 0; v < var_names_.size(); v++)
      if (var_names_[v] == t) return (valuation_ >> v) & 1u;
    auto d = definitions_.find(t);
    if (d == definitions_.end()) {
      ADD_FAILURE() << "unknown name " << t;
      return false;
    }
    return eval_text(d->second);
  }

  const std::vector<std::string>& var_names_;
  std::map<std::string, std::string> definitions_;
  std::vector<std::string> steps_;
  std::vector<std::string> tokens_;
  size_t at_ = 0;
  uint32_t valuation_ = 0;
};

// Every step expression of the assertion node has the value of its BDD.
void expect_steps_match(const std::string& text, const std::vector<std::string>& var_names,
                        const std::vector<GBdd>& scenario) {
  // The middle node is the assertion node. Each step is compared with its BDD on all 2^n
  // valuations, so n must stay small.
  std::vector<std::string> nodes = nodes_of(text);
  ASSERT_EQ(nodes.size(), 3u);
  StepEvaluator evaluator(nodes[1], var_names);
  ASSERT_EQ(evaluator.nb_steps(), int(scenario.size()));
  const int n = int(var_names.size());
  for (int l = 0; l < evaluator.nb_steps(); l++)
    for (uint32_t x = 0; x < (1u << n); x++)
      ASSERT_EQ(evaluator.step(l, x), scenario[l].eval_bool([x](int v) { return int((x >> v) & 1u); }))
          << "step " << l << " valuation " << x << "\n"
          << nodes[1];
}

// One input of each type, a numeric memory m and the condition m > 3. That condition is not an
// input, so it gets a generated name.
const char* kSmall =
    "node cm (a : bool; x : int) returns (ok : bool);\n"
    "var m : int; c : bool;\n"
    "let\n"
    "  m = 0 -> pre x;\n"
    "  c = m > 3;\n"
    "  ok = not (c and a) or pre a;\n"
    "tel\n";

class CounterModel : public testing::Test {
 protected:
  // Sets up the BDD memory once, before any test of the suite builds a BDD.
  static void SetUpTestSuite() { ensure_bdd_memory(); }
};

}  // namespace

// Variables 0 and 1 are the state variables; the condition variables follow them. step1 uses
// shared in both branches, once negated. The text must match the stored expected file byte for
// byte.
TEST_F(CounterModel, ExactTextOfASmallProgram) {
  Loaded l(kSmall);
  int a = l.cond_var("a"), c = l.cond_var("C_0");
  // Two steps sharing the node over c.
  GBdd shared = GBdd::ite(var(c), var(a), GBdd::bdd_false());
  GBdd step0 = GBdd::ite(var(0), shared, GBdd::bdd_false());
  GBdd step1 = GBdd::ite(var(1), !shared, shared);
  std::string text = l.text({step0, step1});
  std::ifstream expected_file(std::string(ECTOOLS_TESTS_DIR) + "/verifier/counter_model_small.expected");
  std::stringstream expected;
  expected << expected_file.rdbuf();
  EXPECT_EQ(text, expected.str());
  expect_readable(text);
  expect_steps_match(text, l.var_names, {step0, step1});
}

// Random scenarios sharing nodes in both polarities: every written step
// expression has the value of its BDD.
TEST_F(CounterModel, StepExpressionsHaveTheValuesOfTheirBdds) {
  Loaded l(
      "node r (a, b, c, d : bool; x : int) returns (ok : bool);\n"
      "let ok = (a -> pre b) or (x > 2 and c) or pre (d and x < 5); tel\n");
  const int n = int(l.var_names.size());
  // Keeps the exhaustive check at no more than 4096 valuations per step.
  ASSERT_LE(n, 12);
  // The fixed seed makes the rounds repeat. The pool starts with the constants and one BDD per
  // variable, then grows by twelve combinations. Steps are drawn from its last eight entries; the
  // pool always holds at least 14, so the index stays in range.
  std::mt19937 rng(11);
  for (int round = 0; round < 30; round++) {
    std::vector<GBdd> pool{GBdd::bdd_false(), GBdd::bdd_true()};
    for (int v = 0; v < n; v++) pool.push_back(var(v));
    for (int k = 0; k < 12; k++) {
      const GBdd& f = pool[rng() % pool.size()];
      const GBdd& g = pool[rng() % pool.size()];
      switch (rng() % 3) {
        case 0:
          pool.push_back(GBdd::bdd_and(f, !g));
          break;
        case 1:
          pool.push_back(GBdd::bdd_or(!f, g));
          break;
        default:
          pool.push_back(GBdd::bdd_xor(f, g));
          break;
      }
    }
    std::vector<GBdd> scenario;
    int steps = 1 + int(rng() % 4);
    for (int s = 0; s < steps; s++) scenario.push_back(pool[pool.size() - 1 - rng() % 8]);
    std::string text = l.text(scenario);
    expect_steps_match(text, l.var_names, scenario);
    // Only the first three rounds are also read back by the toolset's reader.
    if (round < 3) expect_readable(text);
  }
}

// Generated names take the first free suffix when the program already uses
// them; the program stays readable.
TEST_F(CounterModel, GeneratedNamesNeverClash) {
  // The program already uses C_0, StateVariableIN_0, TimeStep_0, BDDInternal_0 and
  // DUMMY_BDDInternal_0, so the test expects generated names to end in _1. The first non-input
  // condition is therefore C_0_1.
  Loaded l(
      "node n (StateVariableIN_0 : bool; relevant : int; TimeStep_0 : bool) returns (ok : bool);\n"
      "var C_0 : bool; BDDInternal_0 : int; DUMMY_BDDInternal_0 : bool;\n"
      "let\n"
      "  BDDInternal_0 = 0 -> pre relevant + 1;\n"
      "  C_0 = BDDInternal_0 > 2;\n"
      "  DUMMY_BDDInternal_0 = TimeStep_0;\n"
      "  ok = C_0 or StateVariableIN_0 or pre DUMMY_BDDInternal_0;\n"
      "tel\n");
  GBdd s = GBdd::ite(var(l.cond_var("C_0_1")), var(0), !var(1));
  std::string text = l.text({s, s, GBdd::bdd_and(s, var(l.cond_var("StateVariableIN_0")))});
  EXPECT_NE(text.find("StateVariableIN_0_1"), std::string::npos) << text;
  EXPECT_NE(text.find("TimeStep_0_1"), std::string::npos);
  EXPECT_NE(text.find("BDDInternal_0_1"), std::string::npos);
  EXPECT_NE(text.find("DUMMY_BDDInternal_0_1"), std::string::npos);
  EXPECT_NE(text.find("relevant_1"), std::string::npos);
  expect_readable(text);
}

// Programs without inputs, with clocked memories, with numeric memories read
// only through locals: every node is readable.
TEST_F(CounterModel, ShapesOfProgramsAreReadable) {
  const char* programs[] = {
      "node n (c : bool; x : int) returns (ok : bool);\nvar y : int;\n"
      "let y = current (x when c); ok = true -> (pre y < 10 or c); tel\n",
      "node n (x : int; r : real) returns (ok : bool);\nvar s : int; t : real; u : bool;\n"
      "let s = 0 -> pre s + x; t = r -> pre t * 2.0; u = s > 3 and t < 1.5; ok = not u; tel\n",
      "node n (a, b : bool) returns (ok : bool);\nlet assert #(a, b); ok = a or pre b; tel\n",
  };
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    Loaded l(program);
    std::vector<GBdd> scenario;
    // Each scenario is the exclusive or of all variables, then that result or'ed with the last
    // variable.
    int nvars = int(l.var_names.size());
    GBdd f = GBdd::bdd_false();
    for (int v = 0; v < nvars; v++) f = GBdd::bdd_xor(f, var(v));
    scenario.push_back(f);
    scenario.push_back(GBdd::bdd_or(f, var(nvars - 1)));
    expect_readable(l.text(scenario));
  }
}

// The counter-model programs of the forward diagnosis cases.
TEST_F(CounterModel, ForwardCaseFilesAreReadable) {
  for (const char* name : {"pavlune", "pavlune_conditions"}) {
    // A missing fixture gives an empty text, which fails the three-node check.
    std::ifstream in(std::string(ECTOOLS_TESTS_DIR) + "/fixtures/forward_diag/" + name + ".files/out.ec");
    std::stringstream text;
    text << in.rdbuf();
    SCOPED_TRACE(name);
    expect_readable(text.str());
  }
}

// write_file must produce exactly the text that text() returns. Removing the file and then the
// directory both succeed only if nothing else was left behind. A path in a missing directory must
// raise EcError.
TEST_F(CounterModel, FileIsReplacedWhole) {
  Loaded l(kSmall);
  char dir[] = "/tmp/cm_test_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/out.ec";
  std::vector<GBdd> scenario{var(0)};
  CounterModelWriter writer(l.program.get(), l.names.get(), l.var_names, l.condition_names);
  writer.write_file(path.c_str(), scenario);
  std::ifstream in(path);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), l.text(scenario));
  // Nothing else is left in the directory.
  EXPECT_EQ(std::remove(path.c_str()), 0);
  EXPECT_EQ(rmdir(dir), 0);

  // A directory that cannot hold the file.
  EXPECT_THROW(writer.write_file("/nonexistent-dir/out.ec", scenario), EcError);
}

// check_counter_model_file refuses an output that names the input, whether directly or through a
// symbolic link. It accepts a name that does not exist yet.
TEST_F(CounterModel, InputFileIsRefused) {
  TempEcFile file(kSmall);
  EXPECT_THROW(check_counter_model_file(file.name, file.name), EcError);
  std::string other = std::string(file.name) + ".other";
  EXPECT_NO_THROW(check_counter_model_file(file.name, other.c_str()));
  // The same file under another name.
  std::string link = std::string(file.name) + ".link";
  ASSERT_EQ(symlink(file.name, link.c_str()), 0);
  EXPECT_THROW(check_counter_model_file(file.name, link.c_str()), EcError);
  std::remove(link.c_str());
}
