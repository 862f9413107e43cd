// The few operations of the automaton the fixpoint tests reach, reduced to
// what those tests need: no limits for widening and no refinement of arcs.
#include "numeric/engine/auto.h"
#include "numeric/format/format.h"

namespace numeric::Auto {

SetList<int> initial;
SetList<int> final_;
double arc_time = 0.0;

void print_arc_name(fmt::Formatter& f, const std::pair<int, int>& st) {
  fmt::fprintf(f, "(%i,%i)", st.first, st.second);
}
void print(fmt::Formatter& f, const Automaton&) { fmt::fprintf(f, "<automaton>"); }
void prepare_widening(const Automaton&) {}
void raffine_seq(Direction, const Etat&, ArcLabel&, const Etat&) {}

}  // namespace numeric::Auto
