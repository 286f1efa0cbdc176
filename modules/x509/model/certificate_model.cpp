#include "modules/x509/model/certificate_model.h"

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/runtime/event_mutex.h"
#include "kernel/runtime/string_id.h"
#include "modules/x509/model/x509_locks.h"

namespace x509 {

namespace {

using asn1::ChildCursor;
using asn1::ContextConstructed;
using asn1::ContextTag;
using asn1::Node;
using asn1::NodeChild;
using asn1::NodeConstructedChild;

// TBSCertificate elements after the optional [0]: serialNumber, signature,
// issuer, validity, subject, subjectPublicKeyInfo.
constexpr size_t kMandatoryTbsElements = 6;

// Takes the next child of `fields` into `field`; false at the end.
bool Take(ChildCursor& fields, Krnl::RefPtr<asn1::AObj>& field) { return fields.Next(field); }

// Takes child i of `node` into `field`; false when there is none.
bool TakeChild(Krnl::RefPtr<asn1::AObj>& field, const Node& node, uint32_t i) {
  Node child = NodeChild(node, i);
  if (!child.IsSet()) return false;
  field = std::move(child);
  return true;
}

}  // namespace

CertificateModel::CertificateModel() = default;
CertificateModel::~CertificateModel() = default;

// The steps read the tree top down. Where the decoder tests no tag, the child
// is taken by its position; every test a step makes is named in its comment.
bool CertificateModel::BuildCertificateModel(const Krnl::RefPtr<asn1::AObj>* tree,
                                             const Krnl::RefPtr<std::string>* in) {
  EventMutexGuard lock(&ModelLock);
  if (tree == nullptr || !tree->IsSet() || in == nullptr || !in->IsSet()) return false;
  const Node& root = *tree;
  const std::string& bytes = **in;
  // The root spans exactly the input: no indefinite length, no partial
  // element. It is a SEQUENCE.
  if (root->Offset() == 0 && root->Length() != static_cast<int64_t>(bytes.size())) return false;
  if (root->Tag() != asn1::kTagSequence) return false;
  certificate.Assign(root);
  input.Assign(*in);

  // Wrapped form: SEQUENCE { OBJECT IDENTIFIER, ..., Certificate, ... } where
  // the certificate is the first constructed element.
  const Node first = NodeChild(root, 0);
  if (!first.IsSet()) return false;
  if (first->IsOid()) {
    wrapperOid.Assign(first);
    const Node inner = NodeConstructedChild(root, 0);
    if (!inner.IsSet()) return false;
    certificate.Assign(inner);
  }

  //   Certificate ::= SEQUENCE {
  //     tbsCertificate       TBSCertificate,      -- the first constructed element
  //     signatureAlgorithm   AlgorithmIdentifier,  -- element 1, optional here
  //     signatureValue       BIT STRING }          -- element 2, optional here
  const Node tbs = NodeConstructedChild(certificate, 0);
  if (!tbs.IsSet()) return false;
  tbsCertificate.Assign(tbs);

  // A version-1 certificate has no [0] and may have nothing after the key:
  // six elements at least.
  if (asn1::NodeElementCount(tbsCertificate) < kMandatoryTbsElements) return false;
  ChildCursor fields(tbsCertificate);
  tbsFirst = fields.Peek();

  //     version         [0] EXPLICIT Version DEFAULT v1,
  // An empty [0] leaves version unset.
  Node versionWrapper;
  if (fields.Optional(ContextConstructed(0), versionWrapper)) {
    TakeChild(version, versionWrapper, 0);
  }
  //     serialNumber         CertificateSerialNumber,     -- INTEGER, tested
  if (!fields.Required(asn1::kTagInteger, serialNumber)) return false;
  //     signature            AlgorithmIdentifier,         -- by position
  if (!Take(fields, tbsSignature)) return false;
  if (!TakeChild(tbsSignatureOid, tbsSignature, 0)) return false;
  //     issuer               Name,                        -- by position
  if (!Take(fields, issuer)) return false;
  //     validity             Validity,                    -- by position
  //   Validity ::= SEQUENCE { notBefore Time, notAfter Time }
  if (!Take(fields, validity)) return false;
  if (!TakeChild(notBefore, validity, 0)) return false;
  if (!TakeChild(notAfter, validity, 1)) return false;
  //     subject              Name,                        -- by position
  if (!Take(fields, subject)) return false;
  //     subjectPublicKeyInfo SubjectPublicKeyInfo,        -- by position
  // With [0] and six elements the key is missing.
  if (!Take(fields, subjectPublicKeyInfo)) return false;
  //     issuerUniqueID  [1] IMPLICIT UniqueIdentifier OPTIONAL,
  //     subjectUniqueID [2] IMPLICIT UniqueIdentifier OPTIONAL,
  // Primitive or constructed; in this order, any other element ends them.
  if (!fields.Optional(ContextTag(1), issuerUniqueId)) {
    fields.Optional(ContextConstructed(1), issuerUniqueId);
  }
  if (!fields.Optional(ContextTag(2), subjectUniqueId)) {
    fields.Optional(ContextConstructed(2), subjectUniqueId);
  }
  //     extensions      [3] EXPLICIT Extensions OPTIONAL }
  Node extensionsWrapper;
  if (fields.Optional(ContextConstructed(3), extensionsWrapper)) {
    const Node list = NodeConstructedChild(extensionsWrapper, 0);
    if (asn1::NodeElementCount(list) > 0) extensions.DecodeExtensionMap(list, input);
  }

  // The outer signature is optional.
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
