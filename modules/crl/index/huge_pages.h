// Large buffers backed by huge pages where the system offers them.
//
// A million-entry list fills tens of megabytes once (the loaded input, the
// index's arrays). Touching that memory the first time costs one page fault
// per 4 KiB page, and on virtual machines those faults cost more than reading
// the list itself; 2 MiB pages cut them by a factor of 512. Only a hint: the
// memory and its contents are the same either way.
#pragma once

#include <cstddef>
#include <vector>

namespace crl {

// Below this size the hint is not worth a system call.
inline constexpr size_t kHugePageHintBytes = size_t{4} << 20;

// Hints that [data, data + size) be backed by huge pages (Linux madvise
// MADV_HUGEPAGE on the whole pages inside it); does nothing for small sizes
// or where the system has no such hint.
void AdviseHugePages(const void* data, size_t size);

// Reserves room for `n` elements and hints the buffer when it is large.
template <typename T>
void ReserveLarge(std::vector<T>& v, size_t n) {
  v.reserve(n);
  AdviseHugePages(v.data(), v.capacity() * sizeof(T));
}

}  // namespace crl
