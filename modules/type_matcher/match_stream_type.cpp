/*
 * Classifies a byte stream into a StreamTypeCode by trying header probes first and then falling
 * back to parsing DER through the handle registry. MatchStreamType runs the probes in a fixed
 * order. For DER-looking input with a registry handle, it calls MatchDer, which parses the entry's
 * bytes under depth and length limits and reads the content-type OID. For signed data,
 * SignedDataCode adds flags for OIDs found in the tree. It classifies the encapsulated content by
 * calling MatchStreamType again without a registry, so that nested call never parses.
 */
#include "modules/type_matcher/match_stream_type.h"

#include <string>

#include "kernel/asn1/node_reader.h"
#include "modules/type_matcher/stream_probes.h"

namespace typematch {

namespace {

const char* const kOidData = "1.2.840.113549.1.7.1";
const char* const kOidSignedData = "1.2.840.113549.1.7.2";
const char* const kOidTimeStampToken = "1.2.840.113549.1.9.16.2.14";
const char* const kOidTstInfo = "1.2.840.113549.1.9.16.1.4";
const char* const kOidContentTimeStamp = "1.2.840.113549.1.9.16.2.24";
const char* const kOidTrustList = "1.3.6.1.4.1.311.10.1";
const char* const kOidSecurityObject = "0.4.0.127.0.7.3.2.1";

bool Present(const asn1::AObj& root, const char* oid) {
  asn1::AObjRef after;
  return root.FindAfterOid(oid, after);
}

uint32_t ContentFlag(uint32_t code) {
  switch (code) {
    case kTypeText: return kFlagContentText;
    case kTypeTiff: return kFlagContentTiff;
    case kTypePdf: return kFlagContentPdf;
    case kTypeXml: return kFlagContentXml;
    case kTypeUtf8: return kFlagContentUtf8;
    default: return kFlagContentOther;
  }
}

// The signed-data code: 0x72 plus the flags the whole tree gives.
uint32_t SignedDataCode(const asn1::AObj& root, const asn1::Input& input) {
  uint32_t code = kTypeCmsSigned;
  bool encapsulated = false;
  asn1::AObjRef content;
  // Only a constructed content node with a first child is classified. Its bytes are matched
  // without a registry, so nested DER is not parsed and falls to the text rule or to an unknown
  // code.
  if (root.FindAfterOid(kOidData, content) && asn1::NodeIsConstructed(content)) {
    const asn1::Node inner = asn1::NodeChild(content, 0);
    if (inner.IsSet()) {
      const std::string_view bytes = asn1::NodeView(inner, input).View();
      const uint32_t kind = MatchStreamType(bytes, nullptr, Krnl::HandleRegistry::kNoHandle);
      // Example: encapsulated PDF content gives 0x72 + 0x8000000 + 0x400000 = 0x8400072. A
      // time-stamp token OID in the tree then adds 0x100000, for 0x8500072.
      code = kTypeCmsSigned + ContentFlag(kind) + kFlagEncapsulatedData;
      encapsulated = true;
    }
  }
  if (Present(root, kOidTimeStampToken)) {
    code += kFlagTimeStampToken;
  } else if (!encapsulated && Present(root, kOidTstInfo)) {
    code += kFlagTstInfo;
  }
  if (Present(root, kOidContentTimeStamp)) code += kFlagContentTimeStamp;
  if (Present(root, kOidTrustList)) code += kFlagTrustList;
  if (Present(root, kOidSecurityObject)) code += kFlagSecurityObject;
  return code;
}

// Rule 7: the DER rules over the handle's parse.
uint32_t MatchDer(Krnl::HandleRegistry& registry, Krnl::HandleRegistry::Handle handle) {
  const unsigned depth = kDerDepthLimit;
  const unsigned length = kDerLengthLimit;
  // The parse result is stored in the registry entry, and the tree is read back from there.
  if (!registry.Parse(handle, &depth, &length)) return kTypeDerUnparsed;
  const Krnl::RegistryEntry* entry = registry.FindEntry(handle);
  if (entry == nullptr || !entry->tree.IsSet() || !entry->input.IsSet()) return kTypeDerUnparsed;
  const asn1::AObj& root = *entry->tree;
  const asn1::Input& input = entry->input;
  // The root's first child decides the code. An OID names a content type. An INTEGER followed by a
  // constructed element whose first child is kOidData gives kTypePkcs12.
  const asn1::Node first = asn1::NodeChild(entry->tree, 0);
  if (!first.IsSet()) return kTypeUnknown;
  if (asn1::NodeTag(first) == asn1::kTagOid) {
    const std::string oid = asn1::OidText(first, input);
    if (oid == kOidData) return kTypeCmsData;
    if (oid == kOidSignedData) return SignedDataCode(root, input);
    if (oid == "1.2.840.113549.1.7.3") return kTypeCmsEnveloped;
    if (oid == "1.2.840.113549.1.7.4") return kTypeCmsSignedEnveloped;
    if (oid == "1.2.840.113549.1.7.5") return kTypeCmsDigested;
    if (oid == "1.2.840.113549.1.7.6") return kTypeCmsEncrypted;
    return kTypeUnknown;
  }
  if (asn1::NodeTag(first) == asn1::kTagInteger) {
    const asn1::Node second = asn1::NodeChild(entry->tree, 1);
    if (asn1::NodeIsConstructed(second) &&
        asn1::OidText(asn1::NodeChild(second, 0), input) == kOidData) {
      return kTypePkcs12;
    }
  }
  return kTypeUnknown;
}

}  // namespace

uint32_t MatchStreamType(std::string_view bytes, Krnl::HandleRegistry* registry,
                         Krnl::HandleRegistry::Handle handle) {
  if (IsPdfHeader(bytes)) return kTypePdf;
  if (IsXmlHeader(bytes)) return kTypeXml;
  if (IsTiffHeader(bytes)) return kTypeTiff;
  if (IsZipHeader(bytes)) return kTypeZip;
  // The two leading bytes 7F 21 give kTypeCvc.
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0x7F && bytes[1] == 0x21) {
    return kTypeCvc;
  }
  // UTF-8 is tested before DER, so DER whose first 1028 bytes hold a valid multi-byte sequence and
  // no stray continuation byte is reported as kTypeUtf8. Typical DER such as 30 82 fails here at
  // once, because 0x82 cannot lead a sequence.
  if (LooksLikeUtf8(bytes.substr(0, kUtf8ProbeBytes))) return kTypeUtf8;
  // DER is tried only when there is a registry and a handle, the first byte is 0x30 or 0x31, and
  // the first 128 bytes are not mostly text. Anything else falls to the text rule.
  if (registry != nullptr && handle != Krnl::HandleRegistry::kNoHandle && !bytes.empty() &&
      (bytes[0] == 0x30 || bytes[0] == 0x31) &&
      !IsMostlyText(bytes.substr(0, kDerTextProbeBytes))) {
    return MatchDer(*registry, handle);
  }
  if (IsMostlyText(bytes.substr(0, kTextProbeBytes))) return kTypeText;
  return kTypeUnknown;
}

}  // namespace typematch
