// The field slots: encodings, issuer, number, times, signature, key
// identifier, identity and extensions.
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/asn1/aobj.h"
#include "kernel/asn1/node_reader.h"
#include "modules/crl/module/crl_facet.h"
#include "modules/crl/module/crl_frame.h"
#include "modules/pkix/names/name_export.h"

namespace {

using crl::CrlRecord;
using Krnl::CkroDecRespCRL;
using Krnl::ResetPair;

// The issuer's whole encoding cut from the input: from its first byte, its
// total size; empty for an indefinite length.
std::string IssuerCut(const CrlRecord& r) {
  // A missing node, a missing input or a primitive issuer node all give an empty string.
  if (!r.issuer.IsSet() || !r.input.IsSet() || !r.issuer->IsConstructed()) return {};
  const int64_t at = r.issuer->Offset();
  const int64_t size = r.issuer->Length();
  // Offset and Length are signed, so a negative offset or a non-positive size gives empty, and the
  // cut must end within the input. For example, offset 20 and size 80 on a 90-byte input reach
  // byte 100, which is past 90, so the result is empty.
  if (at < 0 || size <= 0 || static_cast<uint64_t>(at + size) > r.input->size()) return {};
  return r.input->substr(static_cast<size_t>(at), static_cast<size_t>(size));
}

// Copies a view into a fresh string, so a caller can build every output before swapping any of
// them into place.
std::string ViewString(const Krnl::ByteView& view) {
  std::string out;
  Krnl::AssignView(out, view);
  return out;
}

}  // namespace

