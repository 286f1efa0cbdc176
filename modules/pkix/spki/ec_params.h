// Explicit elliptic-curve parameters of an ecPublicKey.
//
//   ECParameters ::= SEQUENCE {
//     version INTEGER, fieldID FieldID, curve Curve, base ECPoint,
//     order INTEGER, cofactor INTEGER OPTIONAL }
//   FieldID ::= SEQUENCE { fieldType OBJECT IDENTIFIER, parameters ANY }
//   Curve ::= SEQUENCE { a FieldElement, b FieldElement, seed BIT STRING OPTIONAL }
#pragma once

#include <cstdint>
#include <string>

#include "modules/pkix/spki/spki_info.h"

namespace x509 {

struct EcParameterTexts {
  std::string version;    // content octets
  std::string fieldType;  // dotted OID text
  std::string prime;      // content of the field parameter without its first octet
  std::string a;
  std::string b;
  std::string base;  // encoded base point
  std::string order;
  std::string cofactor;  // 01 when absent
};

// Fills the texts from record.ecParams. False (outputs filled up to the
// failing step, `bits` unchanged when it fails before the order is read)
// unless the algorithm is ecPublicKey and every required element exists.
bool DecodeEcParameters(const SpkiInfo& record, int32_t& bits, EcParameterTexts& texts);

// The form with one output per text.
bool DecodeEcParameters(const SpkiInfo& record, int32_t& bits, std::string& version,
                        std::string& fieldType, std::string& prime, std::string& a, std::string& b,
                        std::string& base, std::string& order, std::string& cofactor);

// Longest key or order field whose bit count is reported; longer ones count
// 0 bits, so no count can overflow (no real key comes near this).
inline constexpr size_t kMaxCountedKeyOctets = 0x0FFFFFFF / 8;

// Key length in bits of known curves from the content octets of the group
// order (a fixed table of order lengths and leading octets); 0 beyond
// kMaxCountedKeyOctets.
int32_t EcKeyBitsFromOrder(const std::string& order);

}  // namespace x509
