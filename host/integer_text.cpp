#include "host/integer_text.h"

#include <cstdint>
#include <vector>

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
  content.remove_prefix(content.size() - IntegerValueSize(content));
  if (content.empty()) return {};
  const bool negative = (static_cast<uint8_t>(content[0]) & 0x80) != 0;
  // The magnitude in 32-bit words, most significant first. A negative
  // value's magnitude is its octets inverted, plus one; it fits the
  // octets (at most 2^(8n-1) in n octets).
  std::vector<uint32_t> words((content.size() + 3) / 4, 0);
  for (size_t i = 0; i < content.size(); ++i) {
    uint8_t octet = static_cast<uint8_t>(content[content.size() - 1 - i]);
    if (negative) octet = static_cast<uint8_t>(~octet);
    words[words.size() - 1 - i / 4] |= uint32_t{octet} << (8 * (i % 4));
  }
  if (negative) {
    for (size_t i = words.size(); i-- > 0;) {
      if (++words[i] != 0) break;
    }
  }
  // Nine decimal digits at a time, least significant first, by long
  // division of the words that are left by 10^9.
  constexpr uint32_t kChunk = 1000000000;
  std::string digits;
  digits.reserve(content.size() * 5 / 2 + 2);
  size_t first = 0;
  while (first < words.size() && words[first] == 0) ++first;
  while (first < words.size()) {
    uint64_t rest = 0;
    for (size_t i = first; i < words.size(); ++i) {
      const uint64_t current = (rest << 32) | words[i];
      words[i] = static_cast<uint32_t>(current / kChunk);
      rest = current % kChunk;
    }
    while (first < words.size() && words[first] == 0) ++first;
    // A chunk below the most significant one keeps its leading zeros.
    const bool last = first == words.size();
    for (int k = 0; k < 9 && (!last || rest != 0); ++k) {
      digits.push_back(static_cast<char>('0' + rest % 10));
      rest /= 10;
    }
  }
  if (digits.empty()) digits.push_back('0');
  if (negative) digits.push_back('-');
  return std::string(digits.rbegin(), digits.rend());
}

}  // namespace krohost
