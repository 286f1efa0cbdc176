/*
 * Implements the certificate schema's accessors over its decoded model. Decode builds a fresh
 * CertificateModel from the registry entry's tree and input; every accessor then takes the
 * SchemaLock and answers empty, 0 or false while `model` is unset. Two macros stamp out the
 * accessors that just read one model node, as a ByteView into the input or as a copied string. The
 * text-building queries hand off to the model_text functions, which take the ModelLock inside the
 * SchemaLock already held here.
 */
#include "modules/x509/query/ckro_dec_resp_cert.h"

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "kernel/core/text_stream.h"
#include "kernel/registry/handle_registry.h"
#include "kernel/runtime/event_mutex.h"
#include "modules/pkix/extensions/key_ext.h"
#include "modules/x509/model/x509_locks.h"
#include "modules/x509/query/model_text.h"
#include "modules/x509/xml/certificate_xml.h"

namespace Krnl {

using asn1::NodeContent;
using asn1::NodeView;
using x509::SchemaLock;

CkroDecRespCert::CkroDecRespCert() = default;

// Drops this schema's reference to the model; the entry is not owned and is left alone.
CkroDecRespCert::~CkroDecRespCert() { model.Release(); }

bool CkroDecRespCert::Decode(RegistryEntry* registryEntry) {
  entry = registryEntry;
  // The model is replaced before the null check, so a null entry still leaves a fresh, empty model
  // set; Decode then returns false and later accessors read its unset fields as empty.
  model = MakeRef<x509::CertificateModel>();
  if (registryEntry == nullptr) return false;
  return model->BuildCertificateModel(&registryEntry->tree, &registryEntry->input);
}

void CkroDecRespCert::WriteXml(std::ostream& out, void* /*context*/) {
  EventMutexGuard lock(&SchemaLock);
  if (model.IsSet()) x509::WriteCertificateXml(*model, out);
}

bool CkroDecRespCert::GetExtensionValue(std::string& content, int32_t& critical,
                                        const std::string& oidText) const {
  EventMutexGuard lock(&SchemaLock);
  if (!model.IsSet()) return false;
  const x509::ExtensionEntry* found = x509::FindExtension(model->extensions, oidText);
  if (found == nullptr) return false;
  // Any nonzero stored flag is reported as 1.
  critical = found->critical != 0 ? 1 : 0;
  // Extension nodes are read against the extensions' own input buffer, not against model->input.
  content = NodeContent(found->value, model->extensions.input);
  return true;
}

// The plain accessors: one node of the model, read under the SchemaLock.
#define KRO_CERT_CONTENT(Name, field)               \
  std::string CkroDecRespCert::Name() const {       \
    EventMutexGuard lock(&SchemaLock);              \
    if (!model.IsSet()) return {};                  \
    return NodeContent(model->field, model->input); \
  }
// Same shape as KRO_CERT_CONTENT, but NodeView returns a view into the input instead of a copied
// string.
#define KRO_CERT_VIEW(Name, field)               \
  ByteView CkroDecRespCert::Name() const {       \
    EventMutexGuard lock(&SchemaLock);           \
    if (!model.IsSet()) return {};               \
    return NodeView(model->field, model->input); \
  }

KRO_CERT_VIEW(CertificateView, certificate)
KRO_CERT_VIEW(IssuerView, issuer)
KRO_CERT_VIEW(TbsView, tbsCertificate)
KRO_CERT_VIEW(SignatureView, signatureValue)
KRO_CERT_CONTENT(WrapperOidText, wrapperOid)
KRO_CERT_CONTENT(SerialContent, serialNumber)
KRO_CERT_CONTENT(SignatureOidText, signatureAlgorithmOid)
KRO_CERT_CONTENT(SpkiDer, subjectPublicKeyInfo)
KRO_CERT_CONTENT(IssuerUid, issuerUniqueId)
KRO_CERT_CONTENT(SubjectUid, subjectUniqueId)
KRO_CERT_CONTENT(VersionContent, version)
KRO_CERT_CONTENT(NotBeforeText, notBefore)
KRO_CERT_CONTENT(NotAfterText, notAfter)

#undef KRO_CERT_CONTENT
#undef KRO_CERT_VIEW

std::string CkroDecRespCert::SerialDer() const {
  EventMutexGuard lock(&SchemaLock);
  if (!model.IsSet()) return {};
  // NodeDer keeps tag and length, unlike SerialContent, which returns the content octets only.
  return asn1::NodeDer(model->serialNumber, model->input);
}

ByteView CkroDecRespCert::SubjectView() const {
  EventMutexGuard lock(&SchemaLock);
  if (!model.IsSet() || !model->subject.IsSet() || !model->subject->IsConstructed()) return {};
  return NodeView(model->subject, model->input);
}

std::string CkroDecRespCert::SubjectKeyId() const {
  EventMutexGuard lock(&SchemaLock);
  if (!model.IsSet()) return {};
  const x509::ExtensionEntry* found = x509::FindExtension(model->extensions, "2.5.29.14");
  if (found == nullptr) return {};
  // The OID is subjectKeyIdentifier; only the DER of the decoded KeyIdentifier is returned.
  return x509::DecodeSubjectKeyId(NodeContent(found->value, model->extensions.input)).der;
}

std::string CkroDecRespCert::CrlDpName() const {
  EventMutexGuard lock(&SchemaLock);
  std::string out;
  // With no model, `out` stays empty; otherwise CrlDpNameText clears it first and fills it only on
  // success.
  if (model.IsSet()) x509::CrlDpNameText(*model, out);
  return out;
}

std::string CkroDecRespCert::ValidityModel() const {
  EventMutexGuard lock(&SchemaLock);
  std::string out;
  if (model.IsSet()) x509::ValidityModelText(*model, out);
  return out;
}

std::string CkroDecRespCert::Xml() const {
  EventMutexGuard lock(&SchemaLock);
  Krnl::TextStream out;
  if (model.IsSet()) x509::WriteCertificateXml(*model, out);
  // The stream's buffer is moved out rather than copied.
  return std::move(out).str();
}

uint32_t CkroDecRespCert::Id() const {
  EventMutexGuard lock(&SchemaLock);
  return model.IsSet() ? model->CertificateId() : 0;
}

void CkroDecRespCert::BasicConstraints(int32_t* isCA, int32_t* selfIssued) const {
  EventMutexGuard lock(&SchemaLock);
  if (model.IsSet()) {
    // BasicConstraintsFlags zeroes both outputs itself; the else branch does the same, so both
    // pointers must be non-null and always receive 0 or 1.
    x509::BasicConstraintsFlags(*model, isCA, selfIssued);
  } else {
    *isCA = 0;
    *selfIssued = 0;
  }
}

}  // namespace Krnl
