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
  return ev;
}

int SysEventSet(SysEvent* ev) {
  if (ev == nullptr) return EINVAL;
  pthread_mutex_lock(&ev->mutex);
  ev->signalled = true;
  // A manual-reset event releases every waiter; an auto-reset one releases one.
  if (ev->manualReset) {
    pthread_cond_broadcast(&ev->cond);
  } else {
    pthread_cond_signal(&ev->cond);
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
  uint32_t result = KRO_WAIT_OBJECT_0;
  while (!ev->signalled) {
    int rc = forever ? pthread_cond_wait(&ev->cond, &ev->mutex)
                     : pthread_cond_timedwait(&ev->cond, &ev->mutex, &deadline);
    if (rc == ETIMEDOUT) {
      if (!ev->signalled) result = KRO_WAIT_TIMEOUT;
      break;
    }
    if (rc != 0) {
      errno = rc;
      result = KRO_WAIT_FAILED;
      break;
    }
  }
  if (result == KRO_WAIT_OBJECT_0 && !ev->manualReset) ev->signalled = false;
  pthread_mutex_unlock(&ev->mutex);
  return result;
}
