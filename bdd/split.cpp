#include "bdd/split.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Random draws that left f whole (or empty) before the split falls back to
// cutting off one path.
constexpr int kDrawsBeforeFallback = 32;

// A Boolean BDD is a cube when every inner node has F on one side: no part
// other than itself and F implies it.
bool is_cube(GBdd f) {
  while (!f.is_leaf()) {
    GBdd t = f.then_part();
    GBdd e = f.else_part();
    if (t == GBdd::bdd_false())
      f = e;
    else if (e == GBdd::bdd_false())
      f = t;
    else
      return false;
  }
  return true;
}

// The cube of the first path of f (not F) to the true leaf, then sides first.
GBdd first_path(const GBdd& f) {
  std::vector<std::pair<int, bool>> literals;
  GBdd g = f;
  while (!g.is_leaf()) {
    GBdd t = g.then_part();
    bool positive = t != GBdd::bdd_false();
    literals.emplace_back(g.top_var(), positive);
    g = positive ? t : g.else_part();
  }
  GBdd cube = GBdd::bdd_true();
  for (auto it = literals.rbegin(); it != literals.rend(); ++it)
    cube = it->second ? GBdd::ite_var(it->first, cube, GBdd::bdd_false())
                      : GBdd::ite_var(it->first, GBdd::bdd_false(), cube);
  return cube;
}

}  // namespace

bool random_chance(int a, int b) {
  if (a >= b) return true;
  return std::rand() % b < a;
}

GBdd random_subset(const GBdd& f) {
  if (f.is_leaf()) return f == GBdd::bdd_true() && random_chance(1, 3) ? GBdd::bdd_true() : GBdd::bdd_false();
  GBdd high = random_subset(f.then_part());
  GBdd low = random_subset(f.else_part());
  return GBdd::ite_var(f.top_var(), high, low);
}

BddSplit::BddSplit(const GBdd& f, int threshold) : threshold_(std::max(threshold, 1)) {
  if (!f.is_boolean()) GBdd::internal_error("BddSplit: the BDD is not purely Boolean");
  original_size_ = static_cast<int>(f.size());
  smallest_ = original_size_;
  split(f);
  average_ = count_ == 0 ? 0 : total_size_ / count_;
  report();
}

void BddSplit::report() const {
  std::printf("Original: %d nodes, splited into %d bdds of size %d to %d (aver. %d)\n", original_size_, count_,
              smallest_, largest_, average_);
}

void BddSplit::add_part(const GBdd& g, int size) {
  parts_.insert(parts_.begin(), g);
  count_++;
  total_size_ += size;
  largest_ = std::max(largest_, size);
  smallest_ = std::min(smallest_, size);
}

// Every cut makes progress: h is a proper non-empty part of g and rest, which
// agrees with g outside h and so implies g, is made to differ from g; both
// then have fewer true points than g. The work stack keeps the order of the
// recursive form (h before rest) without its depth.
void BddSplit::split(const GBdd& f) {
  std::vector<GBdd> work{f};
  while (!work.empty()) {
    GBdd g = work.back();
    work.pop_back();
    if (g == GBdd::bdd_false()) continue;
    int size = static_cast<int>(g.size());
    if (size <= threshold_ || is_cube(g)) {
      add_part(g, size);
      continue;
    }
    GBdd h = GBdd::bdd_false();
    for (int draw = 0; draw < kDrawsBeforeFallback; draw++) {
      h = random_subset(g);
      if (h != GBdd::bdd_false() && h != g) break;
    }
    if (h == GBdd::bdd_false() || h == g) h = first_path(g);
    GBdd rest = GBdd::restrict(g, !h);
    if (rest == g) rest = GBdd::bdd_and(g, !h);
    work.push_back(rest);
    work.push_back(h);
  }
}
