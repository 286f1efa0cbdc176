#include "modules/ocsp_response/ckro_dec_resp_ocsp.h"

#include <cstdint>

#include "kernel/asn1/node_reader.h"
#include "kernel/asn1/tags.h"
#include "kernel/registry/registry_entry.h"
#include "modules/pkix/extensions/temp_parse.h"

namespace Krnl {

using asn1::NodeChild;
using asn1::NodeTag;

namespace {

// A bare BasicOCSPResponse is told from other SEQUENCEs (a certificate, a
// CRL) by its tbsResponseData: a SEQUENCE holding, after an optional [0]
// version, the responderID [1] or [2], producedAt (GeneralizedTime) and
// responses (SEQUENCE).
bool LooksLikeBasicResponse(const asn1::AObjRef& root) {
  const asn1::AObjRef tbs = NodeChild(root, 0);
  if (NodeTag(tbs) != asn1::kTagSequence) return false;
  const uint32_t s = NodeTag(NodeChild(tbs, 0)) == asn1::ContextConstructed(0) ? 1 : 0;
  const unsigned responder = NodeTag(NodeChild(tbs, s));
  return (responder == asn1::ContextConstructed(1) || responder == asn1::ContextConstructed(2)) &&
         NodeTag(NodeChild(tbs, s + 1)) == asn1::kTagGeneralizedTime &&
         NodeTag(NodeChild(tbs, s + 2)) == asn1::kTagSequence;
}

}  // namespace

CkroDecRespOCSP::CkroDecRespOCSP() = default;
CkroDecRespOCSP::~CkroDecRespOCSP() = default;

asn1::AObjRef CkroDecRespOCSP::Root() const {
  return entry_ != nullptr ? entry_->tree : asn1::AObjRef();
}

Krnl::RefPtr<std::string> CkroDecRespOCSP::EntryInput() const {
  return entry_ != nullptr ? entry_->input : Krnl::RefPtr<std::string>();
}

asn1::AObjRef CkroDecRespOCSP::ResponseTypeNode() const {
  // [0] EXPLICIT ResponseBytes: SEQUENCE { responseType, response }
  return NodeChild(NodeChild(NodeChild(Root(), 1), 0), 0);
}

bool CkroDecRespOCSP::Decode(RegistryEntry* entry) {
  entry_ = entry;
  const asn1::AObjRef root = Root();
  const asn1::AObjRef status = NodeChild(root, 0);
  if (!status.IsSet()) return false;
  if (NodeTag(status) != asn1::kTagEnumerated) {
    if (!LooksLikeBasicResponse(root)) return false;
    return ocspresp::OcspFillView(view_, root, entry->input);
  }
  // responseBytes [0] EXPLICIT ResponseBytes OPTIONAL: a status alone is a
  // complete response.
  const asn1::AObjRef wrapper = NodeChild(root, 1);
  if (!wrapper.IsSet()) return true;
  if (NodeTag(wrapper) != asn1::ContextConstructed(0)) return false;
  // ResponseBytes ::= SEQUENCE { responseType OBJECT IDENTIFIER,
  //                              response OCTET STRING }
  asn1::ChildCursor cursor(NodeChild(wrapper, 0));
  if (NodeTag(NodeChild(wrapper, 0)) != asn1::kTagSequence) return false;
  asn1::AObjRef type;
  asn1::AObjRef response;
  if (!cursor.Required(asn1::kTagOid, type) ||
      !cursor.Required(asn1::kTagOctetString, response)) {
    return false;
  }
  // The BasicOCSPResponse is parsed as a temporary entry; the view keeps its
  // own references to that tree and its bytes. The responseType is shown,
  // not compared with id-pkix-ocsp-basic.
  const x509::CkroTempParse basic(asn1::NodeContent(response, entry->input));
  if (basic.ok()) ocspresp::OcspFillView(view_, basic.root(), basic.input());
  return true;
}

int32_t CkroDecRespOCSP::ResponseStatus() const {
  const asn1::AObjRef status = NodeChild(Root(), 0);
  if (!status.IsSet()) return -1;
  if (NodeTag(status) != asn1::kTagEnumerated) return view_.responseData.IsSet() ? 0 : -1;
  const std::string content = asn1::NodeContent(status, EntryInput());
  // An ENUMERATED without content names no status.
  if (content.empty()) return -1;
  switch (static_cast<uint8_t>(content[0])) {
    case 0: case 1: case 2: case 3: case 5: case 6:
      return static_cast<uint8_t>(content[0]);
    default:
      return -1;
  }
}

}  // namespace Krnl
