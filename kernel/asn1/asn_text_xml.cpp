#include "kernel/asn1/asn_text_xml.h"

#include <vector>

#include "kernel/asn1/tags.h"

namespace Krnl {
namespace {

using asn1::kTagBmpString;
using asn1::kTagUniversalString;
using asn1::kTagUtf8String;
constexpr uint32_t kReplacement = 0xFFFD;

// One character of the text, or a fixed entity written as it is.
struct Unit {
  uint32_t cp;
  const char* literal = nullptr;
};

// Code points of Windows-1252 bytes 0x80..0x9F; 0 where the code page has none.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void DecodeUtf8(const std::string& in, std::vector<Unit>& units) {
  const auto* s = reinterpret_cast<const uint8_t*>(in.data());
  const size_t n = in.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t b = s[i];
    uint32_t cp = 0;
    size_t extra = 0;
    uint32_t min = 0;
    if (b < 0x80) {
      units.push_back({b});
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      cp = b & 0x1F;
      extra = 1;
      min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      cp = b & 0x0F;
      extra = 2;
      min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      cp = b & 0x07;
      extra = 3;
      min = 0x10000;
    } else {
      units.push_back({kReplacement});
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k <= extra && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k) {
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (k <= extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      units.push_back({kReplacement});
      ++i;  // resynchronise on the next byte
      continue;
    }
    units.push_back({cp});
    i += extra + 1;
  }
}

void DecodeUtf16Be(const std::string& in, std::vector<Unit>& units) {
  const auto* s = reinterpret_cast<const uint8_t*>(in.data());
  const size_t pairs = in.size() / 2;
  for (size_t i = 0; i < pairs; ++i) {
    const uint32_t u = (uint32_t{s[2 * i]} << 8) | s[2 * i + 1];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < pairs) {
      const uint32_t low = (uint32_t{s[2 * i + 2]} << 8) | s[2 * i + 3];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        units.push_back({0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)});
        ++i;
        continue;
      }
    }
    units.push_back({u >= 0xD800 && u <= 0xDFFF ? kReplacement : u});
  }
  if (in.size() % 2 != 0) units.push_back({kReplacement});
}

void DecodeUtf32Be(const std::string& in, std::vector<Unit>& units) {
  const auto* s = reinterpret_cast<const uint8_t*>(in.data());
  const size_t quads = in.size() / 4;
  for (size_t i = 0; i < quads; ++i) {
    const uint32_t u = (uint32_t{s[4 * i]} << 24) | (uint32_t{s[4 * i + 1]} << 16) |
                       (uint32_t{s[4 * i + 2]} << 8) | s[4 * i + 3];
    units.push_back({u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u});
  }
  if (in.size() % 4 != 0) units.push_back({kReplacement});
}

// 8-bit string types: Windows-1252, with the entities and the T.61
// diaeresis of the display table.
void DecodeEightBit(const std::string& in, std::vector<Unit>& units) {
  const auto* s = reinterpret_cast<const uint8_t*>(in.data());
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = s[i];
    switch (b) {
      case 0x92: units.push_back({0x27, "&apos;"}); continue;
      case 0xA9: units.push_back({0xA9, "&#169;"}); continue;
      case 0xB4: units.push_back({0xB4, "&#180;"}); continue;
      case 0xB5: units.push_back({0xB5, "&#181;"}); continue;
      case 0xC8: {
        // T.61 non-spacing diaeresis before a, o, u: the umlaut.
        if (i + 1 < n) {
          const char next = static_cast<char>(s[i + 1]);
          uint32_t umlaut = 0;
          switch (next) {
            case 'a': umlaut = 0xE4; break;
            case 'A': umlaut = 0xC4; break;
            case 'o': umlaut = 0xF6; break;
            case 'O': umlaut = 0xD6; break;
            case 'u': umlaut = 0xFC; break;
            case 'U': umlaut = 0xDC; break;
            default: break;
          }
          if (umlaut != 0) {
            units.push_back({umlaut});
            ++i;
            continue;
          }
        }
        units.push_back({0xA8});  // a diaeresis on nothing: the spacing one
        continue;
      }
      default: break;
    }
    if (b >= 0x80 && b <= 0x9F) {
      const uint32_t cp = kCp1252High[b - 0x80];
      units.push_back({cp != 0 ? cp : kReplacement});
    } else {
      units.push_back({b});
    }
  }
}

// XML 1.0 Char: #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF]
bool IsXmlChar(uint32_t cp) {
  if (cp < 0x20) return cp == 0x9 || cp == 0xA || cp == 0xD;
  if (cp >= 0xD800 && cp <= 0xDFFF) return false;
  return cp != 0xFFFE && cp != 0xFFFF && cp <= 0x10FFFF;
}

void AppendUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendUnit(const Unit& unit, std::string& out) {
  if (unit.literal != nullptr) {
    out += unit.literal;
    return;
  }
  switch (unit.cp) {
    case '&': out += "&amp;"; return;
    case '"': out += "&quot;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    default: break;
  }
  AppendUtf8(IsXmlChar(unit.cp) ? unit.cp : kReplacement, out);
}

}  // namespace

kroStatus AsnTextToXml(uint16_t tag, const std::string& content, std::string& out) {
  if (content.empty()) return KRO_E_INVALID_ARG;
  std::vector<Unit> units;
  units.reserve(content.size());
  switch (tag) {
    case kTagUtf8String: DecodeUtf8(content, units); break;
    case kTagBmpString: DecodeUtf16Be(content, units); break;
    case kTagUniversalString: DecodeUtf32Be(content, units); break;
    default: DecodeEightBit(content, units); break;
  }
  out.clear();
  // Leading and trailing blanks are dropped; a run of blanks becomes one.
  bool blankPending = false;
  for (const Unit& unit : units) {
    if (unit.literal == nullptr && unit.cp == ' ') {
      blankPending = !out.empty();
      continue;
    }
    if (blankPending) out.push_back(' ');
    blankPending = false;
    AppendUnit(unit, out);
  }
  return KRO_OK;
}

}  // namespace Krnl
