/*
 * Rounds a buffer inward to whole pages and asks Linux to back them with huge pages; elsewhere
 * nothing happens.
 */
#include "modules/crl/index/huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace crl {

void AdviseHugePages(const void* data, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (data == nullptr || size < kHugePageHintBytes) return;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  if (page == 0 || (page & (page - 1)) != 0) return;
  const auto begin = reinterpret_cast<uintptr_t>(data);
  // Start rounds up, end rounds down: with 4096-byte pages, begin 0x1010 and size 0x3000 give
  // 0x2000 to 0x4000.
  const uintptr_t first = (begin + page - 1) & ~(page - 1);
  const uintptr_t last = (begin + size) & ~(page - 1);
  if (last <= first) return;
  // A refusal (no transparent huge pages) leaves ordinary pages: ignored.
  madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace crl
