#include "kernel/runtime/error_record.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Shared by every thread whenever a per-thread record cannot be had.
ErrorRecord gSharedRecord = {0, 0, 0, KRO_ERRFLAG_SHARED, {0}};

// A thread's record is released when the thread ends; a thread that asks
// again during its own teardown gets the shared record.
enum class SlotState : uint8_t { kEmpty, kLive, kGone };

struct ThreadSlot {
  ErrorRecord* record = nullptr;
  SlotState state = SlotState::kEmpty;
  ~ThreadSlot() {
    std::free(record);
    record = nullptr;
    state = SlotState::kGone;
  }
};

thread_local ThreadSlot tSlot;

}  // namespace

ErrorRecord* GetThreadErrorRecord() {
  ThreadSlot& slot = tSlot;
  if (slot.state == SlotState::kLive) return slot.record;
  if (slot.state == SlotState::kGone) return &gSharedRecord;
  auto* record = static_cast<ErrorRecord*>(std::calloc(1, sizeof(ErrorRecord)));
  if (record == nullptr) return &gSharedRecord;
  slot.record = record;
  slot.state = SlotState::kLive;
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
  char buffer[1024];
  buffer[0] = '\0';
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  return std::string(text != nullptr ? text : buffer);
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
    BoundedCopy(record->text, FormatSystemMessage(errnoValue).c_str(), sizeof record->text);
  } else if ((flags & KRO_ERRFLAG_LASTERROR) != 0) {
    BoundedCopy(record->text, "Lasterror", sizeof record->text);
  } else if ((flags & KRO_ERRFLAG_SYSTEM_TEXT) != 0 && (flags & (0x08 | 0x20)) != 0) {
    const auto code = static_cast<int32_t>(reinterpret_cast<intptr_t>(context));
    BoundedCopy(record->text, FormatSystemMessage(code).c_str(), sizeof record->text);
  }
  errno = savedErrno;
  return 0;
}
