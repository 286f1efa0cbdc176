#include "modules/x509/model/certificate_model.h"

#include "kernel/asn1/aobj.h"
#include "kernel/runtime/event_mutex.h"
#include "kernel/runtime/string_id.h"
#include "modules/x509/model/node_access.h"
#include "modules/x509/model/x509_locks.h"

namespace x509 {

namespace {

// Tags the decoder tests; everything else is taken by position.
constexpr uint16_t kTagInteger = 0x02;
constexpr uint16_t kTagSequence = 0x30;
constexpr uint16_t kTagVersion = 0xA0;
constexpr uint16_t kTagIssuerUidPrimitive = 0x81;
constexpr uint16_t kTagIssuerUidConstructed = 0xA1;
constexpr uint16_t kTagSubjectUidPrimitive = 0x82;
constexpr uint16_t kTagSubjectUidConstructed = 0xA2;
constexpr uint16_t kTagExtensions = 0xA3;

// TBSCertificate elements after the optional [0]: serialNumber, signature,
// issuer, validity, subject, subjectPublicKeyInfo.
constexpr size_t kMandatoryTbsElements = 6;

// Child i of `node` when it exists and is set, else NULL.
const asn1::AObjRef* SetChild(const asn1::AObjRef& node, uint32_t i) {
  if (!node.IsSet()) return nullptr;
  const asn1::AObjRef* child = node->Child(i);
  return child != nullptr && child->IsSet() ? child : nullptr;
}

const asn1::AObjRef* SetConstructedChild(const asn1::AObjRef& node, uint32_t i) {
  if (!node.IsSet()) return nullptr;
  const asn1::AObjRef* child = node->ConstructedChild(i);
  return child != nullptr && child->IsSet() ? child : nullptr;
}

// field := child i of node; false when there is none.
bool TakeChild(Krnl::RefPtr<asn1::AObj>& field, const asn1::AObjRef& node, uint32_t i) {
  const asn1::AObjRef* child = SetChild(node, i);
  if (child == nullptr) return false;
  field.Assign(*child);
  return true;
}

}  // namespace

CertificateModel::CertificateModel() = default;
CertificateModel::~CertificateModel() = default;

// Certificate ::= SEQUENCE { tbsCertificate, signatureAlgorithm, signatureValue }
// or, wrapped: SEQUENCE { OBJECT IDENTIFIER, ..., Certificate, ... } where the
// certificate is the first constructed element.
bool CertificateModel::BuildCertificateModel(const Krnl::RefPtr<asn1::AObj>* tree,
                                             const Krnl::RefPtr<std::string>* in) {
  EventMutexGuard lock(&ModelLock);
  // 1. Tree, root and input must exist.
  if (tree == nullptr || !tree->IsSet() || in == nullptr || !in->IsSet()) return false;
  const asn1::AObjRef& root = *tree;
  const std::string& bytes = **in;
  // 2. The root spans exactly the input: no indefinite length, no partial
  // element.
  if (root->Offset() == 0 && root->Length() != static_cast<int64_t>(bytes.size())) return false;
  // 3. The root is a SEQUENCE.
  if (root->Tag() != kTagSequence) return false;
  // 4.
  certificate.Assign(root);
  input.Assign(*in);
  // 5. A leading OID marks a wrapper around the certificate.
  const asn1::AObjRef* first = SetChild(root, 0);
  if (first == nullptr) return false;
  if ((*first)->IsOid()) {
    wrapperOid.Assign(*first);
    const asn1::AObjRef* inner = SetConstructedChild(root, 0);
    if (inner == nullptr) return false;
    certificate.Assign(*inner);
  }
  // 6.
  const asn1::AObjRef* tbs = SetConstructedChild(certificate, 0);
  if (tbs == nullptr) return false;
  tbsCertificate.Assign(*tbs);
  // 7. Six elements at least: a version-1 certificate has no [0] and may
  // have nothing after the key.
  const asn1::AObjList* elements = tbsCertificate->Children();
  if (elements == nullptr || elements->size() < kMandatoryTbsElements) return false;
  // 8.
  if (!TakeChild(tbsFirst, tbsCertificate, 0)) return false;
  uint32_t o = 0;
  if (tbsFirst->Tag() == kTagVersion) {
    o = 1;
    TakeChild(version, tbsFirst, 0);  // an empty [0] leaves version unset
  }
  // 9.
  const asn1::AObjRef* serial = SetChild(tbsCertificate, o);
  if (serial == nullptr || (*serial)->Tag() != kTagInteger) return false;
  serialNumber.Assign(*serial);
  // 10.
  if (!TakeChild(tbsSignature, tbsCertificate, o + 1)) return false;
  if (!TakeChild(tbsSignatureOid, tbsSignature, 0)) return false;
  // 11.
  if (!TakeChild(issuer, tbsCertificate, o + 2)) return false;
  // 12.
  if (!TakeChild(validity, tbsCertificate, o + 3)) return false;
  if (!TakeChild(notBefore, validity, 0)) return false;
  if (!TakeChild(notAfter, validity, 1)) return false;
  // 13.
  if (!TakeChild(subject, tbsCertificate, o + 4)) return false;
  // 14. With [0] and six elements the key is missing.
  if (!TakeChild(subjectPublicKeyInfo, tbsCertificate, o + 5)) return false;
  // 15. Optional [1], [2], [3] in this order; any other element ends them.
  const asn1::AObjRef* next = SetChild(tbsCertificate, o + 6);
  if (next != nullptr &&
      ((*next)->Tag() == kTagIssuerUidPrimitive || (*next)->Tag() == kTagIssuerUidConstructed)) {
    issuerUniqueId.Assign(*next);
    ++o;
    next = SetChild(tbsCertificate, o + 6);
  }
  if (next != nullptr &&
      ((*next)->Tag() == kTagSubjectUidPrimitive || (*next)->Tag() == kTagSubjectUidConstructed)) {
    subjectUniqueId.Assign(*next);
    ++o;
    next = SetChild(tbsCertificate, o + 6);
  }
  if (next != nullptr && (*next)->Tag() == kTagExtensions) {
    const asn1::AObjRef* list = SetConstructedChild(*next, 0);
    if (list != nullptr && (*list)->Children() != nullptr && !(*list)->Children()->empty()) {
      extensions.DecodeExtensionMap(*list, *this);
    }
  }
  // 16. The outer signature is optional.
  if (TakeChild(signatureAlgorithm, certificate, 1)) {
    TakeChild(signatureAlgorithmOid, signatureAlgorithm, 0);
  }
  TakeChild(signatureValue, certificate, 2);
  return true;
}

std::string CertificateModel::VersionText() const {
  EventMutexGuard lock(&ModelLock);
  const std::string content = NodeContent(version, input);
  if (!content.empty()) {
    if (content[0] == 1) return "2";
    if (content[0] == 2) return "3";
  }
  return "1";
}

uint32_t CertificateModel::CertificateId() const {
  return StringId32(NodeContent(issuer, input) + NodeContent(serialNumber, input));
}

}  // namespace x509
