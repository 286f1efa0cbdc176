// Bodies of the extensions that identify keys and restrict their use:
// authority and subject key identifier, key usage, extended key usage, basic
// constraints, policy mappings, policy constraints, inhibit any-policy and
// private key usage period. Each writes the lines between <Crit val=.../> and
// </Ext>. A body over a re-parsed value takes the tree's root, which is empty
// when the value did not parse.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "kernel/core/ref_ptr.h"

namespace asn1 {
class AObj;
}

namespace x509 {

//   AuthorityKeyIdentifier ::= SEQUENCE {
//     keyIdentifier [0] KeyIdentifier OPTIONAL,
//     authorityCertIssuer [1] GeneralNames OPTIONAL,
//     authorityCertSerialNumber [2] CertificateSerialNumber OPTIONAL }
struct AuthKeyIdRecord {
  Krnl::RefPtr<std::string> input;
  Krnl::RefPtr<asn1::AObj> keyIdentifier;              // [0], tag 0x80
  Krnl::RefPtr<asn1::AObj> authorityCertSerialNumber;  // [2], tag 0x82
  Krnl::RefPtr<asn1::AObj> authorityCertIssuer;        // [1], tag 0xA1
};

bool DecodeAuthKeyId(AuthKeyIdRecord& record, const Krnl::RefPtr<asn1::AObj>& root,
                     const Krnl::RefPtr<std::string>& input);
void WriteAuthKeyIdXml(const AuthKeyIdRecord& record, std::ostream& out);

// Nine characters '0'/'1' for the named bits 0 to 8 of a BIT STRING's
// content (unused-bits octet first); bits past the end count as 0. Empty
// when the content has fewer than two octets.
std::string KeyUsageBits(const std::string& bitStringContent);

// Typed records of the extensions that both the field queries and the XML
// bodies read: each value is decoded once, by one function, and each reader
// takes the fields it shows.

//   KeyUsage ::= BIT STRING (decoded from the extnValue content)
struct KeyUsageRecord {
  std::string content;      // the BIT STRING's content octets, as far as they decode
  bool wellFormed = false;  // exactly one DER primitive
};
KeyUsageRecord DecodeKeyUsage(const std::string& extnValueDer);

//   SubjectKeyIdentifier ::= KeyIdentifier ::= OCTET STRING
struct SubjectKeyIdRecord {
  std::string der;    // the KeyIdentifier's DER (the extnValue content)
  std::string keyId;  // its content octets; empty when it does not decode
};
SubjectKeyIdRecord DecodeSubjectKeyId(const std::string& extnValueDer);

//   ExtKeyUsageSyntax ::= SEQUENCE SIZE (1..MAX) OF KeyPurposeId
// Only OBJECT IDENTIFIER children are key purposes.
struct ExtKeyUsageRecord {
  std::vector<std::string> purposes;  // dotted text, in encoding order
};
ExtKeyUsageRecord DecodeExtKeyUsage(const Krnl::RefPtr<asn1::AObj>& root,
                                    const Krnl::RefPtr<std::string>& input);

//   BasicConstraints ::= SEQUENCE {
//     cA BOOLEAN DEFAULT FALSE, pathLenConstraint INTEGER (0..MAX) OPTIONAL }
// Read by tag only: any BOOLEAN TRUE is cA, the last other element the path
// length.
struct BasicConstraintsRecord {
  bool isCa = false;
  std::string pathLenHex = "-1";  // hex of the path length's content, "-1" without
};
BasicConstraintsRecord DecodeBasicConstraints(const Krnl::RefPtr<asn1::AObj>& root,
                                              const Krnl::RefPtr<std::string>& input);

// 2.5.29.15 and 2.5.29.14 from the extnValue content.
void WriteKeyUsageBody(const KeyUsageRecord& record, std::ostream& out);
void WriteSubjectKeyIdBody(const SubjectKeyIdRecord& record, std::ostream& out);
// 2.5.29.54, primitive text of the SkipCerts INTEGER.
void WriteInhibitAnyPolicyBody(const std::string& text, std::ostream& out);

//   ExtKeyUsageSyntax ::= SEQUENCE SIZE (1..MAX) OF KeyPurposeId
void WriteExtKeyUsageBody(const Krnl::RefPtr<asn1::AObj>& root,
                          const Krnl::RefPtr<std::string>& input, std::ostream& out);
//   BasicConstraints ::= SEQUENCE {
//     cA BOOLEAN DEFAULT FALSE, pathLenConstraint INTEGER (0..MAX) OPTIONAL }
void WriteBasicConstraintsBody(const Krnl::RefPtr<asn1::AObj>& root,
                               const Krnl::RefPtr<std::string>& input, std::ostream& out);
//   PolicyMappings ::= SEQUENCE SIZE (1..MAX) OF SEQUENCE {
//     issuerDomainPolicy CertPolicyId, subjectDomainPolicy CertPolicyId }
void WritePolicyMappingsBody(const Krnl::RefPtr<asn1::AObj>& root,
                             const Krnl::RefPtr<std::string>& input, std::ostream& out);
//   PolicyConstraints ::= SEQUENCE {
//     requireExplicitPolicy [0] SkipCerts OPTIONAL,
//     inhibitPolicyMapping [1] SkipCerts OPTIONAL }
void WritePolicyConstraintsBody(const Krnl::RefPtr<asn1::AObj>& root,
                                const Krnl::RefPtr<std::string>& input, std::ostream& out);
//   PrivateKeyUsagePeriod ::= SEQUENCE {
//     notBefore [0] GeneralizedTime OPTIONAL, notAfter [1] GeneralizedTime OPTIONAL }
void WritePrivKeyUsagePeriodBody(const Krnl::RefPtr<asn1::AObj>& root,
                                 const Krnl::RefPtr<std::string>& input, std::ostream& out);
// 2.5.29.35: <AuthKeyID> when the root decodes, else nothing.
void WriteAuthKeyIdBody(const Krnl::RefPtr<asn1::AObj>& root,
                        const Krnl::RefPtr<std::string>& input, std::ostream& out);

}  // namespace x509
