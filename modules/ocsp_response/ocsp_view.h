// The decoded OCSP response (RFC 6960): shared references to the nodes of the
// BasicOCSPResponse's parse tree, filled by OcspFillView.
//
//   BasicOCSPResponse ::= SEQUENCE {
//     tbsResponseData     ResponseData,
//     signatureAlgorithm  AlgorithmIdentifier,
//     signature           BIT STRING,
//     certs           [0] EXPLICIT SEQUENCE OF Certificate OPTIONAL }
//   ResponseData ::= SEQUENCE {
//     version         [0] EXPLICIT Version DEFAULT v1,
//     responderID         ResponderID,
//     producedAt          GeneralizedTime,
//     responses           SEQUENCE OF SingleResponse,
//     responseExtensions [1] EXPLICIT Extensions OPTIONAL }
//   ResponderID ::= CHOICE { byName [1] Name, byKey [2] KeyHash }
//   SingleResponse ::= SEQUENCE {
//     certID              CertID,
//     certStatus          CertStatus,
//     thisUpdate          GeneralizedTime,
//     nextUpdate      [0] EXPLICIT GeneralizedTime OPTIONAL,
//     singleExtensions [1] EXPLICIT Extensions OPTIONAL }
//   CertStatus ::= CHOICE {
//     good    [0] IMPLICIT NULL,
//     revoked [1] IMPLICIT RevokedInfo,
//     unknown [2] IMPLICIT UnknownInfo }
//   RevokedInfo ::= SEQUENCE {
//     revocationTime      GeneralizedTime,
//     revocationReason [0] EXPLICIT CRLReason OPTIONAL }
//
// A field whose element does not carry the tag its type needs stays unset, so
// no reader takes a string for a time or an OID for a hash.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/asn1/aobj.h"
#include "kernel/core/ref_ptr.h"

namespace ocspresp {

using Node = asn1::AObjRef;
using Input = Krnl::RefPtr<std::string>;

struct OcspResponseDataRecord {
  Input input;                 // the bytes the nodes belong to
  Node version;                // INTEGER inside [0]; unset when absent
  Node responderId;            // the [1] or [2] element
  Node producedAt;             // GeneralizedTime
  Node responses;              // SEQUENCE OF SingleResponse
  Node responseExtensions;     // Extensions inside [1]; unset when absent
};

struct OcspBasicResponseView {
  Input basicInput;            // bytes the BasicOCSPResponse was parsed from
  Node basicResponse;          // the BasicOCSPResponse SEQUENCE
  Krnl::RefPtr<OcspResponseDataRecord> responseData;
};

// One SingleResponse, built per call.
struct OcspSingleResponseView {
  Input input;
  Node certId;                 // CertID SEQUENCE
  Node certStatus;             // [0], [1] or [2] element
  Node thisUpdate;             // GeneralizedTime
  Node nextUpdate;             // GeneralizedTime inside [0]; unset when absent
  Node singleExtensions;       // Extensions inside [1]; unset when absent
  bool filled = false;         // false for an element that is not constructed
};

// Fills `view` from a BasicOCSPResponse node over `bytes`. False when the node
// or the bytes are missing or the node has fewer than three elements; once
// the node is accepted, `responseData` is set and the result is that of
// OcspDecodeResponseData.
bool OcspFillView(OcspBasicResponseView& view, const Node& node, const Input& bytes);

// Fills `record` from the ResponseData node. False when the node is missing
// or has fewer than three elements.
bool OcspDecodeResponseData(OcspResponseDataRecord& record, const Node& node, const Input& bytes);

// The number of elements of `responses` (0 when unset).
int32_t OcspResponseCount(const OcspResponseDataRecord& record);

// The view of SingleResponse `index`; `filled` false outside 0..count-1 or
// for an element that is not constructed.
OcspSingleResponseView OcspSingleResponse(const OcspResponseDataRecord& record, int32_t index);

// certStatus by tag: 0 good (0x80), 1 revoked (0xA1), 2 unknown (0x82), -1.
int32_t OcspCertStatus(const OcspSingleResponseView& view);

// The revocationTime of a revoked status, else unset.
Node OcspRevocationTime(const OcspSingleResponseView& view);

// The CRLReason code of a revoked status (first content octet of the
// ENUMERATED inside revocationReason [0]); -1 when absent or empty.
int32_t OcspReasonCode(const OcspSingleResponseView& view);
// Position in the reason name table: 0-6 for codes 0-6, 7-9 for codes
// 8-10; -1 for code 7, other codes and an absent reason.
int32_t OcspReasonIndex(const OcspSingleResponseView& view);
// The reason's name, empty when absent or unknown.
std::string OcspReasonName(const OcspSingleResponseView& view);

// Upper-case hex of the version INTEGER's content octets, "01" when absent.
std::string OcspVersionText(const OcspResponseDataRecord& record);

// CertID parts: hash algorithm OID (dotted), issuerNameHash, issuerKeyHash
// and serialNumber content octets; an element of the wrong type is empty.
struct OcspCertIdParts {
  std::string hashAlgorithm;
  std::string issuerNameHash;
  std::string issuerKeyHash;
  std::string serialNumber;
  Node serialNode;             // the INTEGER node, unset when missing
};
OcspCertIdParts OcspCertIdOf(const OcspSingleResponseView& view);

}  // namespace ocspresp
