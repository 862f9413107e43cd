/*
 * Loads small programs from temporary files into a PNetInterface, marks the locals that conditions
 * read, and checks how numeric memories are collected. The checks show that memory_node numbers
 * the Boolean state variables first and the extra memories after them, that extra_memory_index
 * gives 0 to a state variable and numbers extra memories from 1, and that collect_extra_memories
 * can be called again with the same result.
 */
#include "eclib/memories.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/eclib/ec_read_support.h"

namespace {

// The temporary file only has to exist while the interface reads it by name, so it can go out of
// scope once the interface is built.
std::unique_ptr<PNetInterface> load(const char* text) {
  TempEcFile file(text);
  auto p = std::make_unique<PNetInterface>(file.name);
  p->select_bdd_args(true);
  return p;
}

// Walks the linked list of locals until it reaches position rank; returns "?" when rank is past
// the end of the list.
std::string local_name(PNetInterface* p, int rank) {
  int k = 0;
  for (ItemList* l = p->norm_net()->locals(); l; l = l->next(), k++)
    if (k == rank) return p->ident_name(int(l->value()));
  return "?";
}

// Joins the names of the marked locals in rank order, each followed by a space, so the expected
// strings end with a space.
std::string marked_names(PNetInterface* p, const MarkedLocals& flags) {
  std::string names;
  for (int i = 0; i < int(flags.nodes.size()); i++)
    if (flags.marked(i)) names += local_name(p, i) + " ";
  return names;
}

}  // namespace

// Memories read by conditions, directly or through locals, become extra
// memories; Boolean memories are state variables and never listed twice.
TEST(ExtraMemories, ConditionsThroughLocals) {
  auto p = load(
      "node n (a : bool; i, j : int) returns (ok : bool);\n"
      "var m : int; k : int; c : bool; u : int;\n"
      "let\n"
      "  m = 0 -> pre j;\n"
      "  k = m + 1;\n"
      "  c = k > 3;\n"
      "  u = i * 2;\n"
      "  ok = c or a or pre i < 2 or pre a;\n"
      "tel\n");
  MarkedLocals flags(p->norm_net()->nb_locals());
  mark_locals_from_conditions(p.get(), flags);
  // c is read by ok, k is read through c and m through k; u is read by no condition and stays
  // unmarked.
  EXPECT_EQ(marked_names(p.get(), flags), "m k c ");

  // The two extras are pre j, reached through m, and pre i; pre a is Boolean, so it is a state
  // variable and is not counted here.
  EXPECT_EQ(collect_extra_memories(p.get()), 2);
  EXPECT_EQ(p->nb_memories(), p->nb_statevars() + 2);
  // The locals' definitions are walked first: pre j, then pre i from the
  // conditions; the newest is in front.
  Exp* first = memory_node(p.get(), p->nb_statevars());
  Exp* second = memory_node(p.get(), p->nb_statevars() + 1);
  ASSERT_EQ(first->op, LAST_n);
  ASSERT_EQ(second->op, LAST_n);
  EXPECT_EQ(p->ident_name(first->arg(0)->ident), std::string("i"));
  EXPECT_EQ(p->ident_name(second->arg(0)->ident), std::string("j"));
  EXPECT_EQ(extra_memory_index(p.get(), first), 1);
  EXPECT_EQ(extra_memory_index(p.get(), second), 2);
  EXPECT_EQ(extra_memory_index(p.get(), p->statevar(0)), 0);
  for (int k = 0; k < p->nb_statevars(); k++) EXPECT_EQ(memory_node(p.get(), k), p->statevar(k));

  // Collecting again gives the same list.
  EXPECT_EQ(collect_extra_memories(p.get()), 2);
  // Pointer identity shows that the second collection returns the same nodes.
  EXPECT_EQ(memory_node(p.get(), p->nb_statevars()), first);
}

TEST(ExtraMemories, NoneWithoutNumericMemories) {
  // x is read without pre and the only pre is Boolean, so there is no extra memory and the extra
  // list stays null.
  auto p = load("node n (a, b : bool; x : int) returns (ok : bool);\nlet ok = a -> pre b or x > 0; tel\n");
  EXPECT_EQ(collect_extra_memories(p.get()), 0);
  EXPECT_EQ(p->nb_memories(), p->nb_statevars());
  EXPECT_EQ(p->extra_memories(), nullptr);
}

// A long chain of locals is walked without deep recursion.
TEST(ExtraMemories, LongChainOfLocals) {
  std::string text = "node n (x : int) returns (ok : bool);\nvar ";
  const int n = 3000;
  for (int i = 0; i < n; i++) text += "l" + std::to_string(i) + (i + 1 < n ? ", " : " : int;\n");
  text += "let\n  l0 = 0 -> pre x;\n";
  for (int i = 1; i < n; i++) text += "  l" + std::to_string(i) + " = l" + std::to_string(i - 1) + " + x;\n";
  text += "  ok = l" + std::to_string(n - 1) + " > 0;\ntel\n";
  TempEcFile file(text);
  PNetInterface p(file.name, EcLoadOptions{.no_minimisation = true});
  p.select_bdd_args(true);
  MarkedLocals flags(p.norm_net()->nb_locals());
  mark_locals_from_conditions(&p, flags);
  // The one numeric memory is pre x, at the far end of the 3000-link chain.
  EXPECT_EQ(collect_extra_memories(&p), 1);
}
