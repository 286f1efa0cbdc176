// The calling thread's last failure, kept per thread and per module so a
// function can return a plain result and leave the details here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ErrorRecord {
  int32_t errnoValue;
  int32_t systemCode;
  intptr_t context;
  uint32_t flags;
  char text[1024];
};

// Flags handed to SetThreadError.
inline constexpr uint32_t KRO_ERRFLAG_ERRNO_TEXT = 0x1;   // text from strerror(errnoValue)
inline constexpr uint32_t KRO_ERRFLAG_LASTERROR = 0x2;    // text "Lasterror"
inline constexpr uint32_t KRO_ERRFLAG_SYSTEM_TEXT = 0x4;  // with 0x08 or 0x20: text of `context`
inline constexpr uint32_t KRO_ERRFLAG_SILENT = 0x400;     // record nothing
inline constexpr uint32_t KRO_ERRFLAG_SHARED = 0x800;     // marks the shared fallback record

// Never NULL: falls back to the module's shared static record (flag 0x800)
// when no per-thread record can be had.
ErrorRecord* GetThreadErrorRecord();

// Fills the calling thread's record; callers ignore the result (always 0).
int SetThreadError(int32_t errnoValue, int32_t systemCode, const void* context,
                   uint32_t flags);

// The system's message text for an error code.
std::string FormatSystemMessage(int32_t code);

// Copies at most size - 1 characters, always terminating when size > 0, and
// returns the length of the whole source.
size_t BoundedCopy(char* destination, const char* source, size_t size);
