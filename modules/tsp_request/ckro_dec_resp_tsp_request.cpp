/*
 * Builds the DER of a time-stamp request from five caller-supplied byte fields, and checks those
 * fields' lengths and pointers beforehand. CheckInput screens the raw pairs. BuildTimeStampReq
 * turns the present pairs into an ASN.1 object tree held in root_, and WriteDer serializes that
 * tree. WriteDer yields nothing until a build has succeeded.
 */
#include "modules/tsp_request/ckro_dec_resp_tsp_request.h"

#include <string_view>

#include "kernel/asn1/dotted_oid.h"
#include "kernel/asn1/obj_nodes.h"
#include "kernel/asn1/tags.h"
#include "kernel/core/text_stream.h"

namespace tsp {

kroStatus CheckInput(const TimeStampReqInput* input) {
  // A null record passes this check; BuildTimeStampReq then refuses it and builds no tree.
  if (input == nullptr || input->pairs == nullptr) return KRO_OK;
  for (size_t i = 0; i < kInputFields; ++i) {
    const TspInputPair& pair = input->pairs[i];
    // Exactly kInputFields pairs are read, so pairs must point to five entries. A null pointer
    // with length 0 is accepted as an absent field.
    if (pair.length < 0 || (pair.data == nullptr && pair.length > 0)) return KRO_E_INVALID_ARG;
  }
  return KRO_OK;
}

}  // namespace tsp

namespace Krnl {

namespace {

using asn1::kTagBoolean;
using asn1::kTagInteger;
using asn1::kTagNull;
using asn1::kTagOctetString;
using asn1::kTagOid;
using asn1::kTagSequence;

// A field needs both a positive length and a pointer, so a field of length 0 counts as absent even
// when its pointer is set.
bool Present(const TspInputPair& pair) { return pair.length > 0 && pair.data != nullptr; }

std::string_view Bytes(const TspInputPair& pair) {
  return std::string_view(static_cast<const char*>(pair.data), static_cast<size_t>(pair.length));
}

asn1::AObjRef Sequence() { return asn1::MakeCObj(kTagSequence, 0, 0); }

}  // namespace

bool CkroDecRespTSPRequest::BuildTimeStampReq(const TimeStampReqInput* input) {
  if (input == nullptr || input->pairs == nullptr) return false;
  const TspInputPair* pairs = input->pairs;
  const TspInputPair& algorithm = pairs[tsp::kFieldHashAlgorithm];
  const TspInputPair& hash = pairs[tsp::kFieldHashedMessage];
  const TspInputPair& policy = pairs[tsp::kFieldPolicy];
  const TspInputPair& nonce = pairs[tsp::kFieldNonce];
  const TspInputPair& certReq = pairs[tsp::kFieldCertReq];
  // Required fields and OID texts are checked before any node is made, so a rejected input leaves
  // root_ as it was.
  if (!Present(algorithm) || !Present(hash)) return false;
  if (!asn1::IsCanonicalDottedOid(Bytes(algorithm))) return false;
  if (Present(policy) && !asn1::IsCanonicalDottedOid(Bytes(policy))) return false;

  asn1::AObjRef hashAlgorithm = Sequence();
  hashAlgorithm->AddChild(asn1::MakeOidObj(kTagOid, std::string(Bytes(algorithm))));
  hashAlgorithm->AddChild(asn1::MakeObjFull(kTagNull, std::string()));
  asn1::AObjRef imprint = Sequence();
  imprint->AddChild(hashAlgorithm);
  imprint->AddChild(asn1::MakeObjFull(kTagOctetString, std::string(Bytes(hash))));

  asn1::AObjRef request = Sequence();
  // The single content octet 0x01 encodes version v1.
  request->AddChild(asn1::MakeObjFull(kTagInteger, std::string(1, '\x01')));
  request->AddChild(imprint);
  if (Present(policy)) request->AddChild(asn1::MakeOidObj(kTagOid, std::string(Bytes(policy))));
  // The nonce octets go in unchanged; no sign or leading-zero adjustment is made.
  if (Present(nonce)) request->AddChild(asn1::MakeObjFull(kTagInteger, std::string(Bytes(nonce))));
  // Only exactly "TRUE"; FALSE is the DEFAULT and is left out.
  if (Present(certReq) && Bytes(certReq) == "TRUE") {
    // 0xFF is the DER content of TRUE.
    request->AddChild(asn1::MakeObjFull(kTagBoolean, std::string(1, '\xFF')));
  }
  // root_ is replaced only here, after every check has passed.
  root_ = request;
  return true;
}

std::string CkroDecRespTSPRequest::WriteDer() const {
  if (!root_.IsSet()) return {};
  Krnl::TextStream out;
  const std::string noInput;
  root_->WriteDer(out, noInput);
  // A failed stream yields an empty string rather than partial DER.
  return out ? out.str() : std::string();
}

}  // namespace Krnl
