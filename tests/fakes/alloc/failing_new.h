// The C++ run time's allocator with one failure on demand: a program that
// links kro_fake_failing_new replaces the global operator new and delete
// (over malloc and free) and must export _Znwm, _ZdlPv and _ZdlPvm, so that
// the standard library and loaded modules allocate through them too.
#pragma once

#include <functional>

namespace krofake {

// The calling thread's next allocation through operator new fails: it runs
// `beforeFailing` (when given; allocations in it succeed) and then throws
// std::bad_alloc. Other threads allocate as usual.
void FailNextAllocation(std::function<void()> beforeFailing = {});

// True while the calling thread's armed failure has not been reached.
bool NextAllocationFails();

// Disarms the calling thread.
void AllocateNormally();

}  // namespace krofake
