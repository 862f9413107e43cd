#pragma once
// Runs a computation on a thread with a small stack, so that recursion whose
// depth follows the input would overflow it.
#include <pthread.h>

#include <exception>
#include <functional>
#include <stdexcept>

namespace test_support {

inline void run_with_small_stack(const std::function<void()>& body, std::size_t stack_bytes = 256 * 1024) {
  struct Context {
    const std::function<void()>* body;
    std::exception_ptr error;
  } context{&body, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread;
  const int rc = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        auto* c = static_cast<Context*>(p);
        try {
          (*c->body)();
        } catch (...) {
          c->error = std::current_exception();
        }
        return nullptr;
      },
      &context);
  pthread_attr_destroy(&attr);
  if (rc != 0) throw std::runtime_error("pthread_create");
  pthread_join(thread, nullptr);
  if (context.error) std::rethrow_exception(context.error);
}

}  // namespace test_support
