/*
 * Copies the bytes that a module's slots hand out in malloc'd buffers into host strings, and frees
 * those buffers. Each Take function first gives its buffer to a local owner: a HeldBuffer, or a
 * Free struct whose destructor frees the buffer. Only then does it copy through CopyBytes. The
 * free therefore runs on return and also when a copy throws std::bad_alloc.
 */
#include "host/module_buffers.h"

namespace krohost {

std::string CopyBytes(const void* buffer, int32_t length) {
  if (buffer == nullptr || length <= 0) return {};
  return std::string(static_cast<const char*>(buffer), static_cast<size_t>(length));
}

std::string TakeBytes(void* buffer, int32_t length) {
  // The owner is made before the copy, so a throwing CopyBytes still frees the buffer as the stack
  // unwinds.
  const HeldBuffer held(buffer);
  return CopyBytes(buffer, length);
}

void FreeByteStrings(ByteString* items, int32_t count) {
  // The NULL test sits in the loop condition, so a NULL array with a positive count frees no
  // items, only the array.
  for (int32_t i = 0; items != nullptr && i < count; ++i) std::free(items[i].bytes);
  std::free(items);
}

std::vector<std::string> TakeByteStrings(ByteString* items, int32_t count) {
  // The owner is declared before `out`, so its destructor frees every item after the copies, or
  // during unwinding if a push_back throws.
  struct Free {
    ByteString* items;
    int32_t count;
    ~Free() { FreeByteStrings(items, count); }
  } release{items, count};
  std::vector<std::string> out;
  for (int32_t i = 0; items != nullptr && i < count; ++i) {
    out.push_back(CopyBytes(items[i].bytes, items[i].length));
  }
  return out;
}

std::vector<std::vector<std::optional<std::string>>> TakeTextTuples(TextTuple* tuples,
                                                                    int32_t count) {
  struct Free {
    TextTuple* tuples;
    int32_t count;
    ~Free() {
      for (int32_t i = 0; tuples != nullptr && i < count; ++i) {
        char** strings = tuples[i].strings;
        for (int32_t k = 0; strings != nullptr && k < tuples[i].count; ++k) std::free(strings[k]);
        std::free(strings);
      }
      std::free(tuples);
    }
  } release{tuples, count};
  std::vector<std::vector<std::optional<std::string>>> out;
  for (int32_t i = 0; tuples != nullptr && i < count; ++i) {
    out.emplace_back();
    char** strings = tuples[i].strings;
    for (int32_t k = 0; strings != nullptr && k < tuples[i].count; ++k) {
      // A NULL text becomes nullopt rather than an empty string, so each text keeps its position
      // in the tuple.
      out.back().push_back(strings[k] != nullptr ? std::optional<std::string>(strings[k])
                                                 : std::nullopt);
    }
  }
  return out;
}

}  // namespace krohost
