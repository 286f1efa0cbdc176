// Linked as an object file into each shared library, so the linker cannot drop
// it: the library's entry runs when it is loaded and unloaded.
#include "kernel/runtime/module_entry.h"

namespace {

__attribute__((constructor)) void KroModuleLoaded() { ModuleEntry(KRO_PROCESS_ATTACH, nullptr); }

__attribute__((destructor)) void KroModuleUnloaded() { ModuleEntry(KRO_PROCESS_DETACH, nullptr); }

}  // namespace