extern "C" {

// Each C slot hands a schema method to the decoder frame, which looks up the handle under the
// registry lock and makes the malloc'd copy. Through Frame(), an empty value is KRO_E_INVALID_ARG.
kroStatus CrlGetEncoded(int32_t h, void** b, int32_t* n) {
  return crl::Frame().Bytes(h, b, n, &CkroDecRespCRL::EncodedInput);
}
kroStatus CrlGetEncodedStr(int32_t h, std::string* out) {
  return crl::EncodedTwinFrame().Twin(h, out, &CkroDecRespCRL::EncodedInput);
}
kroStatus CrlGetIssuerDer(int32_t h, void** b, int32_t* n) {
  return crl::Frame().Bytes(h, b, n, &CkroDecRespCRL::IssuerView);
}
kroStatus CrlGetIssuerDerStr(int32_t h, std::string* out) {
  return crl::InvalidTwinFrame().Twin(h, out, &CkroDecRespCRL::IssuerView);
}
kroStatus CrlGetNumber(int32_t h, std::string* out) {
  // Slot 11 has only a std::string form, so through Frame() an empty number is KRO_E_NO_VALUE.
  return crl::Frame().Twin(h, out, &CkroDecRespCRL::Number);
}
kroStatus CrlGetTbsDer(int32_t h, void** b, int32_t* n) {
  return crl::Frame().Bytes(h, b, n, &CkroDecRespCRL::TbsView);
}
kroStatus CrlGetTbsDerStr(int32_t h, std::string* out) {
  return crl::InvalidTwinFrame().Twin(h, out, &CkroDecRespCRL::TbsView);
}
kroStatus CrlGetThisUpdate(int32_t h, void** b, int32_t* n) {
  return crl::Frame().Bytes(h, b, n, &CkroDecRespCRL::ThisUpdateView);
}
kroStatus CrlGetThisUpdateStr(int32_t h, std::string* out) {
  return crl::InvalidTwinFrame().Twin(h, out, &CkroDecRespCRL::ThisUpdateView);
}
kroStatus CrlGetThisUpdateDer(int32_t h, std::string* out) {
  // Unlike slot 23, this twin uses Frame(), so an empty DER copy is KRO_E_NO_VALUE rather than
  // KRO_E_INVALID_ARG.
  return crl::Frame().Twin(h, out, &CkroDecRespCRL::ThisUpdateDer);
}
kroStatus CrlGetNextUpdate(int32_t h, void** b, int32_t* n) {
  return crl::Frame().Bytes(h, b, n, &CkroDecRespCRL::NextUpdateView);
}
kroStatus CrlGetNextUpdateStr(int32_t h, std::string* out) {
  return crl::InvalidTwinFrame().Twin(h, out, &CkroDecRespCRL::NextUpdateView);
}
kroStatus CrlGetAuthorityKeyId(int32_t h, void** b, int32_t* n) {
  return crl::Frame().Bytes(h, b, n, &CkroDecRespCRL::AuthorityKeyId);
}
kroStatus CrlGetAuthorityKeyIdStr(int32_t h, std::string* out) {
  // Goes through Frame(), so an empty key identifier is KRO_E_NO_VALUE here, while the C form in
  // slot 27 answers KRO_E_INVALID_ARG for it.
  return crl::Frame().Twin(h, out, &CkroDecRespCRL::AuthorityKeyId);
}

kroStatus CrlGetIssuerList(int32_t handle, TextTuple** list, int32_t* count) {
  // ResetPair clears both outputs, and when it refuses them the call returns before any lock is
  // taken.
  if (!ResetPair(list, count)) return KRO_E_INVALID_ARG;
  return crl::WithRecord(handle, [&](const CrlRecord& r, CkroDecRespCRL&) {
    std::vector<x509::AttrPair> pairs;
    crl::CrlIssuerNameList(r, pairs);
    int exported = 0;
    // The count is copied out whatever status the export returns.
    const kroStatus status = x509::ExportNamePairs(pairs, r.input, list, &exported);
    *count = exported;
    return status;
  });
}

kroStatus CrlGetNumberInfo(int32_t handle, ByteStringList* out) {
  // The list is emptied before the lookup, so a refused handle hands back no pointer.
  if (out == nullptr) return KRO_E_INVALID_ARG;
  *out = ByteStringList{0, nullptr};
  return crl::WithRecord(handle, [&](const CrlRecord& r, CkroDecRespCRL&) {
    std::string number;
    const bool delta = crl::CrlNumberInfo(r, number);
    // The three strings come in a fixed order: the issuer's whole encoding, the CRL number, and
    // "1" when CrlNumberInfo reports a delta, otherwise empty.
    return Krnl::ExportStringListPair({IssuerCut(r), number, delta ? "1" : ""}, out);
  });
}

kroStatus CrlGetSignature(int32_t handle, void** algOid, int32_t* algOidLength, void** value,
                          int32_t* valueLength, void** spare, int32_t* spareLength) {
  // All three pairs are reset, whichever of them is refused.
  const bool algOidOk = ResetPair(algOid, algOidLength);
  const bool valueOk = ResetPair(value, valueLength);
  const bool spareOk = ResetPair(spare, spareLength);
  if (!algOidOk || !valueOk || !spareOk) return KRO_E_INVALID_ARG;
  return crl::WithRecord(handle, [&](const CrlRecord& r, CkroDecRespCRL&) {
    // The algorithm text and the (never set) spare may be empty; the result
    // is that of the signature value, and on its failure nothing is handed
    // out. An algorithm text that cannot be copied for want of memory is the
    // answer: a signature is never handed out without its algorithm.
    const kroStatus oidCopy = Krnl::ExportByteView(
        asn1::NodeView(r.signatureAlgorithmOid, r.input), algOid, algOidLength);
    if (oidCopy == KRO_E_NO_MEMORY) return oidCopy;
    // The spare's export status is ignored.
    Krnl::ExportByteView(asn1::NodeView(r.spare, r.input), spare, spareLength);
    const kroStatus status =
        Krnl::ExportByteView(asn1::NodeView(r.signatureValue, r.input), value, valueLength);
    // The algorithm copy already made is freed and its pair reset, so on failure the caller owns
    // no algorithm buffer.
    if (status != KRO_OK) {
      std::free(*algOid);
      ResetPair(algOid, algOidLength);
    }
    return status;
  });
}

kroStatus CrlGetSignatureStr(int32_t handle, std::string* algOid, std::string* value,
                             std::string* spare) {
  // Any null output is refused before the others are cleared, so that refusal leaves all three
  // strings untouched.
  if (algOid == nullptr || value == nullptr || spare == nullptr) return KRO_E_INVALID_ARG;
  algOid->clear();
  value->clear();
  spare->clear();
  return crl::WithRecord(handle, [&](const CrlRecord& r, CkroDecRespCRL&) {
    // Made first and handed over together: a copy that fails for want of
    // memory leaves all three outputs empty.
    std::string oidText = ViewString(asn1::NodeView(r.signatureAlgorithmOid, r.input));
    std::string spareBytes = ViewString(asn1::NodeView(r.spare, r.input));
    std::string valueBytes = ViewString(asn1::NodeView(r.signatureValue, r.input));
    // Swapping moves each buffer in without copying, so once the three copies above exist nothing
    // after them can fail.
    algOid->swap(oidText);
    spare->swap(spareBytes);
    value->swap(valueBytes);
    // Only the signature value decides the result; an empty algorithm text or spare still answers
    // KRO_OK.
    return value->empty() ? KRO_E_INVALID_ARG : KRO_OK;
  });
}

kroStatus CrlGetIdentity(int32_t handle, uint32_t* id) {
  if (id == nullptr) return KRO_E_INVALID_ARG;
  *id = 0;
  return crl::WithRecord(handle, [&](const CrlRecord& r, CkroDecRespCRL&) {
    *id = crl::CrlIdentityHash(r);
    return KRO_OK;
  });
}

kroStatus CrlGetExtension(int32_t handle, const char* oidText, ByteString** list, int32_t* count) {
  // A null OID text is refused only after ResetPair has already cleared the outputs.
  if (!ResetPair(list, count) || oidText == nullptr) return KRO_E_INVALID_ARG;
  return crl::WithRecord(handle, [&](const CrlRecord& r, CkroDecRespCRL&) {
    std::string value;
    bool critical = false;
    // A failed lookup and an empty value give the same KRO_E_INVALID_ARG, and criticality is not
    // reported.
    if (!crl::CrlExtensionValue(r, value, critical, oidText) || value.empty()) {
      return KRO_E_INVALID_ARG;
    }
    // The single value goes out as a list holding one string.
    return Krnl::ExportStringList({value}, list, count);
  });
}

}  // extern "C"
