/*
 * Implements the CRL schema that the registry keeps for each decoded entry. Decode swaps in a new
 * record and has CrlDecodeDriver fill it from the entry's parse tree. Every later read goes
 * through that record: it cuts views or DER copies of the record's nodes out of the record's
 * input, or asks the record helpers for extension data. Each read first checks that a record is
 * held, and answers empty otherwise.
 */
#include "modules/crl/module/ckro_dec_resp_crl.h"

#include "kernel/asn1/node_reader.h"
#include "kernel/registry/registry_entry.h"
#include "modules/crl/xml/crl_xml.h"

namespace Krnl {

namespace {
constexpr const char* kOidCrlNumber = "2.5.29.20";
}  // namespace

CkroDecRespCRL::CkroDecRespCRL() : record(RefPtr<crl::CrlRecord>::Adopt(nullptr)) {}
CkroDecRespCRL::~CkroDecRespCRL() = default;

bool CkroDecRespCRL::Decode(RegistryEntry* e) {
  entry = e;
  record = crl::CrlRecordCreate();
  // Both members are replaced before the null check, so even a refused call drops the previous
  // record.
  if (e == nullptr) return false;
  return crl::CrlDecodeDriver(*record, e->tree, e);
}

void CkroDecRespCRL::WriteXml(std::ostream& out, void* /*context*/) {
  if (record.IsSet()) crl::CrlXmlEntryWindow(*record, out, 0, 0xFFFFFFFFu);
}

std::string CkroDecRespCRL::EncodedInput() const {
  return entry != nullptr && entry->input.IsSet() ? *entry->input : std::string();
}

ByteView CkroDecRespCRL::IssuerView() const {
  return record.IsSet() ? asn1::NodeView(record->issuer, record->input) : ByteView();
}
ByteView CkroDecRespCRL::TbsView() const {
  return record.IsSet() ? asn1::NodeView(record->tbsCertList, record->input) : ByteView();
}
ByteView CkroDecRespCRL::ThisUpdateView() const {
  return record.IsSet() ? asn1::NodeView(record->thisUpdate, record->input) : ByteView();
}
ByteView CkroDecRespCRL::NextUpdateView() const {
  return record.IsSet() ? asn1::NodeView(record->nextUpdate, record->input) : ByteView();
}
std::string CkroDecRespCRL::ThisUpdateDer() const {
  return record.IsSet() ? asn1::NodeDer(record->thisUpdate, record->input) : std::string();
}
std::string CkroDecRespCRL::Number() const {
  std::string value;
  bool critical = false;
  // The criticality flag is read only to satisfy the call and is then dropped.
  if (record.IsSet()) crl::CrlExtensionValue(*record, value, critical, kOidCrlNumber);
  return value;
}
std::string CkroDecRespCRL::AuthorityKeyId() const {
  return record.IsSet() ? crl::CrlAuthorityKeyId(*record) : std::string();
}

}  // namespace Krnl
