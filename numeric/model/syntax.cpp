#include "numeric/model/syntax.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "numeric/containers/graph.h"
#include "numeric/containers/scfc.h"
#include "numeric/base/failure.h"

namespace numeric::syntax {

namespace {

struct Split {
  std::vector<std::string> bools, ints, reals, clocks;
};

// Splits the declarations of one section by type name. The identifiers of each
// declaration go, in their own order, in front of those collected before: the
// declarations are laid out last first.
Split split(const std::vector<ta::Declaration>& declarations) {
  std::vector<const ta::Declaration*> bools, ints, reals, clocks;
  for (const ta::Declaration& d : declarations) {
    if (d.type == "bool")
      bools.push_back(&d);
    else if (d.type == "int")
      ints.push_back(&d);
    else if (d.type == "real")
      reals.push_back(&d);
    else if (d.type == "clock")
      clocks.push_back(&d);
    else
      throw Failure(d.type + ": unknown type");
  }
  auto lay_out = [](const std::vector<const ta::Declaration*>& group) {
    std::vector<std::string> names;
    for (auto d = group.rbegin(); d != group.rend(); ++d)
      names.insert(names.end(), (*d)->names.begin(), (*d)->names.end());
    return names;
  };
  return {lay_out(bools), lay_out(ints), lay_out(reals), lay_out(clocks)};
}

// The locals that occur anywhere in `e`.
void collect_locals(const ta::ExprPtr& e, const std::set<std::string>& locals, std::set<std::string>& used) {
  std::vector<const ta::Expr*> pending{e.get()};
  while (!pending.empty()) {
    const ta::Expr* n = pending.back();
    pending.pop_back();
    if (n->kind == ta::Kind::Var && locals.count(n->name)) used.insert(n->name);
    for (const ta::ExprPtr& o : n->operands) pending.push_back(o.get());
  }
}

}  // namespace

void verifie_declarations(const ta::Program& program, VarTables& t) {
  Split states = split(program.declarations.states);
  t.bool_states = states.bools;
  t.int_states = states.ints;
  t.real_states = states.reals;
  t.clock_states = states.clocks;

  Split inputs = split(program.declarations.inputs);
  if (!inputs.clocks.empty()) throw Failure("inputs cannot be of a clock type");
  t.bool_inputs = inputs.bools;
  t.int_inputs = inputs.ints;
  t.real_inputs = inputs.reals;

  Split locals = split(program.declarations.locals);
  if (!locals.clocks.empty()) throw Failure("locals cannot be of a clock type");
  t.bool_locals = locals.bools;
  t.int_locals = locals.ints;
  t.real_locals = locals.reals;

  t.nb_bool_inputs = static_cast<int>(t.bool_inputs.size());
  t.nb_bool_states = static_cast<int>(t.bool_states.size());
  t.nb_num_inputs = static_cast<int>(t.int_inputs.size() + t.real_inputs.size());
  t.nb_num_states = static_cast<int>(t.int_states.size() + t.real_states.size() + t.clock_states.size());
  t.nb_bool = t.nb_bool_inputs + t.nb_bool_states;
  t.nb_num = t.nb_num_inputs + t.nb_num_states;

  std::vector<std::string> all;
  for (const auto* section : {&program.declarations.states, &program.declarations.inputs, &program.declarations.locals})
    for (const ta::Declaration& d : *section) all.insert(all.end(), d.names.begin(), d.names.end());
  std::sort(all.begin(), all.end());
  auto twice = std::adjacent_find(all.begin(), all.end());
  if (twice != all.end()) throw Failure(*twice + ": multiple declared identifier");
}

void tri_declarations(ta::Program& program, const VarTables& tables) {
  // One vertex per defined name; labels are unused.
  using DependencyGraph = Graph<std::string, int, int>;
  // The virtual root of the traversals: no declaration can produce this name.
  const std::string root = "```";

  std::set<std::string> locals;
  for (const auto* list : {&tables.bool_locals, &tables.int_locals, &tables.real_locals})
    locals.insert(list->begin(), list->end());
  DependencyGraph graph;
  std::map<std::string, std::vector<size_t>> definitions_of;
  for (size_t i = 0; i < program.definitions.size(); ++i) {
    const std::string& name = program.definitions[i].name;
    if (definitions_of[name].empty()) graph.vertex_map = graph.vertex_map.add(name, DependencyGraph::Vertex{});
    definitions_of[name].push_back(i);
  }
  for (const ta::Equation& d : program.definitions) {
    std::set<std::string> used;
    collect_locals(d.expr, locals, used);
    for (const std::string& local : used) graph = graph.add_edge({d.name, local}, 0);
  }

  // Every vertex starts the decomposition, so a cycle anywhere (a self-loop
  // included) shows as a component at the top level.
  const SetList<std::string> vertices = graph.vertices();
  const Ilist<std::string> components =
      scfc_multi(root, graph, std::vector<std::string>(vertices.begin(), vertices.end()));
  for (const auto& item : components.items())
    if (!item.is_atom()) throw Failure("substitution: tri_declarations: graph contains cycles !");

  // Reverse postorder from the sources (locals no other definition uses),
  // reversed: every local comes after the locals its definition uses.
  const SetList<std::string> sources = graph.sources();
  std::vector<std::string> order =
      reverse_postorder_multi(root, graph, std::vector<std::string>(sources.begin(), sources.end()));
  std::reverse(order.begin(), order.end());

  std::vector<ta::Equation> sorted;
  for (const std::string& name : order)
    for (size_t i : definitions_of[name]) sorted.push_back(program.definitions[i]);
  program.definitions = std::move(sorted);
}

}  // namespace numeric::syntax
