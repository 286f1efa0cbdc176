// UTF-8 sequences: the one checker and encoder of the decoders' text code and
// of the fuzz targets' oracles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/core/utf8_append.h"

namespace Krnl {

// Decodes one well-formed UTF-8 sequence at `pos` (no overlong forms, no
// surrogates, nothing above U+10FFFF). Returns its length, 0 when the bytes
// there are not one (or `pos` is at the end).
size_t DecodeUtf8At(std::string_view s, size_t pos, uint32_t& cp);

// Decodes one character of UTF-16BE (`unitSize` 2, BMPString) or UTF-32BE
// (`unitSize` 4, UniversalString) text at `pos`: a surrogate pair as one
// character; a lone surrogate, a value above U+10FFFF or a cut last unit as
// U+FFFD. Returns the octets read, 0 only at the end.
size_t DecodeWideAt(std::string_view s, size_t pos, size_t unitSize, uint32_t& cp);

// True when `s` is a sequence of well-formed UTF-8 sequences.
bool IsValidUtf8(std::string_view s);

// A character XML 1.0 can carry: TAB, LF, CR, U+0020..U+D7FF,
// U+E000..U+FFFD, U+10000..U+10FFFF.
bool IsXmlChar(uint32_t cp);

}  // namespace Krnl
