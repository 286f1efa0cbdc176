// CrlDecodeDriver and the issuer match text.
#include "kernel/asn1/aobj.h"
#include "kernel/registry/registry_entry.h"
#include "modules/crl/model/crl_record.h"
#include "modules/x509/names/names.h"

namespace crl {

namespace {

constexpr uint16_t kTagInteger = 0x02;
constexpr uint16_t kTagUtcTime = 0x17;
constexpr uint16_t kTagCrlExtensions = 0xA0;

constexpr const char* kOidCommonName = "2.5.4.3";
constexpr const char* kOidOrgUnit = "2.5.4.11";
constexpr const char* kOidOrganization = "2.5.4.10";

// CertificateList has exactly three elements; fewer is refused before
// anything is read.
constexpr size_t kCertificateListElements = 3;

const NodeRef* SetChild(const NodeRef& node, uint32_t i) {
  if (!node.IsSet()) return nullptr;
  const NodeRef* child = node->Child(i);
  return child != nullptr && child->IsSet() ? child : nullptr;
}

const NodeRef* SetConstructedChild(const NodeRef& node, uint32_t i) {
  if (!node.IsSet()) return nullptr;
  const NodeRef* child = node->ConstructedChild(i);
  return child != nullptr && child->IsSet() ? child : nullptr;
}

// The crlExtensions' Extensions SEQUENCE into the record's map.
void DecodeCrlExtensions(CrlRecord& record, const NodeRef& extensions) {
  // The map reads its bytes through a model's input.
  x509::CertificateModel holder;
  holder.input = record.input;
  record.extensions.DecodeExtensionMap(extensions, holder);
}

}  // namespace

CrlRecord::CrlRecord() : index(Krnl::MakeRef<RevokedSerialIndex>()) {}
CrlRecord::~CrlRecord() = default;

Krnl::RefPtr<CrlRecord> CrlRecordCreate() { return Krnl::MakeRef<CrlRecord>(); }

bool CrlDecodeDriver(CrlRecord& record, const NodeRef& tree, const Krnl::RegistryEntry* entry) {
  // CertificateList ::= SEQUENCE { tbsCertList, signatureAlgorithm, signatureValue }
  if (entry == nullptr || !entry->input.IsSet() || !tree.IsSet() || !tree->IsConstructed()) {
    return false;
  }
  const asn1::AObjList* elements = tree->Children();
  if (elements == nullptr || elements->size() < kCertificateListElements) return false;
  record.input = entry->input;
  record.entryTotal = 0;

  const NodeRef* tbs = SetConstructedChild(tree, 0);
  if (tbs == nullptr) return false;
  record.tbsCertList = *tbs;

  // version Version OPTIONAL: an INTEGER first shifts the time positions.
  const NodeRef* first = SetChild(*tbs, 0);
  if (first == nullptr) return false;
  uint32_t shift = 0;
  if ((*first)->Tag() == kTagInteger) {
    record.version = *first;
    shift = 1;
  }

  // signature AlgorithmIdentifier ::= SEQUENCE { algorithm OBJECT IDENTIFIER, ... }
  const NodeRef* signature = SetConstructedChild(*tbs, 0);
  if (signature == nullptr) return false;
  record.tbsSignature = *signature;
  const NodeRef* signatureOid = SetChild(*signature, 0);
  if (signatureOid == nullptr || !(*signatureOid)->IsOid()) return false;
  record.tbsSignatureOid = *signatureOid;

  // issuer Name
  const NodeRef* issuer = SetConstructedChild(*tbs, 1);
  if (issuer == nullptr) return false;
  record.issuer = *issuer;

  // thisUpdate Time: only UTCTime is accepted.
  const NodeRef* thisUpdate = SetChild(*tbs, shift + 2);
  if (thisUpdate == nullptr || (*thisUpdate)->Tag() != kTagUtcTime) return false;
  record.thisUpdate = *thisUpdate;

  // nextUpdate Time OPTIONAL: kept only as a UTCTime.
  const NodeRef* nextUpdate = SetChild(*tbs, shift + 3);
  if (nextUpdate != nullptr && (*nextUpdate)->Tag() == kTagUtcTime) record.nextUpdate = *nextUpdate;

  // revokedCertificates SEQUENCE OF ... OPTIONAL: the third constructed
  // element when its tag has the constructed and SEQUENCE bits.
  const NodeRef* revoked = SetConstructedChild(*tbs, 2);
  if (revoked != nullptr && ((*revoked)->Tag() & 0x30) == 0x30) {
    record.revokedCertificates = *revoked;
  }

  // crlExtensions [0] EXPLICIT Extensions OPTIONAL: the last constructed
  // element.
  const NodeRef* last = (*tbs)->ConstructedChildFromEnd(0);
  if (last != nullptr && last->IsSet() && (*last)->Tag() == kTagCrlExtensions) {
    const NodeRef* list = SetConstructedChild(*last, 0);
    if (list != nullptr && (*list)->Child(0) != nullptr) DecodeCrlExtensions(record, *list);
  }

  // signatureAlgorithm, signatureValue: the outer list's last elements.
  if (const NodeRef* algorithm = tree->ConstructedChildFromEnd(0);
      algorithm != nullptr && algorithm->IsSet()) {
    record.signatureAlgorithm = *algorithm;
    const NodeRef* oid = SetChild(*algorithm, 0);
    if (oid != nullptr && (*oid)->IsOid()) record.signatureAlgorithmOid = *oid;
  }
  if (const NodeRef* value = tree->LastChild(); value != nullptr && value->IsSet()) {
    record.signatureValue = *value;
  }

  x509::DecodeName(record.issuerName, record.issuer, record.input);
  CrlIssuerText(record.issuerName, record.input, record.issuerText);
  return true;
}

void CrlIssuerText(const x509::NameRecord& name, const Krnl::RefPtr<std::string>& input,
                   std::string& out) {
  out.clear();
  if (!input.IsSet()) return;
  const x509::AttrPair* cn = nullptr;
  const x509::AttrPair* ou = nullptr;
  const x509::AttrPair* o = nullptr;
  for (const x509::AttrPair& pair : name.pairs) {
    // Only a real OBJECT IDENTIFIER names the attribute: a string holding
    // "2.5.4.3" is not a CN.
    if (!pair.value.IsSet() || !pair.type.IsSet() || !pair.type->IsOid()) continue;
    const std::string type = pair.type->ContentString(*input, 0);
    if (type == kOidCommonName) {
      cn = &pair;
    } else if (type == kOidOrgUnit) {
      ou = &pair;
    } else if (type == kOidOrganization) {
      o = &pair;
    }
  }
  for (const x509::AttrPair* kept : {cn, ou, o}) {
    if (kept != nullptr) out += kept->value->DisplayText(*input);
  }
}

}  // namespace crl
