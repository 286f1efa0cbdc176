// Text forms of bytes: upper-case hex, Base64, a DER INTEGER as decimal text,
// and the content octets of one DER element.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "kernel/runtime/kro_status.h"

namespace Krnl {

// Appends the decoded bytes of standard Base64 to `out`. Characters outside
// the alphabet ("=", blanks, line breaks) are ignored. Nothing for a null
// text or a length of 0 or less.
void Base64Decode(const char* text, int64_t length, std::string& out);

// `out` := upper-case hex, two digits per byte, no separators. An empty input
// leaves `out` untouched.
void HexEncode(const std::string& bytes, std::string& out);
void HexEncodeBytes(const void* data, int64_t length, std::string& out);
// The same as a value: upper-case hex of `bytes`, empty for empty bytes.
std::string HexText(const std::string& bytes);

// `out` := standard Base64 with "=" padding, a line feed after every 72
// characters (before the next one) and one at the end. An empty input leaves
// `out` untouched.
void Base64Encode(const std::string& bytes, std::string& out);
void Base64EncodeBytes(const void* data, int64_t length, std::string& out);

// Longest INTEGER content that SerialToDecimal converts. Serial numbers are
// at most 20 octets; the decimal conversion costs the square of the length,
// so a hostile multi-megabyte INTEGER must not reach it.
inline constexpr size_t kMaxDecimalIntegerOctets = 4096;

// Writes the decimal value of a DER INTEGER (two's complement; negative
// values get a leading "-") to `out`. KRO_E_INVALID_ARG for fewer than 3
// bytes; KRO_E_DECODE for anything that is not exactly one INTEGER element
// or whose content is longer than kMaxDecimalIntegerOctets. Serialised by its
// own lock.
kroStatus SerialToDecimal(const std::string& integerDer, std::ostream& out);

// Reads one DER element: *tag := its first byte. OBJECT IDENTIFIER: checked,
// `text` unchanged. Other tags with a definite length, except 0 and 5:
// `text` := the content octets. Indefinite length: `text` unchanged.
// KRO_OK, also (without reading) for a null `data` or a length of 0 or less;
// KRO_E_DECODE for a malformed element or bytes after it.
kroStatus DecodeDerPrimitiveText(const void* data, int64_t length, unsigned char* tag,
                                 std::string& text);
kroStatus DerPrimitiveText(const std::string& der, unsigned char* tag, std::string& text);

}  // namespace Krnl
