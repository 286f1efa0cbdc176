// Hex text of octets: two digits an octet, no separators. The one encoder
// the system's hex outputs share, and the value of one hex digit for the
// readers of hex text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Krnl {

enum class HexCase { kUpper, kLower };

// Writes the hex of `length` octets at `data` to `out[at...]`, which must
// have room for 2 * length characters. The fast path for callers that fill a
// buffer of their own.
inline void WriteHex(const uint8_t* data, size_t length, char* at,
                     HexCase letters = HexCase::kUpper) {
  const char* digits = letters == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (size_t i = 0; i < length; ++i) {
    at[2 * i] = digits[data[i] >> 4];
    at[2 * i + 1] = digits[data[i] & 0x0F];
  }
}

// Replaces `out` with the hex of the octets; `out` keeps its capacity, so a
// reused buffer allocates nothing.
inline void AssignHex(std::string_view octets, std::string& out,
                      HexCase letters = HexCase::kUpper) {
  out.resize(octets.size() * 2);
  WriteHex(reinterpret_cast<const uint8_t*>(octets.data()), octets.size(), out.data(), letters);
}

// The value of a hex digit of either case, -1 for any other character.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

inline std::string HexOf(std::string_view octets, HexCase letters = HexCase::kUpper) {
  std::string out;
  AssignHex(octets, out, letters);
  return out;
}

}  // namespace Krnl
