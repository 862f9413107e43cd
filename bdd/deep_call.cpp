#include "bdd/deep_call.h"

#include <pthread.h>

#include <cstddef>

#include "eclib/error.h"

namespace deep {

namespace {

// Stack that a level may use below the last check: one frame of the
// recursions, node allocation and collection, the error reports and the
// unwinding of their exceptions. Instrumented builds have larger frames.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kMargin = std::size_t(512) << 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t kMargin = std::size_t(512) << 10;
#else
constexpr std::size_t kMargin = std::size_t(160) << 10;
#endif
#else
constexpr std::size_t kMargin = std::size_t(160) << 10;
#endif

// Size of each fresh stack; the memory is taken as the recursion reaches it.
constexpr std::size_t kFreshStack = std::size_t(256) << 20;

struct Start {
  void (*body)(void*);
  void* arg;
  std::exception_ptr error;
};

void* start(void* p) {
  Start& s = *static_cast<Start*>(p);
  try {
    s.body(s.arg);
  } catch (...) {
    s.error = std::current_exception();
  }
  return nullptr;
}

[[noreturn]] void no_stack() {
  throw EcError(EcErrorKind::User, "out of memory: no stack could be allocated for a deeper recursion\n");
}

}  // namespace

constinit thread_local char* stack_floor = nullptr;

char* find_stack_floor() {
  pthread_attr_t attr;
  void* low = nullptr;
  std::size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstack(&attr, &low, &size);
    pthread_attr_destroy(&attr);
  }
  char* here = static_cast<char*>(__builtin_frame_address(0));
  if (!low || size == 0) {
    stack_floor = here - (std::size_t(256) << 10);  // unknown: assume little room
    return stack_floor;
  }
  // At least a quarter of the stack stays usable in place, however small.
  std::size_t margin = kMargin < size / 4 ? kMargin : size / 4;
  stack_floor = static_cast<char*>(low) + margin;
  return stack_floor;
}

void run_on_fresh_stack(void (*body)(void*), void* arg) {
  Start s{body, arg, nullptr};
  // Smaller stacks when the address space is limited.
  int failed = 1;
  pthread_t thread;
  for (std::size_t size = kFreshStack; failed && size >= (std::size_t(4) << 20); size /= 4) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) no_stack();
    pthread_attr_setstacksize(&attr, size);
    failed = pthread_create(&thread, &attr, start, &s);
    pthread_attr_destroy(&attr);
  }
  if (failed) no_stack();
  pthread_join(thread, nullptr);
  if (s.error) std::rethrow_exception(s.error);
}

}  // namespace deep
