// CrlDecodeDriver and the issuer match text.
#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/registry/registry_entry.h"
#include "modules/crl/model/crl_record.h"
#include "modules/pkix/names/names.h"

namespace crl {

namespace {

// CertificateList has exactly three elements; fewer is refused before
// anything is read.
constexpr size_t kCertificateListElements = 3;

}  // namespace

CrlRecord::CrlRecord() : index(Krnl::MakeRef<RevokedSerialIndex>()) {}
CrlRecord::~CrlRecord() = default;

Krnl::RefPtr<CrlRecord> CrlRecordCreate() { return Krnl::MakeRef<CrlRecord>(); }

// The elements are taken by position where the structure fixes them (a
// constructed element counts only among the constructed ones); the tags
// tested are the ones that decide between alternatives.
bool CrlDecodeDriver(CrlRecord& record, const NodeRef& tree, const Krnl::RegistryEntry* entry) {
  using asn1::NodeChild;
  using asn1::NodeConstructedChild;
  using asn1::NodeTag;

  // CertificateList ::= SEQUENCE { tbsCertList, signatureAlgorithm, signatureValue }
  if (entry == nullptr || !entry->input.IsSet() || !asn1::NodeIsConstructed(tree) ||
      asn1::NodeElementCount(tree) < kCertificateListElements) {
    return false;
  }
  record.input = entry->input;
  record.entryTotal = 0;
  // Serials and times that lie in the input stay there. Set here, under the
  // registry lock the decode runs in: the input's count is shared with the
  // entry.
  if (record.index.IsSet()) record.index->SetSource(record.input);

  // tbsCertList TBSCertList: the first constructed element.
  const NodeRef tbs = NodeConstructedChild(tree, 0);
  if (!tbs.IsSet()) return false;
  record.tbsCertList = tbs;

  // version Version OPTIONAL: an INTEGER first shifts the time positions.
  const NodeRef first = NodeChild(tbs, 0);
  if (!first.IsSet()) return false;
  uint32_t shift = 0;
  if (NodeTag(first) == asn1::kTagInteger) {
    record.version = first;
    shift = 1;
  }

  // signature AlgorithmIdentifier ::= SEQUENCE { algorithm OBJECT IDENTIFIER, ... }
  record.tbsSignature = NodeConstructedChild(tbs, 0);
  if (!record.tbsSignature.IsSet()) return false;
  const NodeRef signatureOid = NodeChild(record.tbsSignature, 0);
  if (!asn1::NodeIsOid(signatureOid)) return false;
  record.tbsSignatureOid = signatureOid;

  // issuer Name: the second constructed element.
  record.issuer = NodeConstructedChild(tbs, 1);
  if (!record.issuer.IsSet()) return false;

  // thisUpdate Time: only UTCTime is accepted.
  const NodeRef thisUpdate = NodeChild(tbs, shift + 2);
  if (NodeTag(thisUpdate) != asn1::kTagUtcTime) return false;
  record.thisUpdate = thisUpdate;

  // nextUpdate Time OPTIONAL: kept only as a UTCTime.
  const NodeRef nextUpdate = NodeChild(tbs, shift + 3);
  if (NodeTag(nextUpdate) == asn1::kTagUtcTime) record.nextUpdate = nextUpdate;

  // revokedCertificates SEQUENCE OF ... OPTIONAL: the third constructed
  // element when its tag has the constructed and SEQUENCE bits.
  const NodeRef revoked = NodeConstructedChild(tbs, 2);
  if (revoked.IsSet() && (NodeTag(revoked) & asn1::kTagSequence) == asn1::kTagSequence) {
    record.revokedCertificates = revoked;
  }

  // crlExtensions [0] EXPLICIT Extensions OPTIONAL: the last constructed
  // element, holding a non-empty Extensions SEQUENCE.
  const NodeRef* last = tbs->ConstructedChildFromEnd(0);
  if (last != nullptr && NodeTag(*last) == asn1::ContextConstructed(0)) {
    const NodeRef list = NodeConstructedChild(*last, 0);
    if (asn1::NodeElementCount(list) > 0) record.extensions.DecodeExtensionMap(list, record.input);
  }

  // signatureAlgorithm, signatureValue: the outer list's last constructed
  // element and its last element. The algorithm's text is kept only from a
  // real OBJECT IDENTIFIER.
  if (const NodeRef* algorithm = tree->ConstructedChildFromEnd(0);
      algorithm != nullptr && algorithm->IsSet()) {
    record.signatureAlgorithm = *algorithm;
    const NodeRef oid = NodeChild(*algorithm, 0);
    if (asn1::NodeIsOid(oid)) record.signatureAlgorithmOid = oid;
  }
  record.signatureValue = asn1::NodeLastChild(tree);

  x509::DecodeName(record.issuerName, record.issuer, record.input);
  CrlIssuerText(record.issuerName, record.input, record.issuerText);
  return true;
}

void CrlIssuerText(const x509::NameRecord& name, const Krnl::RefPtr<std::string>& input,
                   std::string& out) {
  out.clear();
  if (!input.IsSet()) return;
  const x509::NamingAttrs attrs = x509::SelectNamingAttrs(name.pairs, input);
  for (const x509::AttrPair* kept : {attrs.commonName, attrs.orgUnit, attrs.organization}) {
    if (kept != nullptr) out += kept->value->DisplayText(*input);
  }
}

}  // namespace crl
