// The field slots: encodings, issuer, number, times, signature, key
// identifier, identity and extensions.
#include <cstdlib>
#include <sstream>
#include <vector>

#include "kernel/asn1/aobj.h"
#include "kernel/registry/registry_entry.h"
#include "modules/crl/module/crl_facet.h"
#include "modules/crl/module/slot_frame.h"
#include "modules/x509/model/node_access.h"
#include "modules/x509/names/name_export.h"

namespace {

using crl::CrlRecord;
using crl::NodeRef;
using Krnl::CkroDecRespCRL;

// What a byte or text slot reads from the record.
using RecordValue = std::string (*)(const CrlRecord&);

std::string IssuerEncoding(const CrlRecord& r) {
  return crl::ViewString(x509::NodeView(r.issuer, r.input));
}
std::string TbsEncoding(const CrlRecord& r) {
  return crl::ViewString(x509::NodeView(r.tbsCertList, r.input));
}
std::string ThisUpdateText(const CrlRecord& r) {
  return crl::ViewString(x509::NodeView(r.thisUpdate, r.input));
}
std::string NextUpdateText(const CrlRecord& r) {
  return crl::ViewString(x509::NodeView(r.nextUpdate, r.input));
}
std::string ThisUpdateDer(const CrlRecord& r) { return x509::NodeDer(r.thisUpdate, r.input); }
std::string AuthorityKeyId(const CrlRecord& r) { return crl::CrlAuthorityKeyId(r); }
std::string CrlNumber(const CrlRecord& r) {
  std::string value;
  bool critical = false;
  crl::CrlExtensionValue(r, value, critical, "2.5.29.20");
  return value;
}

kroStatus BytesSlot(int32_t handle, void** out, int32_t* length, RecordValue get) {
  if (!crl::ResetPair(out, length)) return KRO_E_INVALID_ARG;
  return crl::WithRecord(handle, KRO_E_INVALID_ARG, [&](const CrlRecord& r, CkroDecRespCRL&) {
    return crl::ExportBytes(get(r), out, length);
  });
}

kroStatus StringSlot(int32_t handle, std::string* out, RecordValue get, kroStatus empty) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  out->clear();
  return crl::WithRecord(handle, KRO_E_INVALID_ARG, [&](const CrlRecord& r, CkroDecRespCRL&) {
    return crl::AssignTwin(out, get(r), empty);
  });
}

// The input the handle's entry holds (the DER that the loader produced).
std::string EntryInput(const CkroDecRespCRL& schema) {
  if (schema.entry != nullptr && schema.entry->input.IsSet()) return *schema.entry->input;
  return {};
}

// The issuer's whole encoding cut from the input: from its first byte, its
// total size; empty for an indefinite length.
std::string IssuerCut(const CrlRecord& r) {
  if (!r.issuer.IsSet() || !r.input.IsSet() || !r.issuer->IsConstructed()) return {};
  const int64_t at = r.issuer->Offset();
  const int64_t size = r.issuer->Length();
  if (at < 0 || size <= 0 || static_cast<uint64_t>(at + size) > r.input->size()) return {};
  return r.input->substr(static_cast<size_t>(at), static_cast<size_t>(size));
}

}  // namespace

extern "C" {

kroStatus CrlGetEncoded(int32_t handle, void** bytes, int32_t* length) {
  if (!crl::ResetPair(bytes, length)) return KRO_E_INVALID_ARG;
  return crl::WithRecord(handle, KRO_E_INVALID_ARG, [&](const CrlRecord&, CkroDecRespCRL& s) {
    return crl::ExportBytes(EntryInput(s), bytes, length);
  });
}

kroStatus CrlGetEncodedStr(int32_t handle, std::string* out) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  out->clear();
  return crl::WithRecord(handle, KRO_E_NO_VALUE, [&](const CrlRecord&, CkroDecRespCRL& s) {
    return crl::AssignTwin(out, EntryInput(s), KRO_E_NO_VALUE);
  });
}

kroStatus CrlGetIssuerDer(int32_t h, void** b, int32_t* n) { return BytesSlot(h, b, n, &IssuerEncoding); }
kroStatus CrlGetIssuerDerStr(int32_t h, std::string* out) {
  return StringSlot(h, out, &IssuerEncoding, KRO_E_INVALID_ARG);
}

kroStatus CrlGetIssuerList(int32_t handle, TextTuple** list, int32_t* count) {
  if (!crl::ResetPair(list, count)) return KRO_E_INVALID_ARG;
  return crl::WithRecord(handle, KRO_E_INVALID_ARG, [&](const CrlRecord& r, CkroDecRespCRL&) {
    std::vector<x509::AttrPair> pairs;
    crl::CrlIssuerNameList(r, pairs);
    int exported = 0;
    const kroStatus status = x509::ExportNamePairs(pairs, r.input, list, &exported);
    *count = exported;
    return status;
  });
}

kroStatus CrlGetNumber(int32_t h, std::string* out) {
  return StringSlot(h, out, &CrlNumber, KRO_E_NO_VALUE);
}

