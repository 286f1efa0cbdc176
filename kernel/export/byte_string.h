// C records of the results a module hands to its host. Every buffer they point
// to is a separate malloc'd copy that the caller releases with free.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// One byte string: a copy without terminator, or {0, NULL} when empty.
struct ByteString {
  int32_t length;
  unsigned char* bytes;
};

// A caller-owned record holding `count` ByteStrings.
struct ByteStringList {
  int32_t count;
  ByteString* items;
};

// A list of texts: `count` pointers to NUL-terminated copies, NULL where an
// entry has no text.
struct TextTuple {
  int32_t count;
  char** strings;
};

}  // extern "C"

// The 32-bit layout the host shares; on 64-bit the pointers are naturally
// aligned after the count.
#if INTPTR_MAX == INT32_MAX
static_assert(offsetof(ByteString, length) == 0 && offsetof(ByteString, bytes) == 4);
static_assert(sizeof(ByteString) == 8);
static_assert(offsetof(ByteStringList, count) == 0 && offsetof(ByteStringList, items) == 4);
static_assert(sizeof(ByteStringList) == 8);
static_assert(offsetof(TextTuple, count) == 0 && offsetof(TextTuple, strings) == 4);
static_assert(sizeof(TextTuple) == 8);
#endif
