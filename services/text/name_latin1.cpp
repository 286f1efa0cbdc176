#include "services/text/name_latin1.h"

#include <cstdint>

namespace kroServices {
namespace {

// The code point of the UTF-8 sequence at `i` and its length, or -1 (length
// 1) for a malformed one. Overlong forms and surrogates are malformed.
int32_t DecodeOne(const std::string& s, size_t i, size_t& length) {
  const auto at = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t lead = at(i);
  length = 1;
  if (lead < 0x80) return lead;
  size_t n = 0;
  int32_t cp = 0;
  int32_t min = 0;
  if ((lead & 0xE0) == 0xC0) { n = 2; cp = lead & 0x1F; min = 0x80; }
  else if ((lead & 0xF0) == 0xE0) { n = 3; cp = lead & 0x0F; min = 0x800; }
  else if ((lead & 0xF8) == 0xF0) { n = 4; cp = lead & 0x07; min = 0x10000; }
  else return -1;
  if (i + n > s.size()) return -1;
  for (size_t k = 1; k < n; ++k) {
    if ((at(i + k) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (at(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  length = n;
  return cp;
}

}  // namespace

std::string NameToLatin1(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  bool pendingSpace = false;
  for (size_t i = 0; i < utf8.size();) {
    size_t length = 1;
    const int32_t cp = DecodeOne(utf8, i, length);
    i += length;
    if (cp == ' ') {
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out += ' ';
    pendingSpace = false;
    out += cp >= 0 && cp <= 0xFF ? static_cast<char>(cp) : '?';
  }
  return out;
}

}  // namespace kroServices
