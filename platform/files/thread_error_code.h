// Reads back the code kept in the calling thread's ErrorRecord.
#pragma once

#include <cstdint>

// The errno value when the record's flags have 0x1, else the system code when
// they have 0x2, else the context word when they have 0x4, else the errno value.
int32_t GetThreadErrorCode();

// Records `errorNumber` (an errno value) with its message text, as every file
// function here does for a failed system call. The same value goes into the
// system-code word: Linux has no second error code.
void RecordErrno(int errorNumber);
