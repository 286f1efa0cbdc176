#include "kernel/asn1/asn_text_xml.h"

#include <vector>

#include "kernel/asn1/tags.h"
#include "kernel/asn1/utf8.h"
#include "kernel/core/xml_escape.h"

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

// UTF-8: each ill-formed byte becomes one U+FFFD and decoding resumes on the
// next byte.
void DecodeUtf8(const std::string& in, std::vector<Unit>& units) {
  size_t i = 0;
  while (i < in.size()) {
    uint32_t cp = 0;
    const size_t length = DecodeUtf8At(in, i, cp);
    if (length == 0) {
      units.push_back({kReplacement});
      ++i;
      continue;
    }
    units.push_back({cp});
    i += length;
  }
}

// UTF-16BE (unitSize 2) or UTF-32BE (4); see DecodeWideAt.
void DecodeWide(const std::string& in, size_t unitSize, std::vector<Unit>& units) {
  uint32_t cp = 0;
  size_t i = 0;
  while (const size_t n = DecodeWideAt(in, i, unitSize, cp)) {
    units.push_back({cp});
    i += n;
  }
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

void AppendUnit(const Unit& unit, std::string& out) {
  if (unit.literal != nullptr) {
    out += unit.literal;
    return;
  }
  AppendXmlEscaped(out, unit.cp, {});
}

}  // namespace

kroStatus AsnTextToXml(uint16_t tag, const std::string& content, std::string& out) {
  if (content.empty()) return KRO_E_INVALID_ARG;
  std::vector<Unit> units;
  units.reserve(content.size());
  switch (tag) {
    case kTagUtf8String: DecodeUtf8(content, units); break;
    case kTagBmpString: DecodeWide(content, 2, units); break;
    case kTagUniversalString: DecodeWide(content, 4, units); break;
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
