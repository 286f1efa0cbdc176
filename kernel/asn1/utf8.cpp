#include "kernel/asn1/utf8.h"

namespace Krnl {

size_t DecodeUtf8At(std::string_view s, size_t pos, uint32_t& cp) {
  if (pos >= s.size()) return 0;
  const auto b0 = static_cast<unsigned char>(s[pos]);
  size_t len;
  uint32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() - pos < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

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
    const size_t len = DecodeUtf8At(s, pos, cp);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

bool IsXmlChar(uint32_t cp) {
  if (cp < 0x20) return cp == 0x09 || cp == 0x0A || cp == 0x0D;
  if (cp >= 0xD800 && cp <= 0xDFFF) return false;
  if (cp == 0xFFFE || cp == 0xFFFF) return false;
  return cp <= 0x10FFFF;
}

}  // namespace Krnl
