// selvic's forward reachability next to the same fixpoint written with BuDDy,
// on one ec program, in one process:
//
//   forward_buddy FILE.ec [selvic options]
//
// The program is loaded and translated by selvic's own flow. The GBdd side
// times Selvic's forward state-space computation (image by range, frontier
// simplified by restrict). The BuDDy side takes the same next-state functions
// and assertion, in the same variable order (state variables, then
// conditions), each state variable's next-state copy right after it: the
// transition relation is the conjunction of the equations next_i <-> f_i,
// the image is bdd_relprod over the state and condition variables followed by
// a renaming, and the frontier is the new states under the assertion.
// Prints one line: steps, time of each loop, their ratio, and the number of
// reachable states (equal on both sides; else MISMATCH and exit status 1).
#include <bdd.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "eclib/error.h"
#include "verifier/data_auto_ctr.h"
#include "verifier/method.h"
#include "verifier/selvic.h"
#include "verifier/symbolic.h"

namespace {

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// GBdd to BuDDy, over a variable map, memoised through the GBdd marks.
struct Converter {
  std::vector<int> var_map;
  int key = GBdd::new_mark_key();
  std::vector<bdd> done;

  bdd operator()(const GBdd& f) {
    if (f == GBdd::bdd_true()) return bddtrue;
    if (f == GBdd::bdd_false()) return bddfalse;
    if (int m = GBdd::get_mark(f, key)) return done[m - 1];
    bdd t = (*this)(f.then_part());
    bdd e = (*this)(f.else_part());
    bdd r = bdd_ite(bdd_ithvar(var_map[f.top_var()]), t, e);
    done.push_back(r);
    GBdd::put_mark(f, key, int(done.size()));
    return r;
  }
};

}  // namespace

int main(int argc, char** argv) {
  return run_program([&] {
    if (argc < 2) {
      std::fprintf(stderr, "usage: forward_buddy FILE.ec [selvic options]\n");
      return 2;
    }
    selvicArgs settings(argc, argv);
    Selvic model(load_program(settings.ec_file(), settings), settings);
    DataAutoCtr automaton(settings.state_limit(), &model);
    const int n = model.nb_statevars(), c = model.nb_conditions();

    // GBdd: the forward state space, its "size=" lines thrown away.
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    if (saved < 0 || null < 0 || dup2(null, 1) < 0) return 2;
    close(null);
    SymbolicMethods symbolic(&automaton, symbolic_model(model, automaton), &model.working_invariants());
    double t0 = now();
    GBdd reach = symbolic.reachable_states();
    const double gbdd_time = now() - t0;
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);

    // BuDDy, same order: BDD variable v of a state variable i goes to 2v, its
    // next copy to 2v + 1; condition variables keep their place after them.
    bdd_init(1000000, 100000);
    bdd_gbc_hook(nullptr);
    const int nb_vars = n + c;
    bdd_setvarnum(2 * nb_vars);
    Converter convert;
    convert.var_map.resize(nb_vars);
    for (int v = 0; v < nb_vars; v++) convert.var_map[v] = 2 * v;
    t0 = now();
    bdd relation = bddtrue;
    std::vector<int> current, next;
    for (int k = 1; k <= n; k++) {
      const int v = model.statevar_var(k);
      relation &= bdd_biimp(bdd_ithvar(2 * v + 1), convert(model.next_state_functions()[k - 1]));
      current.push_back(2 * v);
      next.push_back(2 * v + 1);
    }
    std::vector<int> quantified = current;
    for (int k = 1; k <= c; k++) quantified.push_back(2 * model.condition_var(k));
    const bdd cube = bdd_makeset(quantified.data(), int(quantified.size()));
    bddPair* rename = bdd_newpair();
    bdd_setpairs(rename, next.data(), current.data(), int(next.size()));
    const bdd assertion = convert(model.assertion());
    const bdd init = convert(model.initial_bdd());
    const double build_time = now() - t0;

    t0 = now();
    bdd breach = init;
    bdd frontier = init & assertion;
    int steps = 0;
    while (frontier != bddfalse) {
      steps++;
      bdd image = bdd_replace(bdd_relprod(frontier, relation, cube), rename);
      frontier = (image & !breach) & assertion;
      breach |= image;
    }
    const double buddy_time = now() - t0;

    // Both sides count the same states over the state variables.
    const double free_vars = std::pow(2.0, double(2 * nb_vars - n));
    const double gbdd_states = bdd_satcount(convert(reach)) / free_vars;
    const double buddy_states = bdd_satcount(breach) / free_vars;
    std::printf("forward %-28s n=%-4d steps=%-6d selvic=%.3fs buddy=%.3fs (relation %.3fs) ratio=%.2f states=%.0f%s\n",
                settings.ec_file(), n, steps, gbdd_time, buddy_time, build_time,
                buddy_time > 0 ? gbdd_time / buddy_time : 0.0, gbdd_states,
                gbdd_states == buddy_states ? "" : " MISMATCH");
    bdd_freepair(rename);
    bdd_done();
    return gbdd_states == buddy_states ? 0 : 1;
  });
}
