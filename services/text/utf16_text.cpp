#include "services/text/utf16_text.h"

#include <new>

namespace kroServices {
namespace {

void AppendCodePoint(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

kroStatus Utf16ToUtf8String(const uint16_t* text, std::string& out) {
  if (text == nullptr) return KRO_E_INVALID_ARG;
  std::string result;
  try {
    for (size_t i = 0; text[i] != 0; ++i) {
      const uint32_t unit = text[i];
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        const uint32_t next = text[i + 1];
        if (next < 0xDC00 || next > 0xDFFF) throw Utf16Error();
        AppendCodePoint(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), result);
        ++i;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        throw Utf16Error();
      } else {
        AppendCodePoint(unit, result);
      }
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    return KRO_E_NOT_INITIALISED;
  }
  out = std::move(result);
  return KRO_OK;
}

}  // namespace kroServices
