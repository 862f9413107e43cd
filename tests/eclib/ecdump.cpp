// Test tool: reads an ec file and prints its network.
//
//   ecdump [-t] [-stack N] [-norm [-nomin] [-opt] [-v] [-pipe]] FILE
//
// -t types every expression node and prints the type of each definition and
// assertion; -stack N lets the parser stack grow up to N entries.
// -norm loads the file through PNetInterface and prints the normalised
// program: outputs, locals and assertions, then the numbering of inputs,
// state variables and conditions (with the dummy state variable the verifier
// asks for). Under it, -nomin keeps every node (no minimisation), -opt
// simplifies Boolean operators, -v prints the progress lines and -pipe
// writes them for a pipe. Built as ecnorm, the tool starts with -norm set.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eclib/ec_actions.h"
#include "eclib/error.h"
#include "eclib/messages.h"
#include "eclib/net.h"
#include "eclib/pnet.h"

namespace {

void print_type(Net& net, const EcType* t) {
  PtyStream out(80, nullptr);
  net.print_type(&out, t);
}

// "name : type", with " when clock" off the base clock.
void print_decl(Net& net, int symbol) {
  IdentInfo* info = net.ident_info(symbol);
  printf("   %s : ", net.ident_name(symbol));
  print_type(net, info->type);
  if (info->clock != net.base_clock()) printf(" when %s", net.ident_name(info->clock));
  printf("\n");
}

void print_decls(Net& net, const char* title, ItemList* list) {
  if (!list) return;
  printf("%s\n", title);
  for (ItemList* l = list; l; l = l->next()) print_decl(net, static_cast<int>(l->value()));
}

// "x : t; y : u" from a list alternating names and types.
void print_params(Net& net, ItemList* list) {
  for (ItemList* l = list; l && l->next(); l = l->next()->next()) {
    if (l != list) printf("; ");
    printf("%s : %s", net.ident_name(static_cast<int>(l->value())),
           net.ident_name(static_cast<int>(l->next()->value())));
  }
}

void print_functions(Net& net, ItemList* list) {
  for (ItemList* l = list; l; l = l->next()) {
    int f = static_cast<int>(l->value());
    FuncInfo* info = net.func_info(f);
    if (!info) continue;  // the name was declared again as something else
    printf("   %s (", net.ident_name(f));
    print_params(net, info->params);
    printf(") returns (");
    print_params(net, info->results);
    printf(")\n");
  }
}

void print_definitions(Net& net, const char* title, ItemList* list) {
  if (!list) return;
  printf("%s\n", title);
  for (ItemList* l = list; l; l = l->next()) {
    int s = static_cast<int>(l->value());
    IdentInfo* info = net.ident_info(s);
    printf("   %s", net.ident_name(s));
    if (!info || !info->definition) {
      printf(" undefined\n");
      continue;
    }
    printf(" = ");
    net.print_exp(info->definition);
    printf("\n");
  }
}

void type_all(Net& net, Exp* e, int mark) {
  if (e->is_marked(mark)) return;
  e->set_mark(mark);
  for (int i = 0; i < e->arity; i++) type_all(net, e->args[i], mark);
  net.type(e);
}

void print_types(Net& net) {
  printf("types\n");
  int mark = new_mark();
  for (ItemList* list : {net.outputs(), net.locals(), net.assertions()}) {
    for (ItemList* l = list; l; l = l->next()) {
      int s = static_cast<int>(l->value());
      IdentInfo* info = net.ident_info(s);
      if (!info || !info->definition) continue;
      type_all(net, info->definition, mark);
      printf("   %s : ", net.ident_name(s));
      print_type(net, net.type(info->definition));
      printf("\n");
    }
  }
}

void print_network(Net& net, bool types) {
  if (net.node_name() == 0) {
    printf("no node\n");
    return;
  }
  printf("node %s\n", net.ident_name(net.node_name()));
  if (net.type_names()) {
    printf("types\n");
    for (ItemList* l = net.type_names(); l; l = l->next()) {
      EcType* t = net.base_type(static_cast<int>(l->value()));
      printf("   %s", net.ident_name(t->name_sym));
      for (int i = t->nb_enums - 1; i >= 0; i--)
        printf("%s%s", i == t->nb_enums - 1 ? " = (" : ", ", net.ident_name(t->enums[i]->symbol));
      printf("%s\n", t->nb_enums > 0 ? ")" : "");
    }
  }
  ItemList* declared_consts = nullptr;
  for (ItemList* l = net.constants(); l; l = l->next()) {
    IdentInfo* info = net.ident_info(static_cast<int>(l->value()));
    if (info && info->kind == IdentInfo::DECLARED_CONST) ItemList::add(declared_consts, l->value(), net.list_cells());
  }
  print_decls(net, "constants", declared_consts);
  if (net.functions() || net.tuple_functions()) {
    printf("functions\n");
    print_functions(net, net.functions());
    print_functions(net, net.tuple_functions());
  }
  print_decls(net, "inputs", net.inputs());
  print_decls(net, "outputs", net.outputs());
  print_decls(net, "locals", net.locals());
  print_definitions(net, "definitions", net.outputs());
  print_definitions(net, "local definitions", net.locals());
  print_definitions(net, "assertions", net.assertions());
  if (types) print_types(net);
}

// ---------------------------------------------------------------------------
// The normalised program, loaded through PNetInterface.

// One expression on standard output under a fresh recursion key: a named
// node is written by its definition when `definition` is set, else by name.
void print_final(PNetInterface& p, Exp* e, bool definition) {
  PtyStream out(1000, nullptr);
  int key = new_mark();
  if (definition && e->ident != 0) {
    e->Iprint_def(&out, p.symbol_table(), key);
  } else {
    e->Iprint(&out, p.symbol_table(), key);
  }
}

// "   (outputs 2 1)" when several outputs share the node, the newest first.
void print_sharing(PNetInterface& p, Exp* e) {
  PNetExpInfo* info = p.find_info(e);
  if (!info || ItemList::length(info->output_indices) < 2) return;
  printf("   (outputs");
  for (ItemList* l = info->output_indices; l; l = l->next()) printf(" %d", static_cast<int>(l->value()));
  printf(")");
}

void print_atoms(PNetInterface& p, const char* title, int n, Exp* (PNetInterface::*atom)(int) const) {
  if (n == 0) return;
  printf("%s\n", title);
  for (int i = 0; i < n; i++) {
    Exp* e = (p.*atom)(i);
    printf("   %d [bdd %d] ", i + 1, p.bdd_arg_index(e));
    fflush(stdout);
    print_final(p, e, true);
    printf("\n");
  }
}

void print_normalised(PNetInterface& p) {
  if (p.node_name() == 0) {
    printf("no node\n");
    return;
  }
  printf("node %s\n", p.ident_name(p.node_name()));
  if (p.nb_outputs()) printf("outputs\n");
  for (int i = 0; i < p.nb_outputs(); i++) {
    printf("   %s = ", p.ident_name(p.output_ident(i)));
    fflush(stdout);
    print_final(p, p.output(i), false);
    print_sharing(p, p.output(i));
    printf("\n");
  }
  if (p.nb_locals()) printf("locals\n");
  for (int i = 0; i < p.nb_locals(); i++) {
    printf("   %s = ", p.ident_name(p.local_ident(i)));
    fflush(stdout);
    print_final(p, p.local(i), true);
    printf("\n");
  }
  if (p.nb_assertions()) printf("assertions\n");
  for (int i = 0; i < p.nb_assertions(); i++) {
    printf("   ");
    fflush(stdout);
    print_final(p, p.assertion(i), false);
    printf("\n");
  }
  p.select_bdd_args(true);
  if (p.nb_inputs()) printf("inputs\n");
  for (int i = 0; i < p.nb_inputs(); i++) printf("   %d %s\n", i + 1, p.ident_name(p.input_ident(i)));
  print_atoms(p, "state variables", p.nb_statevars(), &PNetInterface::statevar);
  print_atoms(p, "conditions", p.nb_conds(), &PNetInterface::cond);
}

}  // namespace

