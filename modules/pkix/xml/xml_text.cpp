#include "modules/pkix/xml/xml_text.h"

#include <cstdint>

#include "kernel/asn1/utf8.h"

namespace x509 {
namespace {

using Krnl::AppendUtf8;
using Krnl::IsXmlChar;

// Length of a well-formed reference of a legal character starting with the
// "&" at `pos`, 0 when there is none.
size_t ReferenceLength(std::string_view s, size_t pos) {
  const size_t semi = s.find(';', pos + 1);
  if (semi == std::string_view::npos || semi - pos > 12) return 0;
  const std::string_view body = s.substr(pos + 1, semi - pos - 1);
  if (body == "amp" || body == "lt" || body == "gt" || body == "quot" || body == "apos") {
    return body.size() + 2;
  }
  if (body.size() < 2 || body[0] != '#') return 0;
  uint32_t value = 0;
  const bool hex = body[1] == 'x';
  const std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  for (char c : digits) {
    uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      d = static_cast<uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      d = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return 0;
    }
    value = value * (hex ? 16 : 10) + d;
    if (value > 0x10FFFF) return 0;
  }
  return IsXmlChar(value) ? body.size() + 2 : 0;
}

std::string Escape(std::string_view in, bool keepReferences) {
  std::string out;
  out.reserve(in.size());
  size_t pos = 0;
  while (pos < in.size()) {
    uint32_t cp;
    size_t len = Krnl::DecodeUtf8At(in, pos, cp);
    if (len == 0) {
      cp = 0xFFFD;
      len = 1;
    }
    switch (cp) {
      case '&': {
        const size_t ref = keepReferences ? ReferenceLength(in, pos) : 0;
        if (ref != 0) {
          out.append(in.substr(pos, ref));
          len = ref;
        } else {
          out += "&amp;";
        }
        break;
      }
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        AppendUtf8(out, IsXmlChar(cp) ? cp : 0xFFFD);
        break;
    }
    pos += len;
  }
  return out;
}

}  // namespace

std::string XmlEscapeText(std::string_view raw) { return Escape(raw, false); }

std::string XmlSafeDisplay(std::string_view display) { return Escape(display, true); }

}  // namespace x509
