/*
 * Records errno values in the calling thread's ErrorRecord and reads a code back, choosing the
 * field by flag in turn: errno, system code, context, else errno.
 */
#include "platform/files/thread_error_code.h"

#include "kernel/runtime/error_record.h"

int32_t GetThreadErrorCode() {
  const ErrorRecord* record = GetThreadErrorRecord();
  if ((record->flags & KRO_ERRFLAG_ERRNO_TEXT) != 0) return record->errnoValue;
  if ((record->flags & KRO_ERRFLAG_LASTERROR) != 0) return record->systemCode;
  if ((record->flags & KRO_ERRFLAG_SYSTEM_TEXT) != 0) {
    return static_cast<int32_t>(record->context);
  }
  return record->errnoValue;
}

void RecordErrno(int errorNumber) {
  SetThreadError(errorNumber, errorNumber, nullptr, KRO_ERRFLAG_ERRNO_TEXT);
}
