// The tags the decoders test, in one place. Tags are 16-bit as the tree
// stores them: one-byte tags are their byte, 5F xx / 7F xx two-byte tags are
// 0x5Fxx / 0x7Fxx.
#pragma once

#include <cstdint>

namespace asn1 {

inline constexpr uint16_t kTagBoolean = 0x01;
inline constexpr uint16_t kTagInteger = 0x02;
inline constexpr uint16_t kTagBitString = 0x03;
inline constexpr uint16_t kTagOctetString = 0x04;
inline constexpr uint16_t kTagNull = 0x05;
inline constexpr uint16_t kTagOid = 0x06;
inline constexpr uint16_t kTagEnumerated = 0x0A;
inline constexpr uint16_t kTagUtf8String = 0x0C;
inline constexpr uint16_t kTagPrintableString = 0x13;
inline constexpr uint16_t kTagT61String = 0x14;
inline constexpr uint16_t kTagIa5String = 0x16;
inline constexpr uint16_t kTagUtcTime = 0x17;
inline constexpr uint16_t kTagGeneralizedTime = 0x18;
inline constexpr uint16_t kTagVisibleString = 0x1A;
inline constexpr uint16_t kTagUniversalString = 0x1C;
inline constexpr uint16_t kTagBmpString = 0x1E;
inline constexpr uint16_t kTagSequence = 0x30;
inline constexpr uint16_t kTagSet = 0x31;
// Card-verifiable public key (application 73, constructed).
inline constexpr uint16_t kTagCvPublicKey = 0x7F49;

// [n] IMPLICIT primitive and [n] constructed (EXPLICIT, or IMPLICIT over a
// constructed type).
constexpr uint16_t ContextTag(unsigned n) { return static_cast<uint16_t>(0x80 | n); }
constexpr uint16_t ContextConstructed(unsigned n) { return static_cast<uint16_t>(0xA0 | n); }

}  // namespace asn1
