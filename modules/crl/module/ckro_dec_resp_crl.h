// Krnl::CkroDecRespCRL: the CRL module's schema, which the handle registry
// keeps in a decoded entry, with the field reads the slots hand out.
#pragma once

#include <ostream>
#include <string>

#include "kernel/core/byte_view.h"
#include "kernel/core/ref_ptr.h"
#include "kernel/registry/abstr_schema.h"
#include "kernel/runtime/kro_status.h"
#include "modules/crl/model/crl_record.h"

namespace Krnl {

class CkroDecRespCRL final : public CkroAbstrSchema {
 public:
  CkroDecRespCRL();
  ~CkroDecRespCRL() override;

  // A new record filled by CrlDecodeDriver from the entry's tree.
  bool Decode(RegistryEntry* entry) override;
  // The <CRL> view with every entry; `context` is not used.
  void WriteXml(std::ostream& out, void* context) override;

  // Field reads; empty when the record does not hold the field.
  std::string EncodedInput() const;     // the entry's input (the loaded DER)
  ByteView IssuerView() const;          // the issuer Name's whole encoding
  ByteView TbsView() const;             // the tbsCertList's whole encoding
  ByteView ThisUpdateView() const;      // thisUpdate content (the time text)
  ByteView NextUpdateView() const;      // nextUpdate content
  std::string ThisUpdateDer() const;    // thisUpdate tag, length and content
  std::string Number() const;           // cRLNumber extnValue content
  std::string AuthorityKeyId() const;   // keyIdentifier octets

  RegistryEntry* entry = nullptr;     // not owned; set by the first Decode
  RefPtr<crl::CrlRecord> record;      // a holder without object until Decode
  // What the decode that made this schema returned, so a repeated decode
  // that changes nothing answers the same.
  kroStatus decodeStatus = KRO_E_DECODE;
};

}  // namespace Krnl
