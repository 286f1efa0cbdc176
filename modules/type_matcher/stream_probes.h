// Byte probes of the stream type matcher. Each looks only at the bytes it is
// given; a probe that needs more bytes than there are fails.
#pragma once

#include <cstddef>
#include <string_view>

namespace typematch {

// "%PDF" within the first 16 bytes.
bool IsPdfHeader(std::string_view bytes);
// The first four bytes are "<?xm".
bool IsXmlHeader(std::string_view bytes);
// 49 49 2A 00 or 4D 4D 00 2A.
bool IsTiffHeader(std::string_view bytes);
// More than 3 bytes, "PK", third and fourth byte below 0x20.
bool IsZipHeader(std::string_view bytes);
// True when the walk over the bytes saw at least one valid multi-byte UTF-8
// sequence and met no byte that cannot lead a sequence (a continuation byte
// or F8-FF). Invalid sequences (overlong, surrogates, U+FFFE/U+FFFF, above
// U+10FFFF) are skipped; a sequence cut off at the end is not examined.
bool LooksLikeUtf8(std::string_view bytes);

// Longest prefix IsMostlyText counts.
inline constexpr size_t kMostlyTextCap = 4096;
// At least floor(0.8 n) of the first n = min(size, 4096) bytes are TAB, LF,
// CR, printable ASCII or an umlaut of the DOS or Latin-1 code pages. True for
// no bytes.
bool IsMostlyText(std::string_view bytes);

}  // namespace typematch
