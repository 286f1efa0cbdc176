/*
 * Builds an event from an auto-reset system event plus a flag and a waiter count guarded by a
 * mutex. When a thread is blocked, Signal sets the system event; when none is, it sets the flag,
 * and the next Wait consumes the flag without blocking. Init must succeed before any other call
 * does anything, and Close releases both handles.
 */
#include "platform/threads/ckro_event.h"

#include "kernel/runtime/error_record.h"
#include "platform/threads/event_handles.h"

CkroEvent::CkroEvent() : event(nullptr), mutex(), initialised(0), signalled(0), waiting(0) {}

CkroEvent::~CkroEvent() {
  if (initialised != 0 && waiting == 0) Close();
}

kroStatus CkroEvent::Init() {
  if (initialised != 0) return KRO_OK;
  if (EventMutexInit(&mutex, 1) != 0) return KRO_E_UNAVAILABLE;
  if (CreateAutoEvent(&event) != 0) {
    SetThreadError(0, 0, nullptr, 0);
    EventMutexDestroy(&mutex);
    return KRO_E_UNAVAILABLE;
  }
  signalled = 0;
  waiting = 0;
  initialised = 1;
  return KRO_OK;
}

kroStatus CkroEvent::Signal() {
  if (initialised == 0) return KRO_E_UNAVAILABLE;
  // The lock makes the test of `waiting` and the choice between event and flag one step, so a Wait
  // cannot slip in between them.
  EventMutexGuard guard(&mutex);
  if (waiting > 0) {
    if (SignalEventHandle(&event) != 0) {
      SetThreadError(0, 0, nullptr, 0);
      return KRO_E_FAILED;
    }
  } else {
    signalled = 1;
  }
  return KRO_OK;
}

kroStatus CkroEvent::Wait() {
  if (initialised == 0) return KRO_E_UNAVAILABLE;
  EventMutexGuard guard(&mutex);
  if (signalled != 0) {
    signalled = 0;
    return KRO_OK;
  }
  waiting += 1;
  // The lock is released before blocking so Signal can take it. The waiter count, raised under the
  // lock first, tells Signal to set the event rather than the flag.
  guard.Release();
  const uint32_t result = WaitEventHandle(&event);
  EventMutexGuard relock(&mutex);
  waiting -= 1;
  if (result != 0) {
    SetThreadError(0, 0, nullptr, 0);
    return KRO_E_FAILED;
  }
  return KRO_OK;
}

bool CkroEvent::SignalPending() {
  if (initialised == 0) return false;
  EventMutexGuard guard(&mutex);
  return signalled != 0;
}

int32_t CkroEvent::Waiters() {
  if (initialised == 0) return 0;
  EventMutexGuard guard(&mutex);
  return waiting;
}

kroStatus CkroEvent::Close() {
  if (initialised == 0) return KRO_OK;
  // The flag is cleared first, so later calls report unavailable instead of using the closed
  // handles.
  initialised = 0;
  if (CloseEventHandle(&event) != 0) SetThreadError(0, 0, nullptr, 0);
  if (EventMutexDestroy(&mutex) != 0) SetThreadError(0, 0, nullptr, 0);
  return KRO_OK;
}
