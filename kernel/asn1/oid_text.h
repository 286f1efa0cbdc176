// OBJECT IDENTIFIER content octets to dotted text and back (X.690 8.19).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace asn1 {

// Longest subidentifier accepted, in content octets (7 bits each, so about
// 7000 bits or 2100 decimal digits). Real arcs are at most 128 bits (UUID arcs
// under 2.25); the cap keeps the decimal conversion of one arc cheap, since
// its cost grows with the square of its length.
inline constexpr size_t kMaxOidArcOctets = 1024;

// True when DecodeOidContent accepts the content octets (see there); such
// octets are the minimal encoding, so EncodeOidContentString of the text
// gives them back unchanged.
bool IsValidOidContent(const uint8_t* data, size_t size);

// Decodes OID content octets into dotted text without a leading dot. The
// first subidentifier v gives two arcs: 0.v below 40, 1.(v-40) below 80,
// otherwise 2.(v-80). Arcs of any size come out as decimal text. False (and
// `dotted` unspecified) for empty content, a subidentifier with a leading
// 0x80 octet, a last octet with bit 0x80 set, or a subidentifier longer than
// kMaxOidArcOctets.
bool DecodeOidContent(const uint8_t* data, size_t size, std::string& dotted);

// Content octets of an OBJECT IDENTIFIER from dotted text. Arcs are decimal
// numbers of any size; an arc that is not a number counts as 0. The first arc
// times 40 is added to the second. A text with fewer than two arcs gives no
// octets. Callers that take outside text check it first (its cost grows with
// the square of an arc's length).
std::string EncodeOidContentString(const std::string& dotted);

}  // namespace asn1
