/*
 * Decodes big-endian UTF-16 or UTF-32 one character at a time, joining surrogate pairs and
 * replacing invalid values with U+FFFD; checks UTF-8 by stepping through it with DecodeUtf8At.
 */
#include "kernel/asn1/utf8.h"

namespace Krnl {

size_t DecodeWideAt(std::string_view s, size_t pos, size_t unitSize, uint32_t& cp) {
  if (pos >= s.size()) return 0;
  const size_t left = s.size() - pos;
  if (left < unitSize) {
    cp = 0xFFFD;
    return left;
  }
  const auto octet = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(s[i])); };
  cp = 0;
  for (size_t k = 0; k < unitSize; ++k) cp = (cp << 8) | octet(pos + k);
  size_t length = unitSize;
  // E.g. D8 3D DE 00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  if (unitSize == 2 && cp >= 0xD800 && cp <= 0xDBFF && left >= 4) {
    const uint32_t low = (octet(pos + 2) << 8) | octet(pos + 3);
    if (low >= 0xDC00 && low <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      length = 4;
    }
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  return length;
}

bool IsValidUtf8(std::string_view s) {
  size_t pos = 0;
  while (pos < s.size()) {
    uint32_t cp;
    // A result of 0 counts as malformed, since pos < size rules out the end.
    const size_t len = DecodeUtf8At(s, pos, cp);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

}  // namespace Krnl
