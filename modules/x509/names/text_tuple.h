// TextTuple: the C form of one entry of a name or text list handed to the
// host (count strings, each a malloc'd NUL-terminated copy or NULL where
// there is no text). The caller frees every string, each `strings` array
// and the outer array with free().
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct TextTuple {
  int32_t count;
  char** strings;
};

}  // extern "C"

#if defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 4
static_assert(offsetof(TextTuple, count) == 0);
static_assert(offsetof(TextTuple, strings) == 4);
static_assert(sizeof(TextTuple) == 8);
#endif
