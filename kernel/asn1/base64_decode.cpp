/*
 * Decodes Base64 through a Base64Decoder whose group_ and held_ carry an unfinished group from one
 * Feed call to the next, and Finish then writes out two or three leftover sextets. While no group
 * is open, Feed converts four alphabet characters at a time; otherwise it takes one character at a
 * time and skips any whose value is -1. AppendBase64Decoded and DecodeBase64InPlace each run Feed
 * and then Finish once, on a buffer sized by MaxOctets or on the input's own buffer.
 */
#include "kernel/asn1/base64_decode.h"

#include <array>
#include <functional>

namespace Krnl {
namespace {

// The value of each character, -1 outside the alphabet.
constexpr std::array<int8_t, 256> kValues = [] {
  std::array<int8_t, 256> values{};
  values.fill(-1);
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; i < kAlphabet.size(); ++i) {
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  }
  return values;
}();

char* PutGroup(uint32_t group, char* at) {
  at[0] = static_cast<char>(group >> 16);
  at[1] = static_cast<char>(group >> 8);
  at[2] = static_cast<char>(group);
  return at + 3;
}

}  // namespace

char* Base64Decoder::Feed(std::string_view piece, char* at) {
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
  const unsigned char* const end = p + piece.size();
  while (p != end) {
    if (held_ == 0) {
      // Whole groups of four alphabet characters, the common case. All four
      // are read before anything is written (the in-place form).
      while (end - p >= 4) {
        const int a = kValues[p[0]];
        const int b = kValues[p[1]];
        const int c = kValues[p[2]];
        const int d = kValues[p[3]];
        // A negative value in any of the four sets the sign bit of the OR, so a single test sends
        // this group, and every character after it, to the one-by-one path below.
        if ((a | b | c | d) < 0) break;
        at = PutGroup(static_cast<uint32_t>(a << 18 | b << 12 | c << 6 | d), at);
        p += 4;
      }
      if (p == end) break;
    }
    const int value = kValues[*p++];
    if (value < 0) continue;
    group_ = group_ << 6 | static_cast<uint32_t>(value);
    // Example: "TWFu" holds sextets 19, 22, 5 and 46, giving group 0x4D616E, which is written as
    // 'M', 'a', 'n'.
    if (++held_ == 4) {
      at = PutGroup(group_, at);
      group_ = 0;
      held_ = 0;
    }
  }
  return at;
}

char* Base64Decoder::Finish(char* at) {
  // Two sextets hold 12 bits; dropping the low 4 leaves one octet. Three sextets hold 18 bits;
  // dropping 2 leaves two octets.
  if (held_ == 2) {
    *at++ = static_cast<char>(group_ >> 4);
  } else if (held_ == 3) {
    *at++ = static_cast<char>(group_ >> 10);
    *at++ = static_cast<char>(group_ >> 2);
  }
  group_ = 0;
  held_ = 0;
  return at;
}

void AppendBase64Decoded(std::string_view text, std::string& out) {
  // std::less gives a total order even between pointers into different objects, which the plain
  // comparison operators do not promise.
  if (std::less_equal<>()(out.data(), text.data()) &&
      std::less<>()(text.data(), out.data() + out.capacity())) {
    // The text lies in `out`, which is about to grow: decode a copy.
    AppendBase64Decoded(std::string(text), out);
    return;
  }
  const size_t start = out.size();
  out.resize(start + Base64Decoder::MaxOctets(text.size()));
  Base64Decoder decoder;
  char* const first = out.data() + start;
  char* const end = decoder.Finish(decoder.Feed(text, first));
  out.resize(start + static_cast<size_t>(end - first));
}

void DecodeBase64InPlace(std::string& text) {
  Base64Decoder decoder;
  char* const first = text.data();
  char* const end = decoder.Finish(decoder.Feed(text, first));
  text.resize(static_cast<size_t>(end - first));
}

}  // namespace Krnl
