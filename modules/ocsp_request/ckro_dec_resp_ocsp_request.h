// Krnl::CkroDecRespOCSPRequest: an OCSP request (RFC 6960) that grows with
// each call and is written as DER.
//
//   OCSPRequest ::= SEQUENCE {
//     tbsRequest         TBSRequest,
//     optionalSignature  [0] EXPLICIT Signature OPTIONAL }
//   TBSRequest ::= SEQUENCE {
//     version            [0] EXPLICIT Version DEFAULT v1,
//     requestorName      [1] EXPLICIT GeneralName OPTIONAL,
//     requestList        SEQUENCE OF Request,
//     requestExtensions  [2] EXPLICIT Extensions OPTIONAL }
//   Request ::= SEQUENCE { reqCert CertID, ... }
//   CertID ::= SEQUENCE {
//     hashAlgorithm   AlgorithmIdentifier,
//     issuerNameHash  OCTET STRING,
//     issuerKeyHash   OCTET STRING,
//     serialNumber    CertificateSerialNumber }
//   Signature ::= SEQUENCE {
//     signatureAlgorithm  AlgorithmIdentifier,
//     signature           BIT STRING,
//     certs           [0] EXPLICIT SEQUENCE OF Certificate OPTIONAL }
//
// The version is always written (v1 as 02 01 00); requestorName is a
// directoryName copied from the requestor certificate's subject. A request
// carries at most one signature, and once it is signed no certificate is
// added, so the TBSRequest the host signed is the one the request holds.
// The schema sits in the handle registry like every decoded model; its
// Decode has nothing to read and its WriteXml nothing to show.
#pragma once

#include <ostream>

#include "kernel/asn1/aobj.h"
#include "kernel/registry/abstr_schema.h"
#include "kernel/runtime/event_mutex.h"
#include "kernel/runtime/kro_status.h"
#include "modules/ocsp_request/request_slots.h"

namespace ocspreq {

// Held by every builder operation and the DER writers, inside the
// OcspRequestLock: OcspRequestLock, OcspBuilderLock, HandleRegistry::Mutex,
// ExportLock.
extern EventMutex OcspBuilderLock;

}  // namespace ocspreq

namespace Krnl {

class CkroDecRespOCSPRequest final : public CkroAbstrSchema {
 public:
  CkroDecRespOCSPRequest();
  ~CkroDecRespOCSPRequest() override;

  bool Decode(RegistryEntry* entry) override;
  void WriteXml(std::ostream& out, void* context) override;

  // The skeleton: version, requestorName from the certificate's subject when
  // `length` is above 0, an empty requestList. False, with nothing built, when
  // certificate bytes are given that do not parse into a certificate with a
  // subject (the caller then registers nothing).
  bool BeginRequest(const void* certificate, int32_t length);

  // Appends one Request for items 2-5. KRO_E_NOT_INITIALISED before
  // BeginRequest; KRO_E_INVALID_ARG for a malformed item, a hash algorithm
  // that is not a dotted OID, or a request already signed.
  kroStatus AddCertRequest(const OcspRequestInput& input);

  // Appends the signature from items 6-8. KRO_E_INVALID_ARG for a malformed
  // item, an algorithm that is not a dotted OID or is RSASSA-PSS, or a second
  // signature. A signer certificate that does not parse is left out.
  kroStatus AddSignature(const OcspRequestInput& input);

  // The DER of the TBSRequest / of the whole request; nothing before
  // BeginRequest.
  void WriteTbsRequestDer(std::ostream& out) const;
  void WriteRequestDer(std::ostream& out) const;

 private:
  asn1::AObjRef request_;
  asn1::AObjRef tbsRequest_;
  asn1::AObjRef requestList_;
  bool signed_ = false;
};

}  // namespace Krnl
