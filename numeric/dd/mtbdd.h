/*
 * Provides diagrams over arbitrary leaf objects by keeping a two-way registry between objects and
 * integer ids, and delegating each diagram operation to Idd on the ids. Objects enter through
 * id_of_object, which cst, guard and the lifted operators call. They come back out through known
 * or object_of_id when leaves are read. Operators allocated here capture this instance, so it must
 * outlive every use of their Idd slot.
 */
#pragma once
// Diagrams whose leaves are arbitrary objects: each distinct object gets an
// integer identifier (0 the default object, then 1, 2 ... in order of first
// registration, never reused) and the diagram is an `Idd` over identifiers.
//
// Traits: `static bool equal(const T&, const T&)`, `static std::size_t hash(const T&)`
// (consistent with equal) and `static T default_object()`.
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "numeric/dd/dd.h"
#include "numeric/base/failure.h"

namespace numeric::Mtbdd {

template <class T, class Traits>
class Make {
 public:
  using t = Idd::t;
  using ObjectPrinter = std::function<std::string(const T&)>;

  struct Inspect {
    bool is_leaf;
    std::optional<T> leaf;
    int index;
    t dthen, delse;
  };

  // 101 is the initial bucket count of the object map. The default object takes id 0 in both maps,
  // and the default diagram is the leaf 0.
  Make() : objects_(101, Hasher{}, Equal{}), default_diagram_(Idd::cst(0)) {
    const T d = Traits::default_object();
    objects_.emplace(d, 0);
    ids_.emplace(0, d);
  }
  // Operators registered with the `Idd` tables refer to this instance.
  Make(const Make&) = delete;
  Make& operator=(const Make&) = delete;

  T default_() const { return ids_.at(0); }
  t default_diagram() const { return default_diagram_; }

  // An unknown id throws NotFound; the reading methods use known instead, which throws Failure
  // naming the caller and the id.
  T object_of_id(int id) const {
    auto it = ids_.find(id);
    if (it == ids_.end()) throw NotFound();
    return it->second;
  }

  // Objects are matched through Traits::equal and Traits::hash, so equal objects share one id. A
  // new object takes counter_, and ids are never removed.
  int id_of_object(const T& obj) {
    if (auto it = objects_.find(obj); it != objects_.end()) return it->second;
    const int id = counter_++;
    objects_.emplace(obj, id);
    ids_.emplace(id, obj);
    return id;
  }

  t cst(const T& obj) { return Idd::cst(id_of_object(obj)); }
  T dval(const t& f) const { return object_of_id(Idd::dval(f)); }

  std::optional<T> is_eval_cst(const t& f, const Bdd::t& care) const {
    const std::optional<int> id = Idd::is_eval_cst(f, care);
    if (!id) return std::nullopt;
    return known("module Mtbdd.Make().is_eval_cst: id ", *id);
  }

  std::optional<T> is_ite_cst(const Bdd::t& c, const t& f, const t& g) const {
    const std::optional<int> id = Idd::is_ite_cst(c, f, g);
    if (!id) return std::nullopt;
    return known("module Mtbdd.Make().is_ite_cst: id ", *id);
  }

  Inspect inspect(const t& f) const {
    const Idd::Inspect x = Idd::inspect(f);
    if (x.is_leaf) return {true, known("module Mtbdd.Make().inspect: id ", x.value), 0, f, f};
    return {false, std::nullopt, x.index, x.dthen, x.delse};
  }

  void iter_cube(const std::function<void(const Bdd::Cube&, const T&)>& fn, const t& f) const {
    Idd::iter_cube([&](const Bdd::Cube& cube, int id) { fn(cube, known("module Mtbdd.Make().iter_cube: id ", id)); },
                   f);
  }

  std::vector<T> leaves(const t& f) const {
    std::vector<T> out;
    for (int id : Idd::leaves(f)) {
      auto it = ids_.find(id);
      if (it == ids_.end()) throw Failure("module Mtbdd.Make().leaves: some id has no associated object");
      out.push_back(it->second);
    }
    return out;
  }

  // An object not yet seen is registered first, which grows the registry.
  Bdd::t guard(const t& f, const T& obj) { return Idd::guard_of_int(f, id_of_object(obj)); }

  std::vector<std::pair<Bdd::t, T>> guards(const t& f) const {
    std::vector<std::pair<Bdd::t, T>> out;
    for (const auto& [id, g] : Idd::guards(f)) out.emplace_back(g, known("module Mtbdd.Make().guards: id ", id));
    return out;
  }

  void print_cubes(const Dd::Sink& fmt, const t& f) const { Idd::print_cubes(fmt, f); }

  void print_minterm(const Dd::Namer& name, const ObjectPrinter& obj, const Dd::Sink& fmt, const t& f) const {
    Idd::print_minterm(name, leaf_printer(obj), fmt, f);
  }
  void print(const Dd::Namer& name, const ObjectPrinter& obj, const Dd::Sink& fmt, const t& f) const {
    Idd::print(name, leaf_printer(obj), fmt, f);
  }

  // Operators on objects, lifted to identifiers; results are registered.
  int alloc_commbinop(std::function<T(const T&, const T&)> op) { return Idd::alloc_commbinop(lift(std::move(op))); }
  int alloc_binop(std::function<T(const T&, const T&)> op) { return Idd::alloc_binop(lift(std::move(op))); }

 private:
  struct Hasher {
    std::size_t operator()(const T& x) const { return Traits::hash(x); }
  };
  struct Equal {
    bool operator()(const T& a, const T& b) const { return Traits::equal(a, b); }
  };

  T known(const char* what, int id) const {
    auto it = ids_.find(id);
    if (it == ids_.end()) throw Failure(what + std::to_string(id) + " has no associated object");
    return it->second;
  }

  // The printer keeps this, so it is valid only while the instance lives.
  Idd::LeafPrinter leaf_printer(const ObjectPrinter& obj) const {
    return [this, obj](int id) { return obj(known("module Mtbdd.Make().print: id ", id)); };
  }

  // The lifted operator maps both ids back to objects, applies op and registers the result, so new
  // objects can appear in the middle of an apply. An id with no object throws NotFound.
  Idd::Op lift(std::function<T(const T&, const T&)> op) {
    return [this, op = std::move(op)](int a, int b) { return id_of_object(op(object_of_id(a), object_of_id(b))); };
  }

  std::unordered_map<T, int, Hasher, Equal> objects_;
  // Maps each id back to its object; counter_ is the next id to hand out.
  std::map<int, T> ids_;
  int counter_ = 1;
  t default_diagram_;
};

}  // namespace numeric::Mtbdd
