/*
 * Escapes bytes for XML in one forward walk. ASCII bytes are checked against the markup characters
 * and the three kept controls, and any other control becomes U+FFFD. A byte of 0x80 or above goes
 * to Utf8SequenceLength: a valid sequence is copied whole, and otherwise that one byte becomes
 * U+FFFD and the walk resumes at the next byte.
 */
#include "modules/x509/model/xml_text.h"

#include <cstdint>

namespace Krnl {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the valid UTF-8 sequence starting at `i`, or 0 when the bytes
// there are not one (overlong forms, surrogates and values above U+10FFFF
// included).
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t b0 = byte(i);
  size_t n = 0;
  uint32_t min = 0;
  uint32_t cp = 0;
  // Lead bytes C0, C1 and F5 to FF fall to the else branch. `min` catches the remaining overlong
  // forms: E0 80 80 decodes to 0, which is below 0x800.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, min = 0x80, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, min = 0x800, cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, min = 0x10000, cp = b0 & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input is refused, for example a lone E2 as the last byte.
  // Because i < size here, the subtraction cannot wrap.
  if (s.size() - i < n) return 0;
  for (size_t k = 1; k < n; ++k) {
    const uint8_t b = byte(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // F4 90 80 80 decodes to 0x110000 and is refused as above the limit. ED A0 80 decodes to 0xD800
  // and is refused as a surrogate.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  // U+FFFE and U+FFFF are not XML characters.
  if (cp == 0xFFFE || cp == 0xFFFF) return 0;
  return n;
}

}  // namespace

void AppendXmlEscaped(std::string& out, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (b < 0x80) {
      switch (b) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
          if (b < 0x20) {
            out += kReplacement;
          } else {
            out += static_cast<char>(b);
          }
      }
      ++i;
      continue;
    }
    const size_t n = Utf8SequenceLength(bytes, i);
    if (n == 0) {
      out += kReplacement;
      // Only the lead byte is replaced. For E2 28, the E2 becomes U+FFFD and the 28 is then
      // emitted as "(".
      ++i;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
}

std::string XmlEscaped(std::string_view bytes) {
  std::string out;
  // The input size is only a starting capacity, because escapes and replacements make the output
  // longer.
  out.reserve(bytes.size());
  AppendXmlEscaped(out, bytes);
  return out;
}

}  // namespace Krnl
