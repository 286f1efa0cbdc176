// The registry lock in a file of its own: modules without a registry (the
// CardInfo repository) take it as their module lock without linking the
// registry and the parser behind it.
#include "kernel/registry/registry_mutex.h"

#include "kernel/runtime/lock_order.h"

namespace Krnl {

EventMutex* RegistryMutex() {
  static EventMutex mutex = KRO_EVENT_MUTEX_INIT_RANKED(kLockRegistry);
  return &mutex;
}

}  // namespace Krnl
