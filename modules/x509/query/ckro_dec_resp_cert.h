// The certificate module's schema: the decoded model attached to a handle of
// the registry, and the accessors behind the field queries.
//
// Every accessor takes the SchemaLock and reads the model through `model`;
// a field that a failed decode left unset reads as an empty value, so no
// accessor fails on a partial model. Byte views point into the entry's input
// and are valid while the handle is open (the callers copy them under the
// module's facet lock).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "kernel/core/byte_view.h"
#include "kernel/core/ref_ptr.h"
#include "kernel/registry/abstr_schema.h"
#include "kernel/runtime/kro_status.h"
#include "modules/x509/model/certificate_model.h"

struct ByteStringList;
struct TextTuple;

namespace Krnl {

struct RegistryEntry;

class CkroDecRespCert : public CkroAbstrSchema {
 public:
  CkroDecRespCert();
  ~CkroDecRespCert() override;

  // Keeps `entry`, replaces the model with a fresh one and builds it from the
  // entry's tree and input.
  bool Decode(RegistryEntry* entry) override;
  // The <Certificate> document of the model; `context` is not used.
  void WriteXml(std::ostream& out, void* context) override;

  // The extnValue content (the DER of the value) and criticality (0 or 1) of
  // the extension `oidText`. False when absent; the outputs are then left as
  // they were.
  bool GetExtensionValue(std::string& content, int32_t& critical, const std::string& oidText) const;

  // Values of the plain queries; empty when the model has none.
  ByteView CertificateView() const;  // the certificate's whole encoding
  std::string WrapperOidText() const;
  std::string SerialDer() const;      // tag, length and content
  std::string SerialContent() const;  // content octets as encoded
  ByteView IssuerView() const;
  ByteView SubjectView() const;  // empty unless the subject is constructed
  ByteView TbsView() const;
  std::string SignatureOidText() const;
  ByteView SignatureView() const;  // BIT STRING content, unused-bits octet included
  std::string SpkiDer() const;
  std::string IssuerUid() const;
  std::string SubjectUid() const;
  std::string VersionContent() const;
  std::string NotBeforeText() const;
  std::string NotAfterText() const;
  std::string SubjectKeyId() const;  // DER of the KeyIdentifier OCTET STRING
  std::string CrlDpName() const;
  std::string ValidityModel() const;
  std::string Xml() const;
  uint32_t Id() const;
  void BasicConstraints(int32_t* isCA, int32_t* selfIssued) const;

  // Nine '0'/'1' characters of KeyUsage bits 0-8. KRO_E_INVALID_ARG when the
  // extension is absent or empty, KRO_E_DECODE when its value has one byte
  // or less.
  kroStatus KeyUsageBits(std::string& out) const;
  // Key purposes as dotted text; KRO_E_NO_VALUE when the extension is absent
  // or empty (`critical` then untouched). A value that does not parse gives
  // KRO_OK and no purposes.
  kroStatus ExtKeyUsage(int32_t& critical, std::vector<std::string>& purposes) const;
  // The URIs of the CRL distribution points' full names / the OCSP responder
  // URIs, raw bytes as encoded. KRO_E_NO_VALUE when the extension is absent.
  kroStatus CrlUrls(std::vector<std::string>& urls) const;
  kroStatus OcspUrls(std::vector<std::string>& urls) const;
  // {whole SubjectPublicKeyInfo encoding, key length in bits as decimal
  // text}; KRO_E_NO_VALUE when the key does not decode.
  kroStatus PublicKeyItems(std::vector<std::string>& items) const;

  // C hand-over of the name lists (ExportNamePairs): issuer or subject
  // attribute pairs, and the first name of the subject alternative names.
  kroStatus ExportIssuerAttrs(TextTuple** list, int32_t* count) const;
  kroStatus ExportSubjectAttrs(TextTuple** list, int32_t* count) const;
  kroStatus ExportSubjectAltName(TextTuple** list, int32_t* count) const;

  // Fields.
  RefPtr<x509::CertificateModel> model;
  RegistryEntry* entry = nullptr;  // not owned; valid while the handle exists
};

}  // namespace Krnl
