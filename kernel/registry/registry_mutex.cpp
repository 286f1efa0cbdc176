// HandleRegistry::Mutex in a file of its own: modules without a registry
// (the CardInfo repository) take it as their module lock without linking the
// registry and the parser behind it.
#include "kernel/registry/handle_registry.h"

namespace Krnl {

EventMutex* HandleRegistry::Mutex() {
  static EventMutex mutex = KRO_EVENT_MUTEX_INIT;
  return &mutex;
}

}  // namespace Krnl
