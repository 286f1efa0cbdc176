// Fuzz target of the stream type matcher: load, match twice (the second
// match reuses the kept parse) and release over arbitrary input, in process.
// The code must be one the matcher can give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "modules/type_matcher/facet/type_matcher_slots.h"
#include "modules/type_matcher/match_stream_type.h"

namespace {

bool KnownCode(uint32_t code) {
  switch (code) {
    case 0: case 1: case 0x71: case 0x73: case 0x74: case 0x75: case 0x76: case 0x81:
    case 0x105: case 0x1001: case 0x1002: case 0x1003: case 0x1004: case 0x1005: case 0x1006:
      return true;
    default:
      // Signed data: 0x72 plus flags, which all lie above the low 16 bits.
      return (code & 0xFFFF) == 0x72;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char kEmpty = 0;
  const void* bytes = size > 0 ? static_cast<const void*>(data) : &kEmpty;
  int32_t h = -1;
  if (TypeMatchLoad(bytes, static_cast<int32_t>(size), &h) != KRO_OK) std::abort();
  int32_t first = -1;
  int32_t second = -1;
  if (TypeMatchMatch(h, &first) != KRO_OK || TypeMatchMatch(h, &second) != KRO_OK) std::abort();
  if (first != second || !KnownCode(static_cast<uint32_t>(first))) std::abort();
  TypeMatchRelease(h);
  return 0;
}
