// The decoded X.509 certificate: shared references to the nodes of its parse
// tree, and its extensions keyed by dotted OID text.
//
// The model copies no bytes. Every field shares a node of the asn1::AObj tree
// that the handle registry keeps for the input; the bytes of a node are read
// from `input` when a query asks for them. The CRL, OCSP response and OCSP
// request modules link the same model.
//
//   Certificate ::= SEQUENCE {
//     tbsCertificate       TBSCertificate,
//     signatureAlgorithm   AlgorithmIdentifier,
//     signatureValue       BIT STRING }
//   TBSCertificate ::= SEQUENCE {
//     version         [0] EXPLICIT Version DEFAULT v1,
//     serialNumber         CertificateSerialNumber,
//     signature            AlgorithmIdentifier,
//     issuer               Name,
//     validity             Validity,
//     subject              Name,
//     subjectPublicKeyInfo SubjectPublicKeyInfo,
//     issuerUniqueID  [1] IMPLICIT UniqueIdentifier OPTIONAL,
//     subjectUniqueID [2] IMPLICIT UniqueIdentifier OPTIONAL,
//     extensions      [3] EXPLICIT Extensions OPTIONAL }
//   Extension ::= SEQUENCE {
//     extnID      OBJECT IDENTIFIER,
//     critical    BOOLEAN DEFAULT FALSE,
//     extnValue   OCTET STRING }
#pragma once

#include <cstdint>
#include <string>

#include "kernel/core/ref_ptr.h"
#include "modules/pkix/extensions/extension_map.h"

namespace asn1 {
class AObj;
}

namespace x509 {

class CertificateModel {
 public:
  CertificateModel();
  ~CertificateModel();
  CertificateModel(const CertificateModel&) = delete;
  CertificateModel& operator=(const CertificateModel&) = delete;

  // Fills the model from the root of a parse tree over `input`, under the
  // ModelLock. False on the first structure error; the fields set before it
  // keep their nodes. The input must be exactly one element: a root that
  // does not span the whole input is refused.
  bool BuildCertificateModel(const Krnl::RefPtr<asn1::AObj>* tree,
                             const Krnl::RefPtr<std::string>* input);

  // Text operations shared by the field queries and the XML document.

  // "1", "2" or "3" from the first content octet of `version` (1 gives "2",
  // 2 gives "3", anything else or no version "1"). ModelLock.
  std::string VersionText() const;
  // StringId32 of the issuer's whole encoding followed by the serial's
  // content octets. No lock of its own.
  uint32_t CertificateId() const;
  // Fields, each a node of the parse tree or unset (RefPtr::IsSet false).
  Krnl::RefPtr<std::string> input;                // the loaded DER, shared with the registry entry
  Krnl::RefPtr<asn1::AObj> wrapperOid;            // OID before the certificate in an outer SEQUENCE
  Krnl::RefPtr<asn1::AObj> certificate;           // Certificate SEQUENCE
  Krnl::RefPtr<asn1::AObj> tbsCertificate;        // TBSCertificate SEQUENCE
  Krnl::RefPtr<asn1::AObj> tbsFirst;              // first TBSCertificate element ([0] or serial)
  Krnl::RefPtr<asn1::AObj> version;               // INTEGER inside [0]
  Krnl::RefPtr<asn1::AObj> serialNumber;          // serialNumber INTEGER
  Krnl::RefPtr<asn1::AObj> tbsSignature;          // signature AlgorithmIdentifier in the TBS
  Krnl::RefPtr<asn1::AObj> tbsSignatureOid;       // its first element
  Krnl::RefPtr<asn1::AObj> issuer;                // issuer Name
  Krnl::RefPtr<asn1::AObj> validity;              // Validity SEQUENCE
  Krnl::RefPtr<asn1::AObj> notBefore;             // first element of validity
  Krnl::RefPtr<asn1::AObj> notAfter;              // second element of validity
  Krnl::RefPtr<asn1::AObj> subject;               // subject Name
  Krnl::RefPtr<asn1::AObj> subjectPublicKeyInfo;  // SubjectPublicKeyInfo
  Krnl::RefPtr<asn1::AObj> issuerUniqueId;        // [1] element
  Krnl::RefPtr<asn1::AObj> subjectUniqueId;       // [2] element
  ExtensionMap extensions;                        // extensions by dotted OID
  Krnl::RefPtr<asn1::AObj> signatureAlgorithm;    // second element of the certificate
  Krnl::RefPtr<asn1::AObj> signatureAlgorithmOid;  // its first element
  Krnl::RefPtr<asn1::AObj> signatureValue;         // third element of the certificate
};

}  // namespace x509
