// The AlgorithmIdentifier of a request's signature.
//
//   AlgorithmIdentifier ::= SEQUENCE {
//     algorithm   OBJECT IDENTIFIER,
//     parameters  ANY DEFINED BY algorithm OPTIONAL }
//
// The host hands in the algorithm's OID only. PKCS#1 v1.5 RSA signatures
// carry NULL parameters (RFC 4055 section 5); ECDSA, EdDSA and DSA carry none
// (RFC 5758, RFC 8410). RSASSA-PSS needs parameters the host cannot pass
// (hash, mask generation, salt length), so it is refused rather than written
// in a form peers reject.
#pragma once

#include <string>

#include "kernel/asn1/aobj.h"
#include "kernel/runtime/kro_status.h"

namespace ocspreq {

inline constexpr const char* kRsassaPssOid = "1.2.840.113549.1.1.10";

// True for the PKCS#1 v1.5 RSA signature algorithms (md5, sha1, sha224,
// sha256, sha384, sha512, sha512-224, sha512-256 with RSA encryption).
bool HasNullParameters(const std::string& dotted);

// `out` := SEQUENCE { OID, NULL when HasNullParameters }. KRO_E_INVALID_ARG,
// `out` unchanged, for a text that is not a dotted OID or names RSASSA-PSS.
kroStatus MakeSignatureAlgorithm(const std::string& dotted, asn1::AObjRef& out);

}  // namespace ocspreq
