/*
 * Malloc behind a test countdown: when the count reaches zero, one allocation returns NULL and the
 * count drops to -1, which switches failure off.
 */
#include "kernel/export/export_alloc.h"

#include <atomic>
#include <cstdlib>

namespace Krnl {

namespace {
std::atomic<int> gAllocationsBeforeFailure{-1};
}  // namespace

void* ExportMalloc(size_t size) {
  int left = gAllocationsBeforeFailure.load(std::memory_order_relaxed);
  while (left >= 0) {
    // A failed exchange reloads `left` and retries.
    if (gAllocationsBeforeFailure.compare_exchange_weak(left, left - 1)) {
      if (left == 0) return nullptr;
      break;
    }
  }
  return std::malloc(size);
}

namespace testing {
void FailExportAllocationAfter(int successes) { gAllocationsBeforeFailure.store(successes); }
}  // namespace testing

}  // namespace Krnl
