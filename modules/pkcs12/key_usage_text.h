// The key-usage text of a PKCS#12 key: nine characters "0"/"1", one per
// KeyUsage bit of RFC 5280 (digitalSignature first, decipherOnly last).
#pragma once

#include <string>

namespace p12 {

// `content`: the BIT STRING's content octets, the first of which is the count
// of unused bits (not looked at). Bit i is bit 7 - (i mod 8) of octet i div 8
// of the bits; an absent octet counts as 0. Empty content gives nine "0".
std::string KeyUsageText(const std::string& content);

}  // namespace p12
