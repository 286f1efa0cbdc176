// What a module's slot hands out in malloc'd buffers, copied into the host's
// strings. Every buffer is freed whatever happens, a copy that fails for
// want of memory (std::bad_alloc) included.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/export/byte_string.h"

namespace krohost {

// A buffer freed when it goes out of scope; for slots that hand out several.
struct FreeBuffer {
  void operator()(void* buffer) const { std::free(buffer); }
};
using HeldBuffer = std::unique_ptr<void, FreeBuffer>;

// The `length` bytes of `buffer`: none for a NULL buffer or a length below 1.
// CopyBytes leaves the buffer alone; TakeBytes frees it.
std::string CopyBytes(const void* buffer, int32_t length);
std::string TakeBytes(void* buffer, int32_t length);

// The bytes of each of `count` items (as TakeBytes), the array freed too.
std::vector<std::string> TakeByteStrings(ByteString* items, int32_t count);

// Frees each of `count` items' bytes and the array, for a list not taken.
void FreeByteStrings(ByteString* items, int32_t count);

// The texts of each of `count` tuples; a NULL text as nullopt.
std::vector<std::vector<std::optional<std::string>>> TakeTextTuples(TextTuple* tuples,
                                                                    int32_t count);

}  // namespace krohost
