// ASN.1 string values as XML-safe UTF-8 text.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/runtime/kro_status.h"

namespace Krnl {

// `out` := the content of a string element of `tag` as well-formed XML
// character data in valid UTF-8:
//   - UTF8String (12): the text itself; invalid sequences become U+FFFD;
//   - BMPString (30): UTF-16BE, UniversalString (28): UTF-32BE, decoded;
//   - every other tag: bytes as Windows-1252, with the T.61 diaeresis 0xC8
//     composed with a following a, o, u (either case) into its umlaut;
//   - & " < > are escaped; 0x92 becomes &apos;, 0xA9, 0xB4 and 0xB5 of
//     8-bit text become &#169; &#180; &#181;;
//   - control characters that XML 1.0 forbids become U+FFFD;
//   - leading and trailing blanks are dropped, runs of blanks become one.
// KRO_E_INVALID_ARG for an empty content (callers then show the raw bytes).
kroStatus AsnTextToXml(uint16_t tag, const std::string& content, std::string& out);

}  // namespace Krnl
