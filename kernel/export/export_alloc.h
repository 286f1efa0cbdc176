// The allocation behind every result buffer: the C library's malloc, which the
// host shares, so the caller can release each buffer with free.
#pragma once

#include <cstddef>

namespace Krnl {

void* ExportMalloc(size_t size);

namespace testing {
// Lets `successes` further result allocations succeed and makes the next one
// fail; -1 switches the failure off. For tests of the out-of-memory paths.
void FailExportAllocationAfter(int successes);
}  // namespace testing

}  // namespace Krnl
