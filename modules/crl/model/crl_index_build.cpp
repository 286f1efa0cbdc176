// The revoked-serial index of a decoded CRL: its build from
// revokedCertificates and the serial lookups.
#include "kernel/asn1/aobj.h"
#include "kernel/asn1/tags.h"
#include "kernel/asn1/text_codecs.h"
#include "kernel/core/hex_text.h"
#include "modules/crl/model/crl_record.h"
#include "modules/crl/model/revoked_list_bytes.h"

namespace crl {

namespace {

using asn1::kTagBoolean;
using asn1::kTagEnumerated;
using asn1::kTagGeneralizedTime;
using asn1::kTagInteger;
using asn1::kTagUtcTime;

constexpr const char* kOidReasonCode = "2.5.29.21";

// The entries are read through plain node pointers: a CRL holds up to
// millions of them, and a shared reference per read would cost a count
// update each.
const asn1::AObj* SetChild(const asn1::AObj& node, uint32_t i) {
  const asn1::AObjRef* child = node.Child(i);
  return child != nullptr && child->IsSet() ? child->Get() : nullptr;
}

// The extnValue node of the first Extension whose extnID is `oid`, or NULL.
//   Extension ::= SEQUENCE { extnID OBJECT IDENTIFIER,
//                            critical BOOLEAN DEFAULT FALSE, extnValue OCTET STRING }
const asn1::AObj* FindExtensionValue(const std::string& input, const asn1::AObj& extensions,
                                     const char* oid) {
  const asn1::AObjList* list = extensions.Children();
  if (list == nullptr) return nullptr;
  for (const asn1::AObjRef& extension : *list) {
    if (!extension.IsSet()) continue;
    const asn1::AObj* id = SetChild(*extension, 0);
    if (id == nullptr || !id->IsOid()) continue;
    const asn1::AObj* flag = SetChild(*extension, 1);
    const asn1::AObj* value =
        SetChild(*extension, flag != nullptr && flag->Tag() == kTagBoolean ? 2 : 1);
    if (value == nullptr) continue;
    // The first extension of an OID counts, as in the extension map.
    if (id->ContentString(input, 0) == oid) return value;
  }
  return nullptr;
}

}  // namespace

//   crlEntryExtensions Extensions OPTIONAL  -- the entry's third element
//   id-ce-cRLReasons: CRLReason ::= ENUMERATED
uint8_t CrlEntryReasonCode(const std::string& input, const asn1::AObj& entry) {
  const asn1::AObj* extensions = SetChild(entry, 2);
  if (extensions == nullptr || !extensions->IsConstructed()) return kNoReason;
  const asn1::AObj* value = FindExtensionValue(input, *extensions, kOidReasonCode);
  if (value == nullptr || value->IsConstructed()) return kNoReason;
  unsigned char tag = 0;
  std::string text;
  if (Krnl::DerPrimitiveText(value->ContentString(input, 0), &tag, text) != KRO_OK) {
    return kNoReason;
  }
  if (tag != kTagEnumerated || text.empty()) return kNoReason;
  return static_cast<uint8_t>(text[0]);
}

bool CrlBuildSerialIndex(CrlRecord& record) {
  if (!record.index.IsSet()) record.index = Krnl::MakeRef<RevokedSerialIndex>();
  RevokedSerialIndex& index = *record.index;
  if (record.revokedCertificates.IsSet() && record.input.IsSet()) {
    const std::string& input = *record.input;
    asn1::AObjList* entries = record.revokedCertificates->Children();
    if (entries != nullptr && entries->size() == 1 && (*entries)[0].IsSet() &&
        (*entries)[0]->Tag() == asn1::kNoTag) {
      // The list was left undecoded on purpose: its bytes are read instead.
      const int64_t at = record.revokedCertificates->Offset();
      if (at < 0 || !AddRevokedListBytes(input, static_cast<uint64_t>(at), index)) return false;
      asn1::AObjList().swap(*entries);
    } else if (entries != nullptr) {
      index.Reserve(entries->size(), entries->size() * 32);
      for (const asn1::AObjRef& entry : *entries) {
        // SEQUENCE { userCertificate, revocationDate, crlEntryExtensions OPTIONAL }
        if (!entry.IsSet() || !entry->IsConstructed()) continue;
        const asn1::AObj* serial = SetChild(*entry, 0);
        if (serial == nullptr || serial->Tag() != kTagInteger || serial->IsConstructed()) continue;
        std::string_view time;
        const asn1::AObj* date = SetChild(*entry, 1);
        if (date != nullptr && (date->Tag() == kTagUtcTime || date->Tag() == kTagGeneralizedTime)) {
          time = date->ContentView(input, 0).View();
        }
        index.Add(serial->ContentView(input, 0).View(), time, CrlEntryReasonCode(input, *entry));
      }
      // The index holds what later steps need: the entries' nodes go.
      asn1::AObjList().swap(*entries);
    }
  }
  record.entryTotal = index.Finish();
  record.indexComplete = true;
  return true;
}

bool CrlFindSerial(const CrlRecord& record, std::string_view serial,
                   RevokedSerialIndex::Entry* hit, uint32_t* offset) {
  if (!record.index.IsSet() || record.index->Empty()) return false;
  size_t at = 0;
  if (!record.index->Find(serial, &at, offset)) return false;
  if (hit != nullptr) *hit = record.index->At(at);
  return true;
}

bool CrlLookupSerial(const CrlRecord& record, std::string_view issuerText,
                     std::string_view serial, size_t* at, uint32_t* offset) {
  if (issuerText != record.issuerText) return false;
  if (!record.index.IsSet() || record.index->Empty()) return false;
  return record.index->Find(serial, at, offset);
}

void CrlSerialHex(std::string_view serial, std::string& out) {
  // Written into the caller's buffer without a temporary.
  Krnl::AssignHex(serial, out);
}

}  // namespace crl
