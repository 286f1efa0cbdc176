#include "kernel/runtime/event_mutex.h"

#include <pthread.h>

#include <atomic>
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
struct HeldLocks {
  HeldLock locks[kMaxHeld];
  int count;
};

// A thread's list hangs on a key of the C library's thread-specific data
// (no thread_local: in a loaded module the C library would allocate its
// storage on first use and end the process when that fails). It is made on
// the thread's first ranked lock; a thread whose list cannot be made is not
// checked.
pthread_once_t gHeldOnce = PTHREAD_ONCE_INIT;
pthread_key_t gHeldKey;
std::atomic<bool> gHeldLive{false};

void FreeHeld(void* held) { std::free(held); }

void MakeHeldKey() {
  if (pthread_key_create(&gHeldKey, &FreeHeld) == 0) gHeldLive.store(true);
}

// As the error record's key (error_record.cpp): gone with the module.
__attribute__((destructor)) void DeleteHeldKey() {
  if (!gHeldLive.exchange(false)) return;
  std::free(pthread_getspecific(gHeldKey));
  pthread_key_delete(gHeldKey);
}

HeldLocks* ThreadHeld() {
  pthread_once(&gHeldOnce, &MakeHeldKey);
  if (!gHeldLive.load()) return nullptr;
  if (auto* held = static_cast<HeldLocks*>(pthread_getspecific(gHeldKey))) return held;
  auto* held = static_cast<HeldLocks*>(std::calloc(1, sizeof(HeldLocks)));
  if (held != nullptr && pthread_setspecific(gHeldKey, held) != 0) {
    std::free(held);
    held = nullptr;
  }
  return held;
}

HeldLock* FindHeld(HeldLocks& held, const EventMutex* mutex) {
  for (int i = 0; i < held.count; ++i) {
    if (held.locks[i].mutex == mutex) return &held.locks[i];
  }
  return nullptr;
}

// Before an acquisition: a re-entry is always fine; a new lock must rank
// above every ranked lock the thread holds.
void CheckOrder(const EventMutex* mutex) {
  if (mutex->rank == kLockUnranked) return;
  HeldLocks* held = ThreadHeld();
  if (held == nullptr || FindHeld(*held, mutex) != nullptr) return;
  for (int i = 0; i < held->count; ++i) {
    if (held->locks[i].rank >= mutex->rank) {
      std::fprintf(stderr, "lock order: a lock of rank %d taken while one of rank %d is held\n",
                   mutex->rank, held->locks[i].rank);
      std::abort();
    }
  }
}

void NoteLocked(const EventMutex* mutex) {
  if (mutex->rank == kLockUnranked) return;
  HeldLocks* held = ThreadHeld();
  if (held == nullptr) return;
  if (HeldLock* lock = FindHeld(*held, mutex)) {
    ++lock->depth;
  } else if (held->count < kMaxHeld) {
    held->locks[held->count++] = HeldLock{mutex, mutex->rank, 1};
  }
}

void NoteUnlocked(const EventMutex* mutex) {
  if (mutex->rank == kLockUnranked) return;
  HeldLocks* held = ThreadHeld();
  if (held == nullptr) return;
  HeldLock* lock = FindHeld(*held, mutex);
  if (lock == nullptr || --lock->depth > 0) return;
  *lock = held->locks[--held->count];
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
