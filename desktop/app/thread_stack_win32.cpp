#include <windows.h>

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "desktop/app/thread_stack.hpp"

namespace quillmark {

namespace {
// Room kept below the caller's frame for the frames of the release itself.
constexpr std::uintptr_t KEPT_BELOW_FRAME = 16 * 1024;
constexpr std::uintptr_t PAGE = 4096;

// The lowest committed page of the calling thread's stack (above its guard page): the
// thread information block's StackLimit, at gs:0x10 on x64. (NtCurrentTeb reads the
// block through an intrinsic that g++ 12 warns on.)
static_assert(offsetof(NT_TIB, StackLimit) == 0x10);
std::uintptr_t committed_stack_limit() {
  std::uintptr_t limit;
  asm volatile("movq %%gs:0x10, %0" : "=r"(limit));
  return limit;
}
}  // namespace

__attribute__((noinline)) void release_stack_below_current_frame() {
  volatile char here = 0;
  const std::uintptr_t low = committed_stack_limit();
  const auto high = (reinterpret_cast<std::uintptr_t>(&here) - KEPT_BELOW_FRAME) & ~(PAGE - 1);
  // The pages stay committed; their contents may go, and come back as zeros if touched.
  if (high > low) VirtualAlloc(reinterpret_cast<void*>(low), high - low, MEM_RESET, PAGE_READWRITE);
}

}  // namespace quillmark

// Every thread of the program (its own, the standard library's and the HTTP library's)
// is made through pthread_create: the link redirects the calls here (--wrap), so that
// each new thread releases its stack before it runs its body.
extern "C" int __real_pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*body)(void*),
                                     void* arg);

namespace {
struct ThreadStart {
  void* (*body)(void*);
  void* arg;
};

void* start_with_released_stack(void* p) {
  const ThreadStart start = *static_cast<ThreadStart*>(p);
  delete static_cast<ThreadStart*>(p);
  quillmark::release_stack_below_current_frame();
  return start.body(start.arg);
}
}  // namespace

extern "C" int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*body)(void*),
                                     void* arg) {
  auto* start = new (std::nothrow) ThreadStart{body, arg};
  if (!start) return __real_pthread_create(thread, attr, body, arg);
  const int failed = __real_pthread_create(thread, attr, start_with_released_stack, start);
  if (failed) delete start;
  return failed;
}