kroStatus CrlGetNumberInfo(int32_t handle, ByteStringList* out) {
  if (out == nullptr) return KRO_E_INVALID_ARG;
  out->count = 0;
  out->items = nullptr;
  return crl::WithRecord(handle, KRO_E_INVALID_ARG, [&](const CrlRecord& r, CkroDecRespCRL&) {
    std::string number;
    const bool delta = crl::CrlNumberInfo(r, number);
    return Krnl::ExportStringListPair({IssuerCut(r), number, delta ? "1" : ""}, out);
  });
}

kroStatus CrlGetTbsDer(int32_t h, void** b, int32_t* n) { return BytesSlot(h, b, n, &TbsEncoding); }
kroStatus CrlGetTbsDerStr(int32_t h, std::string* out) {
  return StringSlot(h, out, &TbsEncoding, KRO_E_INVALID_ARG);
}

kroStatus CrlGetSignature(int32_t handle, void** algOid, int32_t* algOidLength, void** value,
                          int32_t* valueLength, void** spare, int32_t* spareLength) {
  const bool ok = crl::ResetPair(algOid, algOidLength) & crl::ResetPair(value, valueLength) &
                  crl::ResetPair(spare, spareLength);
  if (!ok) return KRO_E_INVALID_ARG;
  return crl::WithRecord(handle, KRO_E_INVALID_ARG, [&](const CrlRecord& r, CkroDecRespCRL&) {
    // The algorithm text and the (never set) spare may be empty; the result
    // is that of the signature value.
    Krnl::ExportByteView(x509::NodeView(r.signatureAlgorithmOid, r.input), algOid, algOidLength);
    Krnl::ExportByteView(x509::NodeView(r.spare, r.input), spare, spareLength);
    const kroStatus status =
        Krnl::ExportByteView(x509::NodeView(r.signatureValue, r.input), value, valueLength);
    if (status != KRO_OK) {
      std::free(*algOid);
      crl::ResetPair(algOid, algOidLength);
    }
    return status;
  });
}

kroStatus CrlGetSignatureStr(int32_t handle, std::string* algOid, std::string* value,
                             std::string* spare) {
  if (algOid == nullptr || value == nullptr || spare == nullptr) return KRO_E_INVALID_ARG;
  algOid->clear();
  value->clear();
  spare->clear();
  return crl::WithRecord(handle, KRO_E_INVALID_ARG, [&](const CrlRecord& r, CkroDecRespCRL&) {
    *algOid = crl::ViewString(x509::NodeView(r.signatureAlgorithmOid, r.input));
    *spare = crl::ViewString(x509::NodeView(r.spare, r.input));
    *value = crl::ViewString(x509::NodeView(r.signatureValue, r.input));
    return value->empty() ? KRO_E_INVALID_ARG : KRO_OK;
  });
}

kroStatus CrlGetThisUpdate(int32_t h, void** b, int32_t* n) {
  return BytesSlot(h, b, n, &ThisUpdateText);
}
kroStatus CrlGetThisUpdateStr(int32_t h, std::string* out) {
  return StringSlot(h, out, &ThisUpdateText, KRO_E_INVALID_ARG);
}
kroStatus CrlGetThisUpdateDer(int32_t h, std::string* out) {
  return StringSlot(h, out, &ThisUpdateDer, KRO_E_NO_VALUE);
}
kroStatus CrlGetNextUpdate(int32_t h, void** b, int32_t* n) {
  return BytesSlot(h, b, n, &NextUpdateText);
}
kroStatus CrlGetNextUpdateStr(int32_t h, std::string* out) {
  return StringSlot(h, out, &NextUpdateText, KRO_E_INVALID_ARG);
}
kroStatus CrlGetAuthorityKeyId(int32_t h, void** b, int32_t* n) {
  return BytesSlot(h, b, n, &AuthorityKeyId);
}
kroStatus CrlGetAuthorityKeyIdStr(int32_t h, std::string* out) {
  return StringSlot(h, out, &AuthorityKeyId, KRO_E_NO_VALUE);
}

kroStatus CrlGetIdentity(int32_t handle, uint32_t* id) {
  if (id == nullptr) return KRO_E_INVALID_ARG;
  *id = 0;
  return crl::WithRecord(handle, KRO_E_INVALID_ARG, [&](const CrlRecord& r, CkroDecRespCRL&) {
    *id = crl::CrlIdentityHash(r);
    return KRO_OK;
  });
}

kroStatus CrlGetExtension(int32_t handle, const char* oidText, ByteString** list, int32_t* count) {
  if (!crl::ResetPair(list, count) || oidText == nullptr) return KRO_E_INVALID_ARG;
  return crl::WithRecord(handle, KRO_E_INVALID_ARG, [&](const CrlRecord& r, CkroDecRespCRL&) {
    std::string value;
    bool critical = false;
    if (!crl::CrlExtensionValue(r, value, critical, oidText) || value.empty()) {
      return KRO_E_INVALID_ARG;
    }
    return Krnl::ExportStringList({value}, list, count);
  });
}

}  // extern "C"
