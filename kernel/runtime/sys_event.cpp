#include "kernel/runtime/sys_event.h"

#include <cerrno>
#include <ctime>
#include <new>
#include <pthread.h>

struct SysEvent {
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  bool manualReset;
  bool signalled;
  // Threads inside SysEventWait, and the releases an auto-reset event owes
  // to them: each set given while a thread waits releases one, as on
  // Windows, even when the thread it woke has not run yet.
  int waiters;
  int releases;
};

SysEvent* SysEventCreate(bool manualReset, bool initiallySignalled) {
  auto* ev = new (std::nothrow) SysEvent;
  if (ev == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  pthread_condattr_t attr;
  int rc = pthread_condattr_init(&attr);
  if (rc == 0) {
    rc = pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    if (rc == 0) rc = pthread_cond_init(&ev->cond, &attr);
    pthread_condattr_destroy(&attr);
  }
  if (rc == 0) {
    rc = pthread_mutex_init(&ev->mutex, nullptr);
    if (rc != 0) pthread_cond_destroy(&ev->cond);
  }
  if (rc != 0) {
    delete ev;
    errno = rc;
    return nullptr;
  }
  ev->manualReset = manualReset;
  ev->signalled = initiallySignalled;
  ev->waiters = 0;
  ev->releases = 0;
  return ev;
}

int SysEventSet(SysEvent* ev) {
  if (ev == nullptr) return EINVAL;
  pthread_mutex_lock(&ev->mutex);
  // A manual-reset event releases every waiter; an auto-reset one releases
  // one waiter not yet released, or stays set for the next wait.
  if (ev->manualReset) {
    ev->signalled = true;
    pthread_cond_broadcast(&ev->cond);
  } else if (ev->waiters > ev->releases) {
    ev->releases += 1;
    pthread_cond_signal(&ev->cond);
  } else {
    ev->signalled = true;
  }
  pthread_mutex_unlock(&ev->mutex);
  return 0;
}

int SysEventReset(SysEvent* ev) {
  if (ev == nullptr) return EINVAL;
  pthread_mutex_lock(&ev->mutex);
  ev->signalled = false;
  pthread_mutex_unlock(&ev->mutex);
  return 0;
}

int SysEventClose(SysEvent* ev) {
  if (ev == nullptr) return EINVAL;
  pthread_cond_destroy(&ev->cond);
  pthread_mutex_destroy(&ev->mutex);
  delete ev;
  return 0;
}

namespace {

timespec DeadlineAfter(uint32_t milliseconds) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  int64_t nsec = static_cast<int64_t>(now.tv_nsec) +
                 static_cast<int64_t>(milliseconds % 1000) * 1000000;
  timespec deadline{};
  deadline.tv_sec = now.tv_sec + static_cast<time_t>(milliseconds / 1000) +
                    static_cast<time_t>(nsec / 1000000000);
  deadline.tv_nsec = static_cast<long>(nsec % 1000000000);
  return deadline;
}

}  // namespace

uint32_t SysEventWait(SysEvent* ev, uint32_t milliseconds) {
  if (ev == nullptr) {
    errno = EINVAL;
    return KRO_WAIT_FAILED;
  }
  const bool forever = milliseconds == KRO_INFINITE;
  const timespec deadline = forever ? timespec{} : DeadlineAfter(milliseconds);
  pthread_mutex_lock(&ev->mutex);
  ev->waiters += 1;
  // Takes a release owed to the waiters, or the set state; false when neither.
  auto take = [ev] {
    if (ev->releases > 0) {
      ev->releases -= 1;
      return true;
    }
    if (!ev->signalled) return false;
    if (!ev->manualReset) ev->signalled = false;
    return true;
  };
  uint32_t result = KRO_WAIT_OBJECT_0;
  while (!take()) {
    int rc = forever ? pthread_cond_wait(&ev->cond, &ev->mutex)
                     : pthread_cond_timedwait(&ev->cond, &ev->mutex, &deadline);
    if (rc == ETIMEDOUT) {
      if (!take()) result = KRO_WAIT_TIMEOUT;
      break;
    }
    if (rc != 0) {
      errno = rc;
      result = KRO_WAIT_FAILED;
      break;
    }
  }
  ev->waiters -= 1;
  // A failed wait leaves a release it was owed to the next wait.
  if (ev->releases > ev->waiters) {
    ev->releases = ev->waiters;
    ev->signalled = true;
  }
  pthread_mutex_unlock(&ev->mutex);
  return result;
}

int SysEventWaiterCount(SysEvent* ev) {
  if (ev == nullptr) return 0;
  pthread_mutex_lock(&ev->mutex);
  const int count = ev->waiters;
  pthread_mutex_unlock(&ev->mutex);
  return count;
}
