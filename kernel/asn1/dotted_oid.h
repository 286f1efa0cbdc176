// Validation of OBJECT IDENTIFIER texts handed in by a caller.
#pragma once

#include <cstddef>
#include <string_view>

namespace asn1 {

// Longest dotted text accepted. Real OIDs are under 100 characters (a UUID
// arc under 2.25 has at most 39 digits); the cap keeps the decimal
// conversion of the arcs cheap.
inline constexpr size_t kMaxDottedOidLength = 256;

// True when `text` is the canonical dotted form of an OBJECT IDENTIFIER: at
// least two decimal arcs separated by single dots, no leading zeros, the
// first arc 0, 1 or 2 and the second below 40 under 0 and 1, at most
// kMaxDottedOidLength characters. Exactly the texts that encode and decode
// back to themselves.
bool IsCanonicalDottedOid(std::string_view text);

}  // namespace asn1
