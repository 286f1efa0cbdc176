// Text made safe inside an XML attribute value or element text: the one
// escaper of the system's XML outputs. & < > " always become entity
// references; each output states in XmlEscapeRules what else it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/core/utf8_append.h"
#include "kernel/core/utf8_decode.h"

namespace Krnl {

// A character XML 1.0 can carry: TAB, LF, CR, U+0020..U+D7FF,
// U+E000..U+FFFD, U+10000..U+10FFFF.
inline bool IsXmlChar(uint32_t cp) {
  if (cp < 0x20) return cp == 0x09 || cp == 0x0A || cp == 0x0D;
  if (cp >= 0xD800 && cp <= 0xDFFF) return false;
  if (cp == 0xFFFE || cp == 0xFFFF) return false;
  return cp <= 0x10FFFF;
}

struct XmlEscapeRules {
  // "'" as &apos;.
  bool apostrophe = false;
  // TAB, LF and CR as character references (attribute normalisation would
  // otherwise turn them into blanks).
  bool whitespaceReferences = false;
  // Every control character (C0 with TAB, LF and CR, DEL, C1) counts as one
  // XML cannot carry.
  bool noControls = false;
  // What a character XML cannot carry becomes.
  uint32_t unfit = 0xFFFD;
  // A byte outside a well-formed UTF-8 sequence is a Latin-1 character;
  // otherwise it is unfit.
  bool latin1Bytes = false;
  // An "&" that starts a well-formed entity or character reference of a
  // legal XML character is kept (for text whose markup is escaped already).
  bool keepReferences = false;
};

// Length of a well-formed reference of a legal character starting with the
// "&" at `pos`, 0 when there is none.
inline size_t XmlReferenceLength(std::string_view s, size_t pos) {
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

// Appends the character `cp` escaped by `rules`.
inline void AppendXmlEscaped(std::string& out, uint32_t cp, const XmlEscapeRules& rules) {
  switch (cp) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\'':
      if (rules.apostrophe) { out += "&apos;"; return; }
      break;
    case '\t':
    case '\n':
    case '\r':
      if (rules.whitespaceReferences) {
        out += cp == '\t' ? "&#9;" : cp == '\n' ? "&#10;" : "&#13;";
        return;
      }
      break;
    default: break;
  }
  const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
  AppendUtf8(out, IsXmlChar(cp) && !(rules.noControls && control) ? cp : rules.unfit);
}

// The UTF-8 text `in` escaped by `rules`.
inline std::string XmlEscape(std::string_view in, const XmlEscapeRules& rules) {
  std::string out;
  out.reserve(in.size());
  size_t pos = 0;
  while (pos < in.size()) {
    uint32_t cp = 0;
    size_t len = DecodeUtf8At(in, pos, cp);
    if (len == 0) {
      cp = rules.latin1Bytes ? static_cast<uint8_t>(in[pos]) : rules.unfit;
      len = 1;
    }
    if (cp == '&' && rules.keepReferences) {
      const size_t ref = XmlReferenceLength(in, pos);
      if (ref != 0) {
        out.append(in.substr(pos, ref));
        pos += ref;
        continue;
      }
    }
    AppendXmlEscaped(out, cp, rules);
    pos += len;
  }
  return out;
}

}  // namespace Krnl
