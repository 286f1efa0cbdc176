#include "platform/text/utf16.h"

#include <cstdint>
#include <cstring>

#include "kernel/core/utf8_append.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(char32_t c, std::vector<char16_t>* out) {
  if (c < 0x10000) {
    out->push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// Decodes one sequence at text[*i] (text[length] is reachable as the end).
// Well-formed sequences follow the Unicode table of UTF-8 byte ranges; on a
// malformed one, the lead byte and the continuation bytes that were still
// valid are consumed together and give one U+FFFD.
char32_t DecodeUtf8(const unsigned char* text, size_t length, size_t* i) {
  const unsigned char lead = text[*i];
  *i += 1;
  if (lead < 0x80) return lead;
  int needed;
  char32_t c;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return kReplacement;
  }
  for (int k = 0; k < needed; ++k) {
    if (*i >= length) return kReplacement;
    const unsigned char next = text[*i];
    if (next < low || next > high) return kReplacement;
    low = 0x80;
    high = 0xBF;
    c = (c << 6) | (next & 0x3F);
    *i += 1;
  }
  return c;
}

}  // namespace

bool Utf8ToWide(const char* text, std::vector<char16_t>* out) {
  if (text == nullptr || out == nullptr) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const size_t length = std::strlen(text);
  out->clear();
  out->reserve(length + 1);
  size_t i = 0;
  while (i < length) AppendUtf16(DecodeUtf8(bytes, length, &i), out);
  out->push_back(u'\0');
  return true;
}

bool WideToUtf8(const char16_t* text, std::string* out) {
  if (text == nullptr || out == nullptr) return false;
  out->clear();
  for (size_t i = 0; text[i] != u'\0'; ++i) {
    const char16_t unit = text[i];
    char32_t c = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const char16_t next = text[i + 1];
      if (next >= 0xDC00 && next <= 0xDFFF) {
        c = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      } else {
        c = kReplacement;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      c = kReplacement;
    }
    Krnl::AppendUtf8(*out, c);
  }
  return true;
}
