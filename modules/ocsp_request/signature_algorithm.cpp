/*
 * Builds the AlgorithmIdentifier for a request signature from a dotted OID. MakeSignatureAlgorithm
 * checks the text, refuses RSASSA-PSS, and asks HasNullParameters whether the PKCS#1 v1.5 list
 * below calls for an explicit NULL.
 */
#include "modules/ocsp_request/signature_algorithm.h"

#include <string_view>

#include "kernel/asn1/obj_nodes.h"
#include "kernel/asn1/tags.h"
#include "modules/ocsp_request/oid_syntax.h"

namespace ocspreq {

namespace {

constexpr std::string_view kPkcs1Signatures[] = {
    "1.2.840.113549.1.1.4",   // md5WithRSAEncryption
    "1.2.840.113549.1.1.5",   // sha1WithRSAEncryption
    "1.2.840.113549.1.1.11",  // sha256WithRSAEncryption
    "1.2.840.113549.1.1.12",  // sha384WithRSAEncryption
    "1.2.840.113549.1.1.13",  // sha512WithRSAEncryption
    "1.2.840.113549.1.1.14",  // sha224WithRSAEncryption
    "1.2.840.113549.1.1.15",  // sha512-224WithRSAEncryption
    "1.2.840.113549.1.1.16",  // sha512-256WithRSAEncryption
};

}  // namespace

bool HasNullParameters(const std::string& dotted) {
  // Exact text match: "1.2.840.113549.1.1.11" matches, but the same OID with a trailing dot does
  // not.
  for (const std::string_view oid : kPkcs1Signatures) {
    if (dotted == oid) return true;
  }
  return false;
}

kroStatus MakeSignatureAlgorithm(const std::string& dotted, asn1::AObjRef& out) {
  if (!IsDottedOid(dotted) || dotted == kRsassaPssOid) return KRO_E_INVALID_ARG;
  asn1::AObjRef algorithm = asn1::MakeCObj(asn1::kTagSequence, 0, 0);
  algorithm->AddChild(asn1::MakeOidObj(asn1::kTagOid, dotted));
  if (HasNullParameters(dotted)) algorithm->AddChild(asn1::MakeObjEmpty(asn1::kTagNull));
  // `out` is assigned only after the whole SEQUENCE is built, so every refusal above leaves it
  // untouched.
  out = std::move(algorithm);
  return KRO_OK;
}

}  // namespace ocspreq