int main(int argc, char** argv) {
  bool types = false;
#ifdef ECDUMP_NORMALISED
  bool normalised = true;
#else
  bool normalised = false;
#endif
  bool no_minimisation = false, simplify = false;
  int max_depth = EC_PARSER_INIT_DEPTH;
  const char* file = nullptr;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "-t") == 0)
      types = true;
    else if (strcmp(argv[i], "-norm") == 0)
      normalised = true;
    else if (strcmp(argv[i], "-nomin") == 0)
      no_minimisation = true;
    else if (strcmp(argv[i], "-opt") == 0)
      simplify = true;
    else if (strcmp(argv[i], "-v") == 0)
      set_verbose_mode();
    else if (strcmp(argv[i], "-pipe") == 0)
      set_pipe_mode();
    else if (strcmp(argv[i], "-stack") == 0 && i + 1 < argc)
      max_depth = atoi(argv[++i]);
    else
      file = argv[i];
  }
  if (!file) {
    fprintf(stderr, "usage: ecdump [-t] [-stack N] [-norm [-nomin] [-opt] [-v] [-pipe]] file.ec\n");
    return 2;
  }
  return run_program([&] {
    if (normalised) {
      PNetInterface program(file,
                            {.no_minimisation = no_minimisation, .simplify = simplify, .parser_max_depth = max_depth});
      print_normalised(program);
      return 0;
    }
    SymbolTable symbols;
    Net net(&symbols);
    if (EcParse(file, &net, &symbols, max_depth) != 0) {
      fprintf(stderr, "syntax errors...\n");
      return 1;
    }
    print_network(net, types);
    return 0;
  });
}
