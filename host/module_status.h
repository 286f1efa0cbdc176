// A module's status as the host's readers hand it on.
#pragma once

#include <new>

#include "kernel/runtime/kro_status.h"

namespace krohost {

// KRO_E_NO_MEMORY means this process ran out of memory: it is thrown as
// std::bad_alloc and ends the command as the host's own failed allocation
// does ("kro-host: out of memory", exit 1), instead of being shown as a
// field's value or taken for a value that is absent (an issuer text that
// matches nothing answers "not revoked"). Any other status is returned.
inline kroStatus OutOfMemoryThrown(kroStatus status) {
  if (status == KRO_E_NO_MEMORY) throw std::bad_alloc();
  return status;
}

}  // namespace krohost
