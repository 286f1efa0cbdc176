// Decimal text of a big-endian two's-complement integer of any length (the
// content octets of a DER INTEGER). The one conversion the serial number
// outputs share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Krnl {

// "-" before a negative value, no other sign, no leading zeros; empty
// octets are 0. The cost grows with the square of the length: callers cap
// what they take from outside.
inline std::string SignedOctetsToDecimal(std::string_view octets) {
  if (octets.empty()) return "0";
  const bool negative = static_cast<uint8_t>(octets[0]) >= 0x80;
  if (octets.size() <= 8) {
    uint64_t bits = negative ? ~uint64_t{0} : 0;
    for (char c : octets) bits = (bits << 8) | static_cast<uint8_t>(c);
    return std::to_string(static_cast<int64_t>(bits));
  }
  // The magnitude as 32-bit limbs, most significant first.
  const size_t n = octets.size();
  std::vector<uint32_t> limbs((n + 3) / 4, 0);
  for (size_t i = 0; i < n; ++i) {
    auto b = static_cast<uint8_t>(octets[i]);
    if (negative) b = static_cast<uint8_t>(~b);  // two's complement: invert, then add one
    const size_t fromEnd = n - 1 - i;
    limbs[limbs.size() - 1 - fromEnd / 4] |= uint32_t{b} << (8 * (fromEnd % 4));
  }
  if (negative) {
    for (size_t i = limbs.size(); i-- > 0;) {
      if (++limbs[i] != 0) break;
    }
  }
  // Repeated division by 10^9; the remainders are the nine-digit groups,
  // least significant first.
  std::vector<uint32_t> groups;
  size_t first = 0;
  while (true) {
    while (first < limbs.size() && limbs[first] == 0) ++first;
    if (first == limbs.size()) break;
    uint64_t rem = 0;
    for (size_t i = first; i < limbs.size(); ++i) {
      const uint64_t v = (rem << 32) | limbs[i];
      limbs[i] = static_cast<uint32_t>(v / 1000000000u);
      rem = v % 1000000000u;
    }
    groups.push_back(static_cast<uint32_t>(rem));
  }
  if (groups.empty()) return "0";
  std::string text = negative ? "-" : "";
  text += std::to_string(groups.back());
  for (size_t i = groups.size() - 1; i-- > 0;) {
    const std::string group = std::to_string(groups[i]);
    text.append(9 - group.size(), '0');
    text += group;
  }
  return text;
}

}  // namespace Krnl
