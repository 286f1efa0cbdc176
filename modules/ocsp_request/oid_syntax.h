// Syntax check of dotted OBJECT IDENTIFIER texts handed in by the host,
// before they are encoded (the encoder reads anything as some OID).
#pragma once

#include <string_view>

namespace ocspreq {

// Longest dotted text accepted. Real OIDs are well under 200 characters; the
// cap keeps the decimal-to-binary conversion of an arc cheap.
inline constexpr size_t kMaxOidTextLength = 512;

// True for "a.b[.c...]": at least two arcs of decimal digits without leading
// zeros, the first 0, 1 or 2, the second below 40 when the first is 0 or 1,
// no leading dot, nothing else.
bool IsDottedOid(std::string_view text);

}  // namespace ocspreq
