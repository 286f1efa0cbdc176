#include "kernel/asn1/dotted_oid.h"

#include <string>

#include "kernel/asn1/der_writer.h"
#include "kernel/asn1/oid_text.h"

namespace asn1 {

bool IsCanonicalDottedOid(std::string_view text) {
  if (text.empty() || text.size() > kMaxDottedOidLength) return false;
  for (const char c : text) {
    if (c != '.' && (c < '0' || c > '9')) return false;
  }
  // The encoder reads any text; the round trip rejects empty arcs, leading
  // zeros, a single arc and first arcs the encoding cannot carry.
  const std::string dotted(text);
  const std::string content = EncodeOidContentString(dotted);
  std::string decoded;
  return !content.empty() &&
         DecodeOidContent(reinterpret_cast<const uint8_t*>(content.data()), content.size(),
                          decoded) &&
         decoded == dotted;
}

}  // namespace asn1
