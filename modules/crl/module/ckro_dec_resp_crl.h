// Krnl::CkroDecRespCRL: the CRL module's schema, which the handle registry
// keeps in a decoded entry.
#pragma once

#include <ostream>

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

  RegistryEntry* entry = nullptr;     // not owned; set by the first Decode
  RefPtr<crl::CrlRecord> record;      // a holder without object until Decode
  // What the decode that made this schema returned, so a repeated decode
  // that changes nothing answers the same.
  kroStatus decodeStatus = KRO_E_DECODE;
};

}  // namespace Krnl
