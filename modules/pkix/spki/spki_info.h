// Subject public key info: decoding, key value and length.
//
//   SubjectPublicKeyInfo ::= SEQUENCE {
//     algorithm AlgorithmIdentifier, subjectPublicKey BIT STRING }
//   AlgorithmIdentifier ::= SEQUENCE {
//     algorithm OBJECT IDENTIFIER, parameters ANY DEFINED BY algorithm OPTIONAL }
//   ECParameters for id-ecPublicKey (1.2.840.10045.2.1):
//     namedCurve OBJECT IDENTIFIER | specifiedCurve SEQUENCE | implicitCA NULL
//
// A card-verifiable public key (tag 0x7F49) is carried as an opaque element.
// Nothing here throws on malformed input; library (Crypto++) failures are
// caught and reported as an unknown curve.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/asn1/node_reader.h"
#include "kernel/core/ref_ptr.h"

namespace asn1 {
class AObj;
}

namespace x509 {

using asn1::Input;
using asn1::Node;

inline constexpr const char* kOidEcPublicKey = "1.2.840.10045.2.1";

// All members are empty references when unset; the record shares its nodes
// with the parse tree.
struct SpkiInfo {
  Krnl::RefPtr<std::string> input;
  Krnl::RefPtr<asn1::AObj> spki;       // the SubjectPublicKeyInfo (or 0x7F49) node
  Krnl::RefPtr<asn1::AObj> algId;      // the AlgorithmIdentifier
  Krnl::RefPtr<asn1::AObj> algOid;     // the algorithm OBJECT IDENTIFIER
  Krnl::RefPtr<asn1::AObj> curveOid;   // named curve of an ecPublicKey
  Krnl::RefPtr<asn1::AObj> ecParams;   // explicit ECParameters of an ecPublicKey
  Krnl::RefPtr<asn1::AObj> publicKey;  // the subjectPublicKey BIT STRING
};

bool DecodeSpkiInfo(SpkiInfo& record, const Krnl::RefPtr<asn1::AObj>& node,
                    const Krnl::RefPtr<std::string>& input);

// Key value and its length in bits (0 when unknown); the outputs are reset
// first. For a key that starts with one complete DER structure (RSA; octets
// after it are ignored), `key` and `firstElement` are element 0's content
// (the modulus) and `secondElement` element 1's content (the exponent); the
// length is rounded by the modulus' first octet (a 2047-bit modulus counts as
// 2048). For an ecPublicKey only the bit count is set: from the order of the
// explicit parameters, or of the named curve expanded as the XML writer does.
// Keys of the RFC 8410 algorithms, and keys whose octets are neither such a
// structure nor one DER primitive (a truncated structure, an unknown format),
// are their whole octets at 8 bits each; `rawKey` (optional) then tells the
// caller so.
void DescribePublicKey(const SpkiInfo& record, std::string& key, int32_t& bits,
                       std::string& firstElement, std::string& secondElement,
                       bool* rawKey = nullptr);

// Dotted text of curveOid, empty when unset.
std::string NamedCurveText(const SpkiInfo& record);

}  // namespace x509
