#include "modules/crl/module/ckro_dec_resp_crl.h"

#include "kernel/registry/registry_entry.h"
#include "modules/crl/xml/crl_xml.h"

namespace Krnl {

CkroDecRespCRL::CkroDecRespCRL() : record(RefPtr<crl::CrlRecord>::Adopt(nullptr)) {}
CkroDecRespCRL::~CkroDecRespCRL() = default;

bool CkroDecRespCRL::Decode(RegistryEntry* e) {
  entry = e;
  record = crl::CrlRecordCreate();
  if (e == nullptr) return false;
  return crl::CrlDecodeDriver(*record, e->tree, e);
}

void CkroDecRespCRL::WriteXml(std::ostream& out, void* /*context*/) {
  if (record.IsSet()) crl::CrlXmlEntryWindow(*record, out, 0, 0xFFFFFFFFu);
}

}  // namespace Krnl
