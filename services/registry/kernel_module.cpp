/*
 * Holds the one lock under which facet references are copied and released.
 */
#include "services/registry/kernel_module.h"

namespace Krnl {

EventMutex& FacetRefLock() {
  static EventMutex lock = KRO_EVENT_MUTEX_INIT;
  return lock;
}

}  // namespace Krnl
