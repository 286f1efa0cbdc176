/*
 * Writes the parts of DER encodings: length octets, one- or two-byte tags, OID content octets, and
 * a whole OID element built through an OIDObj node.
 */
#include "kernel/asn1/der_writer.h"

#include <sstream>

#include "kernel/asn1/obj_nodes.h"

namespace asn1 {

std::string DerLengthOctets(uint64_t length) {
  std::string out;
  if (length < 0x80) {
    out.push_back(static_cast<char>(length));
    return out;
  }
  unsigned n = 0;
  // n counts the significant bytes; for example, 300 (0x012C) gives n = 2 and the octets 82 01 2C.
  for (uint64_t v = length; v != 0; v >>= 8) ++n;
  out.push_back(static_cast<char>(0x80 + n));
  // Counting i down from n writes the most significant byte first.
  for (unsigned i = n; i-- > 0;) out.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
  return out;
}

void WriteTag(std::ostream& out, uint16_t tag) {
  if (tag > 0xFF) out.put(static_cast<char>(tag >> 8));
  out.put(static_cast<char>(tag & 0xFF));
}

void EncodeOidContent(const std::string& dotted, std::ostream& out) {
  const std::string content = EncodeOidContentString(dotted);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

kroStatus WriteOidDer(const std::string& dotted, std::ostream& out) {
  if (dotted.empty()) return KRO_E_INVALID_ARG;
  OIDObj node(6, dotted);
  node.WriteDer(out, std::string());
  return KRO_OK;
}

}  // namespace asn1
