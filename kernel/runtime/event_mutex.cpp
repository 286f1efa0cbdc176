#include "kernel/runtime/event_mutex.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "kernel/runtime/error_record.h"

#if KRO_CHECK_LOCK_ORDER
namespace {

// The ranked locks the thread holds, in the order taken, with their depth.
struct HeldLock {
  const EventMutex* mutex;
  int32_t rank;
  int32_t depth;
};
constexpr int kMaxHeld = 16;
thread_local HeldLock tHeld[kMaxHeld];
thread_local int tHeldCount = 0;

HeldLock* FindHeld(const EventMutex* mutex) {
  for (int i = 0; i < tHeldCount; ++i) {
    if (tHeld[i].mutex == mutex) return &tHeld[i];
  }
  return nullptr;
}

// Before an acquisition: a re-entry is always fine; a new lock must rank
// above every ranked lock the thread holds.
void CheckOrder(const EventMutex* mutex) {
  if (mutex->rank == kLockUnranked || FindHeld(mutex) != nullptr) return;
  for (int i = 0; i < tHeldCount; ++i) {
    if (tHeld[i].rank >= mutex->rank) {
      std::fprintf(stderr, "lock order: a lock of rank %d taken while one of rank %d is held\n",
                   mutex->rank, tHeld[i].rank);
      std::abort();
    }
  }
}

void NoteLocked(const EventMutex* mutex) {
  if (mutex->rank == kLockUnranked) return;
  if (HeldLock* held = FindHeld(mutex)) {
    ++held->depth;
  } else if (tHeldCount < kMaxHeld) {
    tHeld[tHeldCount++] = HeldLock{mutex, mutex->rank, 1};
  }
}

void NoteUnlocked(const EventMutex* mutex) {
  if (mutex->rank == kLockUnranked) return;
  HeldLock* held = FindHeld(mutex);
  if (held == nullptr || --held->depth > 0) return;
  *held = tHeld[--tHeldCount];
}

}  // namespace

bool LockOrderChecked() { return true; }
#else
bool LockOrderChecked() { return false; }
#endif

int EventMutexInit(EventMutex* mutex, int32_t mode) {
  if (mutex == nullptr || (mode != 0 && mode != 1)) return -1;
  pthread_mutexattr_t attr;
  int rc = pthread_mutexattr_init(&attr);
  if (rc == 0) {
    rc = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    if (rc == 0) rc = pthread_mutex_init(&mutex->section, &attr);
    pthread_mutexattr_destroy(&attr);
  }
  if (rc != 0) {
    SetThreadError(rc, rc, nullptr, 2);
    return -1;
  }
  mutex->event = nullptr;
  if (mode == 0) {
    mutex->event = SysEventCreate(true, false);
    if (mutex->event == nullptr) {
      SetThreadError(errno, errno, nullptr, 2);
      pthread_mutex_destroy(&mutex->section);
      return -1;
    }
  }
  mutex->busy.store(0);
  mutex->mode = mode;
  mutex->rank = kLockUnranked;
  return 0;
}

int EventMutexLock(EventMutex* mutex) {
  if (mutex == nullptr || (mutex->mode != 0 && mutex->mode != 1)) return -1;
#if KRO_CHECK_LOCK_ORDER
  CheckOrder(mutex);
#endif
  if (mutex->mode == 0 && mutex->busy.load() == 1) {
    uint32_t result = SysEventWait(mutex->event, KRO_INFINITE);
    if (result != KRO_WAIT_OBJECT_0) {
      SetThreadError(errno, static_cast<int32_t>(result), nullptr, 2);
      return static_cast<int>(result);
    }
  }
  pthread_mutex_lock(&mutex->section);
  if (mutex->mode == 0) mutex->busy.store(1);
#if KRO_CHECK_LOCK_ORDER
  NoteLocked(mutex);
#endif
  return 0;
}

int EventMutexUnlock(EventMutex* mutex) {
  if (mutex == nullptr || (mutex->mode != 0 && mutex->mode != 1)) return -1;
#if KRO_CHECK_LOCK_ORDER
  NoteUnlocked(mutex);
#endif
  if (mutex->mode == 0) {
    // Cleared while still owned, so no other thread's busy mark is lost.
    mutex->busy.store(0);
    pthread_mutex_unlock(&mutex->section);
    SysEventSet(mutex->event);
    return 0;
  }
  pthread_mutex_unlock(&mutex->section);
  return 0;
}

int EventMutexDestroy(EventMutex* mutex) {
  if (mutex == nullptr || (mutex->mode != 0 && mutex->mode != 1)) return -1;
  pthread_mutex_destroy(&mutex->section);
  if (mutex->mode == 0 && mutex->event != nullptr) {
    SysEventClose(mutex->event);
    mutex->event = nullptr;
  }
  return 0;
}
