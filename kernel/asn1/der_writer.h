// DER output helpers: tags, length octets and OBJECT IDENTIFIER content.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "kernel/asn1/oid_text.h"
#include "kernel/runtime/kro_status.h"

namespace asn1 {

// DER length octets: one byte below 128; otherwise 0x80 + n followed by the
// length in n big-endian bytes without leading zero bytes.
std::string DerLengthOctets(uint64_t length);
// Number of DER length octets of `length` (the size of DerLengthOctets).
inline uint64_t DerLengthSize(uint64_t length) {
  if (length < 0x80) return 1;
  uint64_t n = 1;
  for (; length != 0; length >>= 8) ++n;
  return n;
}

// A tag whose high byte is 0 is one byte; a larger tag (0x5Fxx, 0x7Fxx) is two
// bytes, high byte first.
void WriteTag(std::ostream& out, uint16_t tag);
inline uint64_t TagSize(uint16_t tag) { return tag > 0xFF ? 2 : 1; }

// Content octets of an OBJECT IDENTIFIER from dotted text, as
// EncodeOidContentString (oid_text.h) makes them.
void EncodeOidContent(const std::string& dotted, std::ostream& out);

// The whole TLV of tag 6; an empty text is KRO_E_INVALID_ARG and writes nothing.
kroStatus WriteOidDer(const std::string& dotted, std::ostream& out);

}  // namespace asn1
