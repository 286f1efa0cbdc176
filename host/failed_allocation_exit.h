// A scope in which a failed allocation ends kro-host at once as out of memory
// ("kro-host: out of memory", exit 1) instead of throwing std::bad_alloc
// through the code that asked for the memory.
//
// For Crypto++'s public-key arithmetic: a SecBlock that is sized anew (New,
// CleanNew, Assign; an Integer's words on nearly every operation) frees its
// old block before it allocates the new one and keeps the freed pointer when
// that allocation throws, so unwinding frees it a second time. Crypto++'s
// allocator calls the new handler when malloc fails, as operator new does;
// the handler installed here never returns, so nothing unwinds. Crypto++'s
// filters, too, leave blocks behind when a constructor's allocation throws.
#pragma once

#include <new>

namespace krohost {

class FailedAllocationExit {
 public:
  // Installs the handler; the one before it comes back at the scope's end.
  FailedAllocationExit();
  ~FailedAllocationExit();
  FailedAllocationExit(const FailedAllocationExit&) = delete;
  FailedAllocationExit& operator=(const FailedAllocationExit&) = delete;

 private:
  std::new_handler previous_;
};

}  // namespace krohost
