/*
 * Compares byte strings as unsigned values, optionally folding each byte before the comparison.
 * All three entry points reduce to one length-bounded loop, and when one text is a prefix of the
 * other the shorter one sorts first. The wrappers settle NULL pointers before strlen is taken.
 */
#include "platform/text/string_compare.h"

#include <cstddef>
#include <cstring>

namespace {

// The folded value of text[i]; the UTF-8 rule looks at the byte before it.
unsigned char FoldAt(const unsigned char* text, size_t i) {
  const unsigned char c = text[i];
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  if (c == 0xC4 || c == 0xD6 || c == 0xDC) return static_cast<unsigned char>(c + 0x20);
  // A continuation byte folds only after the lead 0xC3 in its own text, so 0x84 inside any other
  // sequence stays as it is.
  if ((c == 0x84 || c == 0x96 || c == 0x9C) && i > 0 && text[i - 1] == 0xC3) {
    return static_cast<unsigned char>(c + 0x20);
  }
  return c;
}

int32_t CompareBytes(const char* a, size_t aLength, const char* b, size_t bLength,
                     bool ignoreCase) {
  const auto* ua = reinterpret_cast<const unsigned char*>(a);
  const auto* ub = reinterpret_cast<const unsigned char*>(b);
  const size_t common = aLength < bLength ? aLength : bLength;
  for (size_t i = 0; i < common; ++i) {
    const unsigned char ca = ignoreCase ? FoldAt(ua, i) : ua[i];
    const unsigned char cb = ignoreCase ? FoldAt(ub, i) : ub[i];
    // Example: "ab" against "AC" with folding compares 'b' (0x62) to 'c' (0x63) and returns -1.
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (aLength == bLength) return 0;
  return aLength < bLength ? -1 : 1;
}

}  // namespace

int32_t CompareCStrings(const char* a, const char* b, bool ignoreCase) {
  if (a == nullptr) return b == nullptr ? 0 : -1;
  if (b == nullptr) return 1;
  return CompareBytes(a, std::strlen(a), b, std::strlen(b), ignoreCase);
}

int32_t CompareStrings(const std::string& a, const std::string& b, bool ignoreCase) {
  return CompareBytes(a.data(), a.size(), b.data(), b.size(), ignoreCase);
}

int32_t CompareStringToC(const std::string& a, const char* b, bool ignoreCase) {
  if (b == nullptr) return 1;
  return CompareBytes(a.data(), a.size(), b, std::strlen(b), ignoreCase);
}
