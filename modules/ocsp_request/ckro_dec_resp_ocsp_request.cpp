/*
 * Builds an OCSP request as a tree of ASN.1 objects, with every member call taking
 * ocspreq::OcspBuilderLock. BeginRequest creates the OCSPRequest, TBSRequest and requestList nodes
 * and keeps references to all three. AddCertRequest appends to requestList_. AddSignature appends
 * optionalSignature to request_ and sets signed_, after which both adders refuse. The DER writers
 * serialize the tree as it stands, so a host can take the TBS bytes, sign them and then add the
 * signature. Decode and WriteXml do nothing.
 */
#include "modules/ocsp_request/ckro_dec_resp_ocsp_request.h"

#include <string>

#include "kernel/asn1/obj_nodes.h"
#include "kernel/asn1/tags.h"
#include "modules/ocsp_request/oid_syntax.h"
#include "modules/ocsp_request/signature_algorithm.h"
#include "modules/pkix/extensions/temp_parse.h"
#include "modules/x509/model/certificate_model.h"

namespace ocspreq {

// The const DER writers take this lock as well, so a write never overlaps an append.
EventMutex OcspBuilderLock = KRO_EVENT_MUTEX_INIT_RANKED(kLockKernel);

}  // namespace ocspreq

namespace Krnl {

namespace {

using asn1::ContextConstructed;
using asn1::kTagBitString;
using asn1::kTagInteger;
using asn1::kTagNull;
using asn1::kTagOctetString;
using asn1::kTagOid;
using asn1::kTagSequence;

// With the default tag this is a SEQUENCE. Context tags give the EXPLICIT wrappers [0], [1] and
// [4].
asn1::AObjRef NewSequence(uint16_t tag = kTagSequence) { return asn1::MakeCObj(tag, 0, 0); }

// One item's bytes; false for a negative length or NULL bytes with a length.
bool ReadItem(const OcspRequestInput& input, size_t index, std::string& out) {
  // The bytes are copied into out, so the caller's item is not needed after the call. A zero
  // length reads as an empty item.
  const ByteString& item = input.items[index];
  if (item.length < 0 || (item.bytes == nullptr && item.length != 0)) return false;
  out.assign(reinterpret_cast<const char*>(item.bytes), static_cast<size_t>(item.length));
  return true;
}

}  // namespace

CkroDecRespOCSPRequest::CkroDecRespOCSPRequest() = default;
CkroDecRespOCSPRequest::~CkroDecRespOCSPRequest() = default;

bool CkroDecRespOCSPRequest::Decode(RegistryEntry*) { return true; }

void CkroDecRespOCSPRequest::WriteXml(std::ostream&, void*) {}

// All nodes are built in locals and moved into the members only at the end, so any false return
// leaves the members as they were.
bool CkroDecRespOCSPRequest::BeginRequest(const void* certificate, int32_t length) {
  EventMutexGuard lock(&ocspreq::OcspBuilderLock);
  asn1::AObjRef request = NewSequence();
  asn1::AObjRef tbs = NewSequence();
  asn1::AObjRef list = NewSequence();
  request->AddChild(tbs);
  // version [0] EXPLICIT INTEGER v1(0)
  asn1::AObjRef version = NewSequence(ContextConstructed(0));
  // The INTEGER content is one zero octet, which encodes v1.
  version->AddChild(asn1::MakeObjFull(kTagInteger, std::string(1, '\0')));
  tbs->AddChild(version);
  // requestorName [1] EXPLICIT GeneralName: directoryName [4] Name
  if (length > 0) {
    const x509::CkroTempParse parsed(
        std::string(static_cast<const char*>(certificate), static_cast<size_t>(length)));
    if (!parsed.ok()) return false;
    x509::CertificateModel model;
    model.BuildCertificateModel(&parsed.root(), &parsed.input());
    if (!model.subject.IsSet()) return false;
    // The subject is cloned while the temporary parse still exists.
    asn1::AObjRef subject = model.subject->Clone(*parsed.input());
    if (!subject.IsSet()) return false;
    asn1::AObjRef directoryName = NewSequence(ContextConstructed(4));
    directoryName->AddChild(subject);
    asn1::AObjRef requestorName = NewSequence(ContextConstructed(1));
    requestorName->AddChild(directoryName);
    tbs->AddChild(requestorName);
  }
  // requestList is appended after requestorName, so the children come in the order TBSRequest
  // requires: version, requestorName, requestList.
  tbs->AddChild(list);
  request_ = std::move(request);
  tbsRequest_ = std::move(tbs);
  requestList_ = std::move(list);
  return true;
}

kroStatus CkroDecRespOCSPRequest::AddCertRequest(const OcspRequestInput& input) {
  EventMutexGuard lock(&ocspreq::OcspBuilderLock);
  // An unset requestList_ means BeginRequest never succeeded on this object.
  if (!requestList_.IsSet()) return KRO_E_NOT_INITIALISED;
  if (signed_) return KRO_E_INVALID_ARG;
  std::string hashOid;
  std::string nameHash;
  std::string keyHash;
  std::string serial;
  // All four items are read and the OID is checked before any node is built, so a refused call
  // appends nothing. Only the hash OID has its syntax checked.
  if (!ReadItem(input, ocspreq::kItemHashAlgorithm, hashOid) ||
      !ReadItem(input, ocspreq::kItemIssuerNameHash, nameHash) ||
      !ReadItem(input, ocspreq::kItemIssuerKeyHash, keyHash) ||
      !ReadItem(input, ocspreq::kItemSerialNumber, serial) || !ocspreq::IsDottedOid(hashOid)) {
    return KRO_E_INVALID_ARG;
  }
  // hashAlgorithm AlgorithmIdentifier { OID, NULL }
  asn1::AObjRef hashAlgorithm = NewSequence();
  hashAlgorithm->AddChild(asn1::MakeOidObj(kTagOid, hashOid));
  // The AlgorithmIdentifier parameters are an explicit NULL.
  hashAlgorithm->AddChild(asn1::MakeObjEmpty(kTagNull));
  asn1::AObjRef certId = NewSequence();
  certId->AddChild(hashAlgorithm);
  certId->AddChild(asn1::MakeObjFull(kTagOctetString, std::move(nameHash)));
  certId->AddChild(asn1::MakeObjFull(kTagOctetString, std::move(keyHash)));
  // The serial is the caller's whole INTEGER encoding, written as it is.
  certId->AddChild(asn1::MakeObjVerbatim(std::move(serial)));
  asn1::AObjRef request = NewSequence();
  request->AddChild(certId);
  // Requests appear in requestList in the order of the calls.
  requestList_->AddChild(request);
  return KRO_OK;
}

kroStatus CkroDecRespOCSPRequest::AddSignature(const OcspRequestInput& input) {
  EventMutexGuard lock(&ocspreq::OcspBuilderLock);
  if (!request_.IsSet()) return KRO_E_NOT_INITIALISED;
  if (signed_) return KRO_E_INVALID_ARG;
  std::string algorithmOid;
  std::string value;
  std::string signer;
  // An empty signer item means the signature carries no certs field.
  if (!ReadItem(input, ocspreq::kItemSignatureAlgorithm, algorithmOid) ||
      !ReadItem(input, ocspreq::kItemSignatureValue, value) ||
      !ReadItem(input, ocspreq::kItemSignerCertificate, signer)) {
    return KRO_E_INVALID_ARG;
  }
  asn1::AObjRef algorithm;
  if (ocspreq::MakeSignatureAlgorithm(algorithmOid, algorithm) != KRO_OK) {
    return KRO_E_INVALID_ARG;
  }
  asn1::AObjRef signature = NewSequence();
  signature->AddChild(algorithm);
  // signature BIT STRING: no unused bits, then the value.
  signature->AddChild(asn1::MakeObjFull(kTagBitString, std::string(1, '\0') + value));
  if (!signer.empty()) {
    const x509::CkroTempParse parsed(signer);
    // A signer that does not parse, or whose clone fails, only drops the certs field; the
    // signature is still added.
    if (parsed.ok()) {
      asn1::AObjRef copy = parsed.root()->Clone(*parsed.input());
      if (copy.IsSet()) {
        asn1::AObjRef list = NewSequence();
        list->AddChild(copy);
        asn1::AObjRef certs = NewSequence(ContextConstructed(0));
        certs->AddChild(list);
        signature->AddChild(certs);
      }
    }
  }
  asn1::AObjRef optionalSignature = NewSequence(ContextConstructed(0));
  optionalSignature->AddChild(signature);
  request_->AddChild(optionalSignature);
  // The flag is set only after the signature is attached, so a refused call leaves the request
  // unsigned.
  signed_ = true;
  return KRO_OK;
}

void CkroDecRespOCSPRequest::WriteTbsRequestDer(std::ostream& out) const {
  EventMutexGuard lock(&ocspreq::OcspBuilderLock);
  // Before BeginRequest nothing is written and the stream stays empty.
  if (tbsRequest_.IsSet()) tbsRequest_->WriteDer(out, std::string());
}

void CkroDecRespOCSPRequest::WriteRequestDer(std::ostream& out) const {
  EventMutexGuard lock(&ocspreq::OcspBuilderLock);
  if (request_.IsSet()) request_->WriteDer(out, std::string());
}

}  // namespace Krnl
