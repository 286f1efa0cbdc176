/*
 * Byte-level probes for the stream type matcher: fixed header checks for PDF, XML, TIFF and ZIP, a
 * UTF-8 validity walk, and a printable-text ratio. Each probe is a pure function of the view it is
 * given.
 */
#include "modules/type_matcher/stream_probes.h"

#include <cstdint>

namespace typematch {

namespace {

uint8_t At(std::string_view bytes, size_t i) { return static_cast<uint8_t>(bytes[i]); }

// Continuation bytes have the form 10xxxxxx.
bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Whether the complete sequence of `n` bytes at `p` is a valid encoding.
bool ValidSequence(std::string_view s, size_t n) {
  // Continuation bytes are checked first. Then the lead and second byte rule out forms the lead
  // mask alone allows, for example C0 80 (overlong) or ED A0 80 (surrogate).
  for (size_t i = 1; i < n; ++i) {
    if (!IsContinuation(At(s, i))) return false;
  }
  const uint8_t lead = At(s, 0);
  const uint8_t second = At(s, 1);
  switch (n) {
    case 2:
      return lead != 0xC0 && lead != 0xC1;  // overlong
    case 3:
      if (lead == 0xE0 && second < 0xA0) return false;   // overlong
      if (lead == 0xED && second >= 0xA0) return false;  // surrogates
      if (lead == 0xEF && second == 0xBF && (At(s, 2) == 0xBE || At(s, 2) == 0xBF)) {
        return false;  // U+FFFE, U+FFFF
      }
      return true;
    default:
      if (lead == 0xF0 && second < 0x90) return false;  // overlong
      if (lead == 0xF4 && second > 0x8F) return false;  // above U+10FFFF
      // Leads F5 to F7 pass the mask test in LooksLikeUtf8 but are rejected here.
      return lead <= 0xF4;
  }
}

}  // namespace

bool IsPdfHeader(std::string_view bytes) {
  return bytes.substr(0, 16).find("%PDF") != std::string_view::npos;
}

bool IsXmlHeader(std::string_view bytes) { return bytes.substr(0, 4) == "<?xm"; }

bool IsTiffHeader(std::string_view bytes) {
  using namespace std::literals;
  const std::string_view head = bytes.substr(0, 4);
  // The sv literals keep the embedded zero byte; a plain C-string comparison would stop at it.
  return head == "II\x2A\x00"sv || head == "MM\x00\x2A"sv;
}

bool IsZipHeader(std::string_view bytes) {
  return bytes.size() > 3 && bytes[0] == 'P' && bytes[1] == 'K' && At(bytes, 2) < 0x20 &&
         At(bytes, 3) < 0x20;
}

bool LooksLikeUtf8(std::string_view bytes) {
  bool seen = false;
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t b = At(bytes, i);
    // ASCII bytes neither set seen nor fail, so pure ASCII input returns false.
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t n = 0;
    if ((b & 0xE0) == 0xC0) {
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      n = 4;
    } else {
      return false;  // continuation byte in lead position, or F8-FF
    }
    if (bytes.size() - i < n) break;  // cut off by the end: not examined
    // An invalid sequence is stepped over by its full length without setting seen. Example: C3 A9
    // sets seen, so "caf" followed by C3 A9 returns true.
    if (ValidSequence(bytes.substr(i, n), n)) seen = true;
    i += n;
  }
  return seen;
}

bool IsMostlyText(std::string_view bytes) {
  const size_t n = bytes.size() < kMostlyTextCap ? bytes.size() : kMostlyTextCap;
  size_t count = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = At(bytes, i);
    switch (b) {
      case 0x09: case 0x0A: case 0x0D:
      // DOS code page umlauts and C cedilla.
      case 0x80: case 0x81: case 0x84: case 0x8E: case 0x94: case 0x99: case 0x9A:
      // Latin-1 umlauts.
      case 0xC4: case 0xD6: case 0xDC: case 0xE4: case 0xF6: case 0xFC:
        ++count;
        break;
      default:
        if (b >= 0x20 && b <= 0x7E) ++count;
        break;
    }
  }
  // The threshold uses integer division: n = 10 needs 8 bytes, and n = 7 needs 5 (56/10). With n =
  // 0 the threshold is 0, so empty input returns true.
  return count >= (n * 8) / 10;
}

}  // namespace typematch
