// FacetLock: serialises every slot of the certificate module's FacetTable.
//
// A slot holds it from entry to return; the kernel's and the model's locks
// are taken inside it in the order of kernel/runtime/lock_order.h, so at
// most one thread is inside the module's decoding code at a time. Mode 1
// (re-entrant), constant-initialised, never torn down.
#pragma once

#include "kernel/runtime/event_mutex.h"

namespace x509 {

extern EventMutex FacetLock;

}  // namespace x509
