// Auto-reset event with a lock and flags: a signal given while nobody waits
// is kept for the next Wait, and one Signal releases exactly one Wait.
// Signals given while nobody waits do not add up: two of them before a Wait
// release that one Wait only (the event is set or not, as an auto-reset event
// that is set stays set).
#pragma once

#include <cstdint>

#include "kernel/runtime/event_mutex.h"
#include "kernel/runtime/kro_status.h"
#include "kernel/runtime/sys_event.h"

class CkroEvent {
 public:
  CkroEvent();
  // Releases an event that was initialised and not closed, unless a thread
  // still waits on it (then it is left to the process's end).
  virtual ~CkroEvent();
  CkroEvent(const CkroEvent&) = delete;
  CkroEvent& operator=(const CkroEvent&) = delete;

  kroStatus Init();
  kroStatus Signal();
  kroStatus Wait();
  kroStatus Close();

  // Under the event's lock: a signal is kept for the next Wait / the number
  // of threads blocked in Wait. For tests and diagnostics.
  bool SignalPending();
  int32_t Waiters();

 private:
  SysEvent* event;
  EventMutex mutex;
  uint8_t initialised;
  // Guarded by `mutex`: a kept signal, and the number of threads waiting on
  // `event`. A signal goes to exactly one of the two.
  uint8_t signalled;
  int32_t waiting;
};
