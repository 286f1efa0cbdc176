#include "kernel/runtime/module_entry.h"

#include "kernel/runtime/thread_binding.h"

int ModuleEntry(int reason, void* reserved) {
  if (reserved != nullptr) return 0;
  if (reason == KRO_PROCESS_ATTACH) {
    // Binds the root; the node itself is not needed here.
    (void)ModuleFindCurrentThreadNode();
  } else if (reason == KRO_PROCESS_DETACH) {
    ReleaseOwnThreadRoot();
  }
  return 1;
}
