#include "platform/files/file_lock.h"

namespace {

// Constant-initialised, so it is ready before any static constructor runs and
// stays usable while other threads still work at process exit.
EventMutex gFileLock = KRO_EVENT_MUTEX_INIT;

}  // namespace

EventMutex* FileLock() { return &gFileLock; }
