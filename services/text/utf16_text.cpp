/*
 * Converts 0-terminated UTF-16 units to UTF-8 in one pass into a local string, so out changes only
 * when the whole text converts.
 */
#include "services/text/utf16_text.h"

#include <new>

#include "kernel/core/utf8_append.h"

namespace kroServices {

kroStatus Utf16ToUtf8String(const uint16_t* text, std::string& out) {
  if (text == nullptr) return KRO_E_INVALID_ARG;
  std::string result;
  try {
    for (size_t i = 0; text[i] != 0; ++i) {
      const uint32_t unit = text[i];
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        // A high surrogate right before the terminator reads 0 here and throws.
        const uint32_t next = text[i + 1];
        if (next < 0xDC00 || next > 0xDFFF) throw Utf16Error();
        // D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        Krnl::AppendUtf8(result, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        throw Utf16Error();
      } else {
        Krnl::AppendUtf8(result, unit);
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
