// Linux counterpart of a Windows event object: a mutex and a condition
// variable on CLOCK_MONOTONIC. Wait results keep the Windows values, which
// callers store in error records and compare against.
#pragma once

#include <cstdint>

inline constexpr uint32_t KRO_WAIT_OBJECT_0 = 0;
inline constexpr uint32_t KRO_WAIT_TIMEOUT = 258;
inline constexpr uint32_t KRO_WAIT_FAILED = 0xFFFFFFFFu;
inline constexpr uint32_t KRO_INFINITE = 0xFFFFFFFFu;
// Windows ERROR_INVALID_PARAMETER, kept as the code of refused arguments.
inline constexpr int32_t KRO_ERROR_INVALID_PARAMETER = 87;

struct SysEvent;

// Returns NULL when the event cannot be created (errno is set).
SysEvent* SysEventCreate(bool manualReset, bool initiallySignalled);
// Each returns 0 or an errno value; a NULL event gives EINVAL.
int SysEventSet(SysEvent* ev);
int SysEventReset(SysEvent* ev);
int SysEventClose(SysEvent* ev);
// KRO_WAIT_OBJECT_0, KRO_WAIT_TIMEOUT or KRO_WAIT_FAILED; KRO_INFINITE waits
// without limit. An auto-reset event is consumed by the wait that sees it.
uint32_t SysEventWait(SysEvent* ev, uint32_t milliseconds);
// The number of threads inside SysEventWait on `ev` (0 for NULL).
int SysEventWaiterCount(SysEvent* ev);
