// The classes of octets that the readers of PEM and Base64 text tell apart,
// one table for all of them: a line is looked at once, its octets' classes
// OR-ed together, and only a line of more than Base64 is looked at again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace krohost {

namespace octet_class {

inline constexpr uint8_t kBase64 = 0x01;  // A-Z, a-z, 0-9, "+", "/"
inline constexpr uint8_t kPad = 0x02;     // "="
inline constexpr uint8_t kBlank = 0x04;   // space, tab, CR
inline constexpr uint8_t kNoText = 0x08;  // 01-08, 0B, 0C, 0E-1F, 7F: no text holds these
inline constexpr uint8_t kDash = 0x10;    // "-", which every PEM marker starts with
inline constexpr uint8_t kZero = 0x20;    // 00
inline constexpr uint8_t kOther = 0x40;   // any other octet (a line feed never reaches here)

inline constexpr std::array<uint8_t, 256> kTable = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    uint8_t kind = kOther;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
        c == '/') {
      kind = kBase64;
    } else if (c == '=') {
      kind = kPad;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      kind = kBlank;
    } else if (c == '-') {
      kind = kDash;
    } else if (c == 0) {
      kind = kZero;
    } else if ((c >= 0x01 && c <= 0x1F && c != '\n') || c == 0x7F) {
      kind = kNoText;
    }
    table[static_cast<size_t>(c)] = kind;
  }
  return table;
}();

inline uint8_t Of(char c) { return kTable[static_cast<unsigned char>(c)]; }

// The classes of every octet of `line`, OR-ed.
inline uint8_t OfLine(std::string_view line) {
  uint8_t classes = 0;
  for (const char c : line) classes |= Of(c);
  return classes;
}

}  // namespace octet_class

}  // namespace krohost
