/*
 * Reads a parsed BasicOCSPResponse into views that hold shared references to the tree and its
 * bytes. OcspFillView stores the tree and its bytes and passes tbsResponseData to
 * OcspDecodeResponseData. OcspSingleResponse then builds one SingleResponse view per index on
 * demand, and the other readers work only from such a view or record. Every field goes through
 * WithTag, so an element of the wrong type leaves that field unset and does not fail the whole
 * read.
 */
#include "modules/ocsp_response/ocsp_view.h"

#include "kernel/asn1/node_reader.h"
#include "modules/pkix/extensions/crl_reason.h"

namespace ocspresp {

using asn1::ChildCursor;
using asn1::ContextConstructed;
using asn1::ContextTag;
using asn1::NodeChild;
using asn1::NodeContent;
using asn1::NodeElementCount;
using asn1::NodeTag;

namespace {

// The node when it carries `tag`, else an unset reference.
Node WithTag(const Node& node, uint16_t tag) { return NodeTag(node) == tag ? node : Node(); }

}  // namespace

// BasicOCSPResponse ::= SEQUENCE { tbsResponseData, signatureAlgorithm,
//                                  signature, certs [0] OPTIONAL }
bool OcspFillView(OcspBasicResponseView& view, const Node& node, const Input& bytes) {
  // Three elements cover tbsResponseData, signatureAlgorithm and signature; the certs element need
  // not be present.
  if (!node.IsSet() || !bytes.IsSet() || NodeElementCount(node) < 3) return false;
  view.basicInput = bytes;
  view.basicResponse = node;
  // The record is allocated before ResponseData is decoded, so once the node is accepted
  // `responseData` is set whatever OcspDecodeResponseData returns.
  view.responseData = Krnl::MakeRef<OcspResponseDataRecord>();
  return OcspDecodeResponseData(*view.responseData,
                                WithTag(NodeChild(node, 0), asn1::kTagSequence), bytes);
}

bool OcspDecodeResponseData(OcspResponseDataRecord& record, const Node& node,
                            const Input& bytes) {
  // A set child 2 means at least three elements, the minimum when version is absent: responderID,
  // producedAt and responses.
  if (!node.IsSet() || !NodeChild(node, 2).IsSet()) return false;
  record.input = bytes;
  ChildCursor cursor(node);
  // version [0] EXPLICIT Version DEFAULT v1
  Node version;
  if (cursor.Optional(ContextConstructed(0), version)) {
    record.version = WithTag(NodeChild(version, 0), asn1::kTagInteger);
  }
  // responderID ResponderID (a CHOICE of [1] and [2]; read by its tag later)
  cursor.Next(record.responderId);
  // producedAt GeneralizedTime
  Node element;
  if (cursor.Next(element)) record.producedAt = WithTag(element, asn1::kTagGeneralizedTime);
  // responses SEQUENCE OF SingleResponse
  if (cursor.Next(element)) record.responses = WithTag(element, asn1::kTagSequence);
  // responseExtensions [1] EXPLICIT Extensions OPTIONAL, the last element
  if (!cursor.AtEnd()) {
    // Anything between responses and the end is skipped. Only the last element is examined, and
    // only a constructed [1] there yields the extensions.
    const Node last = asn1::NodeLastChild(node);
    if (NodeTag(last) == ContextConstructed(1)) {
      record.responseExtensions = WithTag(NodeChild(last, 0), asn1::kTagSequence);
    }
  }
  return true;
}

int32_t OcspResponseCount(const OcspResponseDataRecord& record) {
  return static_cast<int32_t>(NodeElementCount(record.responses));
}

// SingleResponse ::= SEQUENCE { certID, certStatus, thisUpdate,
//                               nextUpdate [0] OPTIONAL, singleExtensions [1] OPTIONAL }
OcspSingleResponseView OcspSingleResponse(const OcspResponseDataRecord& record, int32_t index) {
  OcspSingleResponseView view;
  // A negative index, or one at or past the count, returns the view with `filled` false. With
  // three responses, index 3 is refused.
  if (index < 0 || index >= OcspResponseCount(record)) return view;
  const Node element = NodeChild(record.responses, static_cast<uint32_t>(index));
  if (!asn1::NodeIsConstructed(element)) return view;
  view.filled = true;
  view.input = record.input;
  ChildCursor cursor(element);
  Node child;
  if (cursor.Next(child)) view.certId = WithTag(child, asn1::kTagSequence);
  cursor.Next(view.certStatus);
  if (cursor.Next(child)) view.thisUpdate = WithTag(child, asn1::kTagGeneralizedTime);
  // nextUpdate and singleExtensions are each taken only when their own context tag comes next, so
  // a missing nextUpdate does not shift the extensions.
  if (cursor.Optional(ContextConstructed(0), child)) {
    view.nextUpdate = WithTag(NodeChild(child, 0), asn1::kTagGeneralizedTime);
  }
  if (cursor.Optional(ContextConstructed(1), child)) {
    view.singleExtensions = WithTag(NodeChild(child, 0), asn1::kTagSequence);
  }
  return view;
}

// CertStatus ::= CHOICE { good [0] IMPLICIT NULL, revoked [1] IMPLICIT
//                         RevokedInfo, unknown [2] IMPLICIT UnknownInfo }
int32_t OcspCertStatus(const OcspSingleResponseView& view) {
  // The tag and its constructed bit must both match. Good and unknown are primitive and revoked is
  // constructed, so a constructed [0] yields -1.
  const unsigned tag = NodeTag(view.certStatus);
  if (tag == ContextTag(0)) return 0;
  if (tag == ContextConstructed(1)) return 1;
  if (tag == ContextTag(2)) return 2;
  return -1;
}

// RevokedInfo ::= SEQUENCE { revocationTime GeneralizedTime,
//                            revocationReason [0] EXPLICIT CRLReason OPTIONAL }
Node OcspRevocationTime(const OcspSingleResponseView& view) {
  if (OcspCertStatus(view) != 1) return {};
  return WithTag(NodeChild(view.certStatus, 0), asn1::kTagGeneralizedTime);
}

int32_t OcspReasonCode(const OcspSingleResponseView& view) {
  if (OcspCertStatus(view) != 1) return -1;
  // revocationReason is the second element of RevokedInfo. When it is missing or is not a
  // constructed [0], each step yields unset and the empty content gives -1.
  const Node reason = WithTag(NodeChild(view.certStatus, 1), ContextConstructed(0));
  const std::string content =
      NodeContent(WithTag(NodeChild(reason, 0), asn1::kTagEnumerated), view.input);
  if (content.empty()) return -1;
  return static_cast<uint8_t>(content[0]);
}

int32_t OcspReasonIndex(const OcspSingleResponseView& view) {
  const int32_t code = OcspReasonCode(view);
  if (code >= 0 && code <= 6) return code;
  // Codes 8 to 10 move down by one so the name table has no entry for code 7; code 9 gives index
  // 8.
  if (code >= 8 && code <= 10) return code - 1;
  return -1;
}

std::string OcspReasonName(const OcspSingleResponseView& view) {
  if (OcspReasonIndex(view) < 0) return {};
  // The index only decides whether a name exists; CrlReasonName receives the original code, not
  // the index.
  return x509::CrlReasonName(static_cast<uint8_t>(OcspReasonCode(view)));
}

std::string OcspVersionText(const OcspResponseDataRecord& record) {
  if (!record.version.IsSet()) return "01";
  return asn1::NodeHex(record.version, record.input);
}

// CertID ::= SEQUENCE { hashAlgorithm AlgorithmIdentifier,
//                       issuerNameHash OCTET STRING, issuerKeyHash OCTET STRING,
//                       serialNumber CertificateSerialNumber }
OcspCertIdParts OcspCertIdOf(const OcspSingleResponseView& view) {
  OcspCertIdParts parts;
  ChildCursor cursor(view.certId);
  Node child;
  // When the first element is not a SEQUENCE, the else branch steps past it, so the hashes and the
  // serial are still read from positions two to four.
  if (cursor.Required(asn1::kTagSequence, child)) {
    parts.hashAlgorithm = asn1::OidText(NodeChild(child, 0), view.input);
  } else {
    cursor.Next(child);
  }
  if (cursor.Next(child)) {
    parts.issuerNameHash = NodeContent(WithTag(child, asn1::kTagOctetString), view.input);
  }
  if (cursor.Next(child)) {
    parts.issuerKeyHash = NodeContent(WithTag(child, asn1::kTagOctetString), view.input);
  }
  if (cursor.Next(child)) {
    // The INTEGER node is kept beside its content octets so the XML writer can take its whole DER
    // for the decimal form.
    parts.serialNode = WithTag(child, asn1::kTagInteger);
    parts.serialNumber = NodeContent(parts.serialNode, view.input);
  }
  return parts;
}

}  // namespace ocspresp
