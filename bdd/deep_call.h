// Recursions as deep as their data, on a bounded share of the thread's stack:
// a recursive function passes each of its levels through deep_call, which
// runs it in place while the stack has room and otherwise on a new thread
// with a large stack of its own, which the caller waits for. The work goes
// on there until that stack is short in turn, so the depth is bounded by
// memory, not by the stack limit of the process. One thread runs at a time:
// the code needs no locking.
#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace deep {

// The lowest address that a level may start at on this thread; null until
// the thread's stack is known.
extern constinit thread_local char* stack_floor;
char* find_stack_floor();

inline bool stack_low() {
  char* floor = stack_floor;
  if (!floor) floor = find_stack_floor();
  return static_cast<char*>(__builtin_frame_address(0)) < floor;
}

// Runs body(arg) on a new thread with a fresh stack and waits for it; an
// exception that body lets out is thrown again here.
void run_on_fresh_stack(void (*body)(void*), void* arg);

template <class F>
decltype(auto) call(F&& f) {
  using R = decltype(f());
  if (!stack_low()) return f();
  struct Work {
    F* f;
    std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> result{};
  } work{&f};
  run_on_fresh_stack(
      [](void* p) {
        Work& w = *static_cast<Work*>(p);
        if constexpr (std::is_void_v<R>)
          (*w.f)();
        else
          w.result.emplace((*w.f)());
      },
      &work);
  if constexpr (!std::is_void_v<R>) return R(std::move(*work.result));
}

}  // namespace deep
