// C-level event functions of the thread classes, on a handle pointer. Each
// returns 0 or the system error code (for the wait: its result) and records
// the details with SetThreadError(errno, code, NULL, 2).
#pragma once

#include <cstdint>

#include "kernel/runtime/sys_event.h"

// An auto-reset event, not signalled, written through `handle`.
int CreateAutoEvent(SysEvent** handle);
int CloseEventHandle(SysEvent** handle);
int SignalEventHandle(SysEvent** handle);
// Waits without limit.
uint32_t WaitEventHandle(SysEvent** handle);
