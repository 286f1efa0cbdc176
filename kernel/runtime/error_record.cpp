#include "kernel/runtime/error_record.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Shared by every thread whenever a per-thread record cannot be had.
ErrorRecord gSharedRecord = {0, 0, 0, KRO_ERRFLAG_SHARED, {0}};

// A thread's record hangs on a key of the C library's thread-specific data,
// made on the module's first request. No thread_local object: in a library
// the host loads, the C library allocates thread-local storage on a thread's
// first use and registers destructors with another allocation, and it ends
// the process when either fails. A key's slot takes no allocation (for the
// process's first 32 keys; a later key's store may fail, and the shared record
// serves), and its destructor frees the record when the thread ends.
pthread_once_t gKeyOnce = PTHREAD_ONCE_INIT;
pthread_key_t gKey;
std::atomic<bool> gKeyLive{false};

void FreeRecord(void* record) { std::free(record); }

void MakeKey() {
  if (pthread_key_create(&gKey, &FreeRecord) == 0) gKeyLive.store(true);
}

// When the module is unloaded, or the process ends, its key goes too, so no
// thread that ends later calls into unloaded code. The record of the thread
// that runs this is freed; those of threads still running are left.
__attribute__((destructor)) void DeleteKey() {
  if (!gKeyLive.exchange(false)) return;
  std::free(pthread_getspecific(gKey));
  pthread_key_delete(gKey);
}

// The system's message text of `code` into `out`, without allocating.
void CopySystemMessage(int32_t code, char* out, size_t size) {
  char buffer[1024];
  buffer[0] = '\0';
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  BoundedCopy(out, text != nullptr ? text : buffer, size);
}

}  // namespace

ErrorRecord* GetThreadErrorRecord() {
  pthread_once(&gKeyOnce, &MakeKey);
  if (!gKeyLive.load()) return &gSharedRecord;
  if (auto* record = static_cast<ErrorRecord*>(pthread_getspecific(gKey))) return record;
  auto* record = static_cast<ErrorRecord*>(std::calloc(1, sizeof(ErrorRecord)));
  if (record == nullptr) return &gSharedRecord;
  if (pthread_setspecific(gKey, record) != 0) {
    std::free(record);
    return &gSharedRecord;
  }
  return record;
}

size_t BoundedCopy(char* destination, const char* source, size_t size) {
  const size_t length = std::strlen(source);
  if (size > 0 && destination != nullptr) {
    const size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(destination, source, n);
    destination[n] = '\0';
  }
  return length;
}

std::string FormatSystemMessage(int32_t code) {
  char text[1024];
  CopySystemMessage(code, text, sizeof text);
  return std::string(text);
}

int SetThreadError(int32_t errnoValue, int32_t systemCode, const void* context,
                   uint32_t flags) {
  if ((flags & KRO_ERRFLAG_SILENT) != 0) return 0;
  const int savedErrno = errno;
  ErrorRecord* record = GetThreadErrorRecord();
  record->flags = flags | (record->flags & KRO_ERRFLAG_SHARED);
  record->systemCode = systemCode;
  record->errnoValue = errnoValue;
  record->context = reinterpret_cast<intptr_t>(context);
  record->text[0] = '\0';
  if ((flags & KRO_ERRFLAG_ERRNO_TEXT) != 0) {
    CopySystemMessage(errnoValue, record->text, sizeof record->text);
  } else if ((flags & KRO_ERRFLAG_LASTERROR) != 0) {
    BoundedCopy(record->text, "Lasterror", sizeof record->text);
  } else if ((flags & KRO_ERRFLAG_SYSTEM_TEXT) != 0 && (flags & (0x08 | 0x20)) != 0) {
    const auto code = static_cast<int32_t>(reinterpret_cast<intptr_t>(context));
    CopySystemMessage(code, record->text, sizeof record->text);
  }
  errno = savedErrno;
  return 0;
}
