/*
 * Provides splitting at a separator, integer to text in any radix from 2 to 36, and hex pairs to
 * bytes. The converters build a local result and move it into the output only on success, so a hex
 * decode that fails part way leaves `out` unchanged.
 */
#include "platform/text/string_convert.h"

#include <algorithm>

#include "kernel/core/hex_text.h"

void SplitString(const char* data, uint32_t length, char separator,
                 std::list<std::string>* pieces) {
  if (pieces == nullptr) return;
  pieces->clear();
  if (data == nullptr || length == 0) return;
  uint32_t start = 0;
  // Running i up to length treats the end as one more separator. Runs that are empty give no
  // piece, so "a,,b," yields "a" and "b".
  for (uint32_t i = 0; i <= length; ++i) {
    if (i == length || data[i] == separator) {
      if (i > start) pieces->emplace_back(data + start, i - start);
      start = i + 1;
    }
  }
}

kroStatus IntToString(int32_t value, std::string* out, uint32_t radix) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  out->clear();
  if (radix < 2 || radix > 36) return KRO_E_INVALID_ARG;
  if (value == 0) {
    out->push_back('0');
    return KRO_OK;
  }
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Negating in unsigned arithmetic keeps INT32_MIN's magnitude.
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  std::string digits;
  while (magnitude != 0) {
    digits.push_back(kDigits[magnitude % radix]);
    magnitude /= radix;
  }
  // Digits come out lowest first. Example: -255 in radix 16 gives "FF", then "-" is appended, and
  // the reverse makes "-FF".
  if (value < 0) digits.push_back('-');
  std::reverse(digits.begin(), digits.end());
  *out = std::move(digits);
  return KRO_OK;
}

kroStatus HexToBytes(const char* text, uint32_t length, std::string* out) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  if (text == nullptr && length > 0) return KRO_E_INVALID_ARG;
  if (text == nullptr || length == 0) {
    out->clear();
    return KRO_OK;
  }
  // Checked before any digit is read, so an odd length never reads text[length].
  if (length % 2 != 0) return KRO_E_INVALID_ARG;
  std::string bytes;
  bytes.reserve(length / 2);
  for (uint32_t i = 0; i < length; i += 2) {
    const int high = Krnl::HexDigitValue(text[i]);
    const int low = Krnl::HexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) return KRO_E_INVALID_ARG;
    // Example: "7f" gives high 7 and low 15, so the byte is 0x7F.
    bytes.push_back(static_cast<char>((high << 4) | low));
  }
  *out = std::move(bytes);
  return KRO_OK;
}

kroStatus HexStringToBytes(const std::string& hex, std::string* out) {
  // Texts of 4 GiB or more do not fit the length word.
  if (hex.size() > UINT32_MAX) return KRO_E_INVALID_ARG;
  return HexToBytes(hex.data(), static_cast<uint32_t>(hex.size()), out);
}
