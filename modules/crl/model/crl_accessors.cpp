// The small accessors behind the field slots.
#include "kernel/asn1/aobj.h"
#include "kernel/runtime/string_id.h"
#include "modules/crl/model/crl_record.h"
#include "modules/pkix/extensions/ext_value.h"
#include "modules/pkix/extensions/key_ext.h"
#include "modules/pkix/extensions/temp_parse.h"
#include "modules/pkix/names/names.h"

namespace crl {

namespace {
constexpr const char* kOidCrlNumber = "2.5.29.20";
constexpr const char* kOidDeltaCrlIndicator = "2.5.29.27";
constexpr const char* kOidAuthorityKeyId = "2.5.29.35";
}  // namespace

// Both outputs stay untouched when the OID is absent; `critical` is true for any nonzero stored
// flag.
bool CrlExtensionValue(const CrlRecord& record, std::string& value, bool& critical,
                       const std::string& oidText) {
  const x509::ExtensionEntry* entry = x509::FindExtension(record.extensions, oidText);
  if (entry == nullptr) return false;
  critical = entry->critical != 0;
  value = x509::ExtnValueContent(entry->value, record.input);
  return true;
}

bool CrlNumberInfo(const CrlRecord& record, std::string& number) {
  // The return reports only the deltaCRLIndicator, independent of whether a cRLNumber exists, so
  // callers should clear `number` first.
  const bool delta = x509::FindExtension(record.extensions, kOidDeltaCrlIndicator) != nullptr;
  if (const x509::ExtensionEntry* entry = x509::FindExtension(record.extensions, kOidCrlNumber)) {
    number = x509::ExtnValueContent(entry->value, record.input);
  }
  return delta;
}

std::string CrlAuthorityKeyId(const CrlRecord& record) {
  const x509::ExtensionEntry* entry = x509::FindExtension(record.extensions, kOidAuthorityKeyId);
  if (entry == nullptr) return {};
  // The extnValue content is parsed on its own, apart from the record's tree.
  const x509::CkroTempParse parsed(x509::ExtnValueContent(entry->value, record.input));
  if (!parsed.ok()) return {};
  x509::AuthKeyIdRecord aki;
  // An empty result covers absence, parse or decode failure and a missing keyIdentifier alike.
  if (!x509::DecodeAuthKeyId(aki, parsed.root(), parsed.input())) return {};
  if (!aki.keyIdentifier.IsSet()) return {};
  // The octets are read from the temporary parse's input, not from `record.input`.
  return aki.keyIdentifier->ContentString(*parsed.input(), 0);
}

void CrlIssuerNameList(const CrlRecord& record, std::vector<x509::AttrPair>& list) {
  if (!record.issuer.IsSet()) return;
  x509::NameRecord name;
  // `list` is left unchanged when the issuer is unset or fails to decode.
  if (x509::DecodeName(name, record.issuer, record.input)) list = name.pairs;
}

uint32_t CrlIdentityHash(const CrlRecord& record) {
  // An unset input yields 0, which a real hash could also equal.
  return record.input.IsSet() ? StringId32(*record.input) : 0;
}

}  // namespace crl
