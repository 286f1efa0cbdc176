// The module-wide file lock: opening, reading, size and path-type queries,
// deletion and closing through the functions whose names end in Locked (and
// FileHandle::Close) are serialised by it. Re-entrant; never destroyed.
#pragma once

#include "kernel/runtime/event_mutex.h"

EventMutex* FileLock();
