#include "modules/crl/model/revoked_list_bytes.h"

#include <algorithm>
#include <string_view>

#include "kernel/asn1/der_header.h"
#include "kernel/asn1/oid_text.h"
#include "kernel/asn1/parse_der.h"
#include "kernel/asn1/tags.h"
#include "kernel/asn1/text_codecs.h"

namespace crl {

namespace {

// The revoked list sits at depth 3 (CertificateList, tbsCertList, list).
constexpr unsigned kListDepth = 3;
// DER of the OID 2.5.29.21 (id-ce-cRLReasons).
constexpr std::string_view kReasonOidContent("\x55\x1D\x15", 3);
constexpr const char* kReasonOid = "2.5.29.21";

// One element inside a bounded range of bytes.
struct Element {
  uint8_t first = 0;         // first tag byte
  bool constructed = false;  // read as constructed by the parser
  std::string_view content;
  size_t total = 0;
};

// Reads the element at `at` of `bytes` as the parser reads it; false for
// anything the parser refuses or this reader does not handle.
bool Read(std::string_view bytes, size_t at, Element& out) {
  asn1::DerHeader header;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
  if (asn1::ReadDerHeader(data, bytes.size() - at, header) != asn1::HeaderStatus::kOk) {
    return false;
  }
  if (header.indefinite) return false;
  out.first = data[0];
  if (out.first == 0x5F || out.first == 0x7F) return false;  // two-byte tags: not here
  // 0x37 has the constructed bit but is read as a primitive.
  out.constructed = (out.first & 0x20) != 0 && out.first != 0x37;
  out.content = bytes.substr(at + header.headerSize, header.length);
  out.total = header.headerSize + header.length;
  return true;
}

// Every element of `bytes`, recursively, is one the parser accepts: the
// checks of its tree builder (end-of-contents only in indefinite elements,
// NULL without content, well-formed OIDs, the nesting cap).
bool Acceptable(std::string_view bytes, unsigned depth) {
  for (size_t at = 0; at < bytes.size();) {
    Element e;
    if (!Read(bytes, at, e)) return false;
    if (e.constructed) {
      if (depth + 1 > asn1::kMaxNestingDepth || !Acceptable(e.content, depth + 1)) return false;
    } else if (e.first == 0x00) {
      return false;
    } else if (e.first == asn1::kTagNull && !e.content.empty()) {
      return false;
    } else if (e.first == asn1::kTagOid) {
      std::string dotted;
      if (!asn1::DecodeOidContent(reinterpret_cast<const uint8_t*>(e.content.data()),
                                  e.content.size(), dotted)) {
        return false;
      }
    }
    at += e.total;
  }
  return true;
}

// The children of a constructed element's content, up to three.
size_t Children(std::string_view content, Element* out, size_t max) {
  size_t n = 0;
  for (size_t at = 0; at < content.size() && n < max; ++n) {
    if (!Read(content, at, out[n])) return n;
    at += out[n].total;
  }
  return n;
}

bool IsReasonOid(std::string_view content) {
  if (content == kReasonOidContent) return true;
  std::string dotted;
  return asn1::DecodeOidContent(reinterpret_cast<const uint8_t*>(content.data()), content.size(),
                                dotted) &&
         dotted == kReasonOid;
}

// The reason of an entry's crlEntryExtensions, as CrlEntryReasonCode reads
// it from the nodes; false when the value is one this reader leaves to the
// node walk.
bool ReasonOf(std::string_view extensions, uint8_t& reason) {
  reason = kNoReason;
  for (size_t at = 0; at < extensions.size();) {
    Element extension;
    if (!Read(extensions, at, extension)) return false;
    at += extension.total;
    if (!extension.constructed) continue;
    Element parts[3];
    const size_t n = Children(extension.content, parts, 3);
    if (n == 0 || parts[0].first != asn1::kTagOid) continue;
    const size_t valueAt = n > 1 && parts[1].first == asn1::kTagBoolean ? 2 : 1;
    if (valueAt >= n) continue;
    if (!IsReasonOid(parts[0].content)) continue;
    const Element& value = parts[valueAt];
    if (value.constructed) return true;  // no reason
    // An OID node's content reads as its dotted text: left to the nodes.
    if (value.first == asn1::kTagOid) return false;
    unsigned char tag = 0;
    std::string text;
    if (Krnl::DerPrimitiveText(std::string(value.content), &tag, text) != KRO_OK) return true;
    if (tag == asn1::kTagEnumerated && !text.empty()) reason = static_cast<uint8_t>(text[0]);
    return true;
  }
  return true;
}

}  // namespace

bool PlanRevokedListSkip(const std::string& der, unsigned* lengthLimit) {
  const std::string_view all(der);
  Element root;
  if (all.empty() || !Read(all, 0, root) || !root.constructed) return false;
  uint64_t largestOther = 0;
  uint64_t listTotal = 0;
  bool tbsSeen = false;
  for (size_t at = 0; at < root.content.size();) {
    Element child;  // depth 2
    if (!Read(root.content, at, child)) return false;
    at += child.total;
    if (!child.constructed) continue;
    const bool isTbs = !tbsSeen;
    tbsSeen = true;
    size_t constructedCount = 0;
    for (size_t inner = 0; inner < child.content.size();) {
      Element element;  // depth 3
      if (!Read(child.content, inner, element)) return false;
      inner += element.total;
      if (!element.constructed) continue;
      // The driver's revokedCertificates: the tbsCertList's third
      // constructed element with the SEQUENCE bits.
      if (isTbs && constructedCount == 2 && (element.first & 0x30) == 0x30) {
        listTotal = element.total;
      } else {
        largestOther = std::max<uint64_t>(largestOther, element.total);
      }
      if (isTbs) ++constructedCount;
    }
  }
  if (listTotal == 0 || listTotal <= largestOther) return false;
  *lengthLimit = static_cast<unsigned>(std::max<uint64_t>(largestOther, 1));
  return true;
}

bool AddRevokedListBytes(const std::string& der, uint64_t offset, RevokedSerialIndex& index) {
  if (offset >= der.size()) return false;
  Element list;
  if (!Read(der, offset, list) || !list.constructed) return false;
  // An entry with a serial and a date takes at least 20 bytes; its prefix
  // and time never take more than the entry.
  index.Reserve(list.content.size() / 20, list.content.size());
  for (size_t at = 0; at < list.content.size();) {
    Element entry;
    if (!Read(list.content, at, entry)) return false;
    at += entry.total;
    if (!entry.constructed) {
      if (!Acceptable(list.content.substr(at - entry.total, entry.total), kListDepth)) {
        return false;
      }
      continue;
    }
    if (!Acceptable(entry.content, kListDepth + 1)) return false;
    //   SEQUENCE { userCertificate, revocationDate, crlEntryExtensions OPTIONAL }
    Element parts[3];
    const size_t n = Children(entry.content, parts, 3);
    if (n == 0 || parts[0].first != asn1::kTagInteger) continue;
    std::string_view time;
    if (n > 1 &&
        (parts[1].first == asn1::kTagUtcTime || parts[1].first == asn1::kTagGeneralizedTime)) {
      time = parts[1].content;
    }
    uint8_t reason = kNoReason;
    if (n > 2 && parts[2].constructed && !ReasonOf(parts[2].content, reason)) return false;
    index.Add(parts[0].content, time, reason);
  }
  return true;
}

}  // namespace crl
