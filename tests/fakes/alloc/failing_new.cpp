/*
 * Replaces the global operator new with one over malloc, plus a one-shot failure per thread.
 * FailNextAllocation stores an optional callback and arms a thread-local flag. The next operator
 * new on that thread disarms it, runs the callback and throws std::bad_alloc.
 */
#include "tests/fakes/alloc/failing_new.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace krofake {
namespace {

thread_local bool t_failNext = false;

std::function<void()>& BeforeFailing() {
  thread_local std::function<void()> before;
  return before;
}

}  // namespace

void FailNextAllocation(std::function<void()> beforeFailing) {
  BeforeFailing() = std::move(beforeFailing);  // may allocate: armed only after
  t_failNext = true;
}

bool NextAllocationFails() { return t_failNext; }

void AllocateNormally() { t_failNext = false; }

}  // namespace krofake

void* operator new(std::size_t size) {
  if (krofake::t_failNext) {
    krofake::t_failNext = false;
    // Clearing the flag and moving the callback out before it runs lets its own allocations
    // succeed.
    std::function<void()> before = std::move(krofake::BeforeFailing());
    if (before) before();
    throw std::bad_alloc();
  }
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
