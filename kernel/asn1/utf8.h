// UTF-8 and wide text of the decoders' text code and of the fuzz targets'
// oracles (the decoder and the encoder themselves are kernel/core's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/core/utf8_append.h"
#include "kernel/core/utf8_decode.h"

namespace Krnl {

// Decodes one character of UTF-16BE (`unitSize` 2, BMPString) or UTF-32BE
// (`unitSize` 4, UniversalString) text at `pos`: a surrogate pair as one
// character; a lone surrogate, a value above U+10FFFF or a cut last unit as
// U+FFFD. Returns the octets read, 0 only at the end.
size_t DecodeWideAt(std::string_view s, size_t pos, size_t unitSize, uint32_t& cp);

// True when `s` is a sequence of well-formed UTF-8 sequences.
bool IsValidUtf8(std::string_view s);

}  // namespace Krnl
