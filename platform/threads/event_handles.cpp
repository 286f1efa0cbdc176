/*
 * Wraps the system event calls: each wrapper checks the handle pointer, turns a failure into an
 * error code and records it with the thread error recorder.
 */
#include "platform/threads/event_handles.h"

#include <cerrno>

#include "kernel/runtime/error_record.h"

namespace {

int Record(int code) {
  SetThreadError(errno, code, nullptr, 2);
  return code;
}

}  // namespace

int CreateAutoEvent(SysEvent** handle) {
  if (handle == nullptr) return Record(EINVAL);
  *handle = SysEventCreate(false, false);
  // A create failure that left errno at 0 is reported as ENOMEM.
  return *handle != nullptr ? 0 : Record(errno != 0 ? errno : ENOMEM);
}

int CloseEventHandle(SysEvent** handle) {
  if (handle == nullptr || *handle == nullptr) return Record(EINVAL);
  const int rc = SysEventClose(*handle);
  *handle = nullptr;
  return rc == 0 ? 0 : Record(rc);
}

int SignalEventHandle(SysEvent** handle) {
  if (handle == nullptr) return Record(EINVAL);
  const int rc = SysEventSet(*handle);
  return rc == 0 ? 0 : Record(rc);
}

uint32_t WaitEventHandle(SysEvent** handle) {
  if (handle == nullptr) return static_cast<uint32_t>(Record(EINVAL));
  const uint32_t result = SysEventWait(*handle, KRO_INFINITE);
  if (result != 0) SetThreadError(errno, static_cast<int32_t>(result), nullptr, 2);
  return result;
}
