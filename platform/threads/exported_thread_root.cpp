// Linked only into the executable that owns the process's thread registry.
// It defines the exported root, which every module loaded later binds by name.
#include "kernel/runtime/thread_binding.h"
#include "kernel/runtime/thread_types.h"

extern "C" {
__attribute__((visibility("default")))
ThreadRoot __thrRoot = {nullptr, nullptr, PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP, 0, 0};
}

namespace {

// Runs before main and before any library the executable loads at run time.
__attribute__((constructor(101))) void KroOwnExportedRoot() { UseExportedThreadRoot(&__thrRoot); }

}  // namespace
