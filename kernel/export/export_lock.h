// ExportLock: the module's lock around the result copies, so copies made by
// one module never interleave. It is taken last, after any facet, registry or
// model lock the caller holds.
#pragma once

#include "kernel/runtime/event_mutex.h"

namespace Krnl {

// Constant-initialised (mode 1) and never torn down: each module linking the
// kernel has its own.
extern EventMutex ExportLock;

}  // namespace Krnl
