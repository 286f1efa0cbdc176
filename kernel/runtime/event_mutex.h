// EventMutex: the lock record behind every lock of the system.
//
// Mode 1 is a re-entrant lock (a recursive mutex). Mode 0 adds a manual-reset
// event and a busy flag, kept for the record's contract; the system creates
// every lock in mode 1.
#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>

#include "kernel/runtime/lock_order.h"
#include "kernel/runtime/sys_event.h"

struct EventMutex {
  pthread_mutex_t section;
  SysEvent* event;
  std::atomic<int32_t> busy;
  int32_t mode;
  int32_t rank;  // KroLockRank (lock_order.h); 0 for an unranked lock
};

// Constant initialiser of a mode-1 lock. Module-level locks use it so they are
// ready before any constructor runs and are never torn down at process exit,
// when another thread may still hold them.
#define KRO_EVENT_MUTEX_INIT \
  { PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP, nullptr, {0}, 1, kLockUnranked }
// The same for a lock of the decoder's lock order (lock_order.h).
#define KRO_EVENT_MUTEX_INIT_RANKED(rank) \
  { PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP, nullptr, {0}, 1, rank }

// 0, or -1 for a null record, a mode other than 0 and 1, or a failed call.
// The lock is unranked.
int EventMutexInit(EventMutex* mutex, int32_t mode);
// 0; -1 for a null record; in mode 0 the result of a failed wait.
int EventMutexLock(EventMutex* mutex);
int EventMutexUnlock(EventMutex* mutex);
int EventMutexDestroy(EventMutex* mutex);

// Scoped holder: locks on construction when given a record, unlocks when the
// scope ends (exceptions included) or at an explicit Release.
class EventMutexGuard {
 public:
  explicit EventMutexGuard(EventMutex* mutex) : mutex_(mutex) {
    if (mutex_ != nullptr && EventMutexLock(mutex_) != 0) mutex_ = nullptr;
  }
  ~EventMutexGuard() { Release(); }
  EventMutexGuard(const EventMutexGuard&) = delete;
  EventMutexGuard& operator=(const EventMutexGuard&) = delete;

  void Release() {
    if (mutex_ != nullptr) {
      EventMutexUnlock(mutex_);
      mutex_ = nullptr;
    }
  }

 private:
  EventMutex* mutex_;
};
