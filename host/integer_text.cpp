#include "host/integer_text.h"

#include <cstdint>

#include "kernel/core/decimal_text.h"

namespace krohost {

size_t IntegerValueSize(std::string_view content) {
  size_t skip = 0;
  while (skip + 1 < content.size()) {
    const auto first = static_cast<uint8_t>(content[skip]);
    const bool nextTopBit = (static_cast<uint8_t>(content[skip + 1]) & 0x80) != 0;
    if (!((first == 0x00 && !nextTopBit) || (first == 0xFF && nextTopBit))) break;
    ++skip;
  }
  return content.size() - skip;
}

std::string IntegerText(std::string_view content) {
  // Without its redundant sign octets, so that the conversion's cost is the
  // value's, not the encoding's.
  content.remove_prefix(content.size() - IntegerValueSize(content));
  return content.empty() ? std::string() : Krnl::SignedOctetsToDecimal(content);
}

}  // namespace krohost
