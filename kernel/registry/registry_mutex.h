// The module's registry lock (HandleRegistry::Mutex) on its own: modules
// without a registry (the CardInfo repository) take it as their module lock
// without seeing the registry and the parser behind it.
#pragma once

#include "kernel/runtime/event_mutex.h"

namespace Krnl {

// Mode 1 (re-entrant), ranked kLockRegistry; created on first use and never
// torn down.
EventMutex* RegistryMutex();

}  // namespace Krnl
